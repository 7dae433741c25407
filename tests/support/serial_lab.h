// Serial ports for tests under Wine, made and removed by the test itself.
//
// Wine maps \\.\COMn through the link $WINEPREFIX/dosdevices/comn. The lab makes such links:
//  - a port: a pseudo-terminal pair from socat, one end linked as comn (a real serial device
//    to the program: it opens and takes the comm calls);
//  - a busy port: comn linked to a directory. Opening it fails with error 5 (access denied),
//    which is what Windows gives for a port that another program holds open; Wine does not
//    enforce exclusive opens of serial devices, so a real second holder would not do.
// Every port, busy or not, is also entered into the system's list of serial ports
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) as its driver would: Wine enters no port linked by
// hand there. A port can also be given a device in the registry's device tree, as a driver
// install leaves it, for the system's device information (SetupAPI) to report.
// The links and socat are Linux matters. Wine starts a Linux program from CreateProcessW
// (here /bin/sh) but hands back no process handle to wait on, so every change is made by a
// detached shell and then awaited by polling the port itself. A port's shell keeps socat
// running while the lab's marker file for that port exists, then ends it and removes the
// link. Should the test die, the shell does so after kMaxLifetimeS anyway.
#pragma once

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamrik::testing {

class SerialLab {
 public:
  static constexpr int kMaxLifetimeS = 300;
  static constexpr DWORD kTimeoutMs = 15000;

  SerialLab() {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32");
    to_unix_ = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto to_dos =
        reinterpret_cast<ToDos>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (to_unix_ == nullptr || to_dos == nullptr) return;  // not under Wine
    if (wchar_t* sh = to_dos("/bin/sh")) {
      shell_ = sh;
      ::HeapFree(::GetProcessHeap(), 0, sh);
    }
    prefix_ = Env("WINEPREFIX");
    if (prefix_.empty()) prefix_ = Env("HOME") + "/.wine";  // Wine's own default
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring stem =
        std::wstring(temp) + L"tamrik_serial_" + std::to_wstring(::GetCurrentProcessId()) + L"_";
    for (unsigned n = 0; n < 100000 && work_.empty(); ++n)
      if (::CreateDirectoryW((stem + std::to_wstring(n)).c_str(), nullptr)) work_ = stem + std::to_wstring(n);
    work_unix_ = UnixPath(work_);
    own_ports_ = SystemListed();
    for (int n : PortsThatOpen())
      if (!IsOwnPort(n)) own_ports_.push_back(n);  // taken, though no port of the list
    std::sort(own_ports_.begin(), own_ports_.end());
    own_listed_ = SystemListed();
  }

  ~SerialLab() {
    if (!ok()) return;
    std::vector<int> numbers;
    for (const auto& [n, marker] : markers_) {
      ::DeleteFileW(marker.c_str());
      numbers.push_back(n);
    }
    for (int n : entered_) Unlist(n);
    for (const std::wstring& device : devices_) RemoveDeviceKey(device);
    for (int n : busy_) {
      Shell("rm -f " + Quote(Link(n)));
      numbers.push_back(n);
    }
    Await([&] {
      return std::all_of(numbers.begin(), numbers.end(), [](int n) { return OpenError(n) == ERROR_FILE_NOT_FOUND; });
    });
    Shell("rm -rf " + Quote(work_unix_));
  }

  SerialLab(const SerialLab&) = delete;
  SerialLab& operator=(const SerialLab&) = delete;

  // Under Wine, with a shell and a work folder.
  bool ok() const { return !shell_.empty() && !work_unix_.empty(); }

  // COMn as a pseudo-terminal; true once it opens.
  bool AddPort(int n) {
    const std::string name = std::to_string(n) + "_" + std::to_string(++made_);  // this port's own files
    const std::wstring marker = work_ + L"\\port" + std::wstring(name.begin(), name.end());
    const HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(f);
    markers_[n] = marker;
    // socat links its pty in the work folder, and comn points there: when socat ends it
    // removes only its own link, never a later port's comn.
    const std::string device = Quote(work_unix_ + "/dev" + name);
    const std::string link = Quote(Link(n));
    Shell("socat pty,raw,echo=0,link=" + device + " pty,raw,echo=0,link=" + Quote(work_unix_ + "/peer" + name) +
          " & p=$!; while [ ! -e " + device + " ] && kill -0 $p; do sleep 0.01; done; ln -sfn " + device + " " + link +
          "; end=$(($(date +%s)+" + std::to_string(kMaxLifetimeS) + ")); while [ -e " +
          Quote(work_unix_ + "/port" + name) + " ] && kill -0 $p && [ $(date +%s) -lt $end ]; do sleep 0.05; done;" +
          " kill $p; case $(readlink " + link + ") in " + device + ") rm -f " + link + ";; esac");
    List(n);
    return Await([&] { return OpenError(n) == 0; });
  }

  // The device goes away (socat ends, then comn is removed); true once COMn no longer opens.
  bool RemovePort(int n) {
    const auto it = markers_.find(n);
    if (it == markers_.end()) return false;
    ::DeleteFileW(it->second.c_str());
    markers_.erase(it);
    Unlist(n);
    return Await([&] { return OpenError(n) == ERROR_FILE_NOT_FOUND; });
  }

  // COMn as a port held by another program; true once opening it fails with error 5.
  bool AddBusyPort(int n) {
    busy_.push_back(n);
    List(n);
    Shell("mkdir -p " + Quote(work_unix_ + "/busy") + " && ln -sfn " + Quote(work_unix_ + "/busy") + " " + Quote(Link(n)));
    return Await([&] { return OpenError(n) == ERROR_ACCESS_DENIED; });
  }

  // The holder lets go and COMn is a free port again (a pseudo-terminal); true once it opens.
  bool ReleaseBusyPort(int n) {
    std::erase(busy_, n);
    return AddPort(n);  // replaces the link
  }

  // COMn gets a device in the registry's device tree as a driver install leaves it: under
  // Enum\<instance_id>, of the Ports class, with this hardware ID and friendly name, and the
  // port's name among its parameters. True when it is entered.
  bool AddDevice(int n, const std::string& instance_id, const std::string& hardware_id, const std::string& friendly_name) {
    const std::wstring path = DeviceKey(instance_id);
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    devices_.push_back(path);
    std::wstring hardware(hardware_id.begin(), hardware_id.end());
    hardware.push_back(L'\0');  // a list of one text
    const bool ok = SetText(key, L"ClassGUID", L"{4d36e978-e325-11ce-bfc1-08002be10318}") &&
                    SetText(key, L"Class", L"Ports") &&
                    SetText(key, L"FriendlyName", std::wstring(friendly_name.begin(), friendly_name.end())) &&
                    SetText(key, L"HardwareID", hardware, REG_MULTI_SZ);
    HKEY parameters = nullptr;
    const bool named = ::RegCreateKeyExW(key, L"Device Parameters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parameters,
                                         nullptr) == ERROR_SUCCESS &&
                       SetText(parameters, L"PortName", L"COM" + std::to_wstring(n));
    if (parameters != nullptr) ::RegCloseKey(parameters);
    ::RegCloseKey(key);
    return ok && named;
  }

  // The device goes from the device tree, as when it is unplugged and its entry removed.
  void RemoveDevice(const std::string& instance_id) {
    const std::wstring path = DeviceKey(instance_id);
    RemoveDeviceKey(path);
    std::erase(devices_, path);
  }

  // The port names the system's list holds now, by number.
  static std::vector<int> SystemListed() {
    std::vector<int> numbers;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return numbers;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256] = {};
      wchar_t data[64] = {};
      DWORD name_length = 256, type = 0, size = sizeof data - sizeof(wchar_t);
      const LONG r = ::RegEnumValueW(key, i, name, &name_length, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r == ERROR_SUCCESS && type == REG_SZ && (data[0] | 0x20) == L'c') numbers.push_back(_wtoi(data + 3));
    }
    ::RegCloseKey(key);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }

  // The names a port list shows with these lab ports: the machine's own listed ports and
  // these, in number order, as "<prefix><number>".
  template <typename Text = std::string>
  std::vector<Text> Listed(std::initializer_list<int> lab_ports, std::string_view prefix = "COM") const {
    std::vector<int> all = own_listed_;
    all.insert(all.end(), lab_ports);
    std::sort(all.begin(), all.end());
    std::vector<Text> names;
    for (int n : all) {
      const std::string name = std::string(prefix) + std::to_string(n);
      names.emplace_back(name.begin(), name.end());
    }
    return names;
  }

  // Whether the machine has this port besides the lab's (found when the lab was made): Wine
  // links COM1 to the machine's first serial device when there is one.
  bool IsOwnPort(int n) const { return std::find(own_ports_.begin(), own_ports_.end(), n) != own_ports_.end(); }
  // The machine's own port numbers and these, in increasing order.
  std::vector<int> WithOwnPorts(std::initializer_list<int> numbers) const {
    std::vector<int> all = own_ports_;
    all.insert(all.end(), numbers);
    std::sort(all.begin(), all.end());
    return all;
  }

  // 0 when \\.\COMn opens (it is closed at once), else the error.
  static DWORD OpenError(int n) {
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(n);
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::CloseHandle(h);
    return 0;
  }

  // The numbers 1..256 whose port opens now.
  static std::vector<int> PortsThatOpen() {
    std::vector<int> open;
    for (int n = 1; n <= 256; ++n)
      if (OpenError(n) == 0) open.push_back(n);
    return open;
  }

 private:
  static std::string Env(const char* name) {
    char buf[4096] = {};
    const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
  }

  std::string UnixPath(const std::wstring& windows_path) const {
    if (to_unix_ == nullptr || windows_path.empty()) return {};
    char* p = to_unix_(windows_path.c_str());
    if (p == nullptr) return {};
    std::string out(p);
    ::HeapFree(::GetProcessHeap(), 0, p);
    return out;
  }

  static constexpr const wchar_t* kSerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

  static bool SetText(HKEY key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    return ::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  static std::wstring DeviceKey(const std::string& instance_id) {
    return L"System\\CurrentControlSet\\Enum\\" + std::wstring(instance_id.begin(), instance_id.end());
  }

  static std::wstring EntryName(int n) { return L"\\Device\\TamrikLab" + std::to_wstring(n); }

  // The port enters the system's list as its driver would enter it (the key is volatile:
  // Wine's own ports are entered at each start of its server).
  void List(int n) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
      return;
    SetText(key, EntryName(n).c_str(), L"COM" + std::to_wstring(n));
    ::RegCloseKey(key);
    if (std::find(entered_.begin(), entered_.end(), n) == entered_.end()) entered_.push_back(n);
  }

  void Unlist(int n) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(key, EntryName(n).c_str());
    ::RegCloseKey(key);
  }

  // The device's key, and the device kind's key above it when that is left empty.
  static void RemoveDeviceKey(std::wstring path) {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    path.resize(path.rfind(L'\\'));
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());  // fails while another device is there
  }

  std::string Link(int n) const { return prefix_ + "/dosdevices/com" + std::to_string(n); }

  // A shell word: single quotes, each inner quote written as '\''.
  static std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  // Runs the script detached, its output away from the test's (CTest waits on those pipes).
  // The script must hold no double quote: it travels as one quoted argument.
  void Shell(const std::string& script) const {
    const std::string full = "exec </dev/null >/dev/null 2>&1; PATH=/usr/bin:/bin; " + script;
    std::wstring wide(full.size(), L'\0');
    wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, full.data(), static_cast<int>(full.size()),
                                                                wide.data(), static_cast<int>(wide.size()))));
    std::wstring command = L"/bin/sh -c \"" + wide + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(shell_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      if (pi.hProcess != nullptr) ::CloseHandle(pi.hProcess);
      if (pi.hThread != nullptr) ::CloseHandle(pi.hThread);
    }
  }

  template <typename Condition>
  static bool Await(Condition done) {
    const ULONGLONG end = ::GetTickCount64() + kTimeoutMs;
    while (!done()) {
      if (::GetTickCount64() > end) return false;
      ::Sleep(5);
    }
    return true;
  }

  using ToUnix = char*(CDECL*)(LPCWSTR);
  using ToDos = wchar_t*(CDECL*)(const char*);
  ToUnix to_unix_ = nullptr;
  std::wstring shell_;  // /bin/sh as Wine names it
  std::string prefix_;
  std::wstring work_;
  std::string work_unix_;
  std::map<int, std::wstring> markers_;  // the ports made, by number: their marker files
  int made_ = 0;
  std::vector<int> busy_;
  std::vector<int> own_ports_;   // listed by the system or taken, when the lab was made
  std::vector<int> own_listed_;  // listed by the system then
  std::vector<int> entered_;     // entered into the system's list
  std::vector<std::wstring> devices_;  // device keys made, under HKLM
};

}  // namespace tamrik::testing

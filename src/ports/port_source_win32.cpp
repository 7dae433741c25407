#include "ports/port_source_win32.h"

#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <string>

#include "win32/handle_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

// A device instance ID's longest (MAX_DEVICE_ID_LEN of cfgmgr32.h), with its end.
constexpr DWORD kDeviceIdChars = 200;

// The device setup class of serial and parallel ports (GUID_DEVCLASS_PORTS).
constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// A function of the module by its name, as the type it is declared with; null when missing.
template <typename Function>
Function* Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A DLL of the system's own folder by its full path: never a file of that name lying beside
// the program or in the current folder.
UniqueModule LoadSystemDll(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return UniqueModule(::LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str()));
}

// SetupAPI's functions the list needs, from the module they belong to; the module is let go
// with them.
struct DeviceApi {
  UniqueModule module;
  decltype(::SetupDiGetClassDevsW)* get_class_devs = nullptr;
  decltype(::SetupDiEnumDeviceInfo)* enum_device_info = nullptr;
  decltype(::SetupDiOpenDevRegKey)* open_dev_reg_key = nullptr;
  decltype(::SetupDiGetDeviceInstanceIdW)* get_device_instance_id = nullptr;
  decltype(::SetupDiGetDeviceRegistryPropertyW)* get_device_registry_property = nullptr;
  decltype(::SetupDiDestroyDeviceInfoList)* destroy_device_info_list = nullptr;

  explicit DeviceApi(UniqueModule m) : module(std::move(m)) {
    if (!module) return;
    get_class_devs = Find<decltype(::SetupDiGetClassDevsW)>(module.get(), "SetupDiGetClassDevsW");
    enum_device_info = Find<decltype(::SetupDiEnumDeviceInfo)>(module.get(), "SetupDiEnumDeviceInfo");
    open_dev_reg_key = Find<decltype(::SetupDiOpenDevRegKey)>(module.get(), "SetupDiOpenDevRegKey");
    get_device_instance_id =
        Find<decltype(::SetupDiGetDeviceInstanceIdW)>(module.get(), "SetupDiGetDeviceInstanceIdW");
    get_device_registry_property =
        Find<decltype(::SetupDiGetDeviceRegistryPropertyW)>(module.get(), "SetupDiGetDeviceRegistryPropertyW");
    destroy_device_info_list =
        Find<decltype(::SetupDiDestroyDeviceInfoList)>(module.get(), "SetupDiDestroyDeviceInfoList");
  }
  bool complete() const {
    return get_class_devs && enum_device_info && open_dev_reg_key && get_device_instance_id &&
           get_device_registry_property && destroy_device_info_list;
  }
};

// A text value of the key; empty when it is missing or not a text.
std::string TextValue(HKEY key, const wchar_t* name) {
  wchar_t buf[256] = {};
  DWORD type = 0;
  DWORD size = sizeof buf - sizeof(wchar_t);  // room for the end the value may lack
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  return Narrow(buf);
}

// The port names every serial driver has entered: the data of the key's text values.
std::vector<std::string> SerialCommEntries() {
  HKEY raw = nullptr;
  // A missing key means no port at all, not an error.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &raw) !=
      ERROR_SUCCESS)
    return {};
  const UniqueKey key(raw);
  std::vector<std::string> entries;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256] = {};
    wchar_t data[64] = {};
    DWORD name_length = 256;
    DWORD type = 0;
    DWORD size = sizeof data - sizeof(wchar_t);
    const LONG result = ::RegEnumValueW(key.get(), i, name, &name_length, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result == ERROR_SUCCESS && type == REG_SZ) entries.push_back(Narrow(data));
  }
  return entries;
}

// A text property of the device; of a list of texts, the first.
std::string DeviceProperty(const DeviceApi& api, HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t buf[512] = {};
  if (!api.get_device_registry_property(set, &device, property, nullptr, reinterpret_cast<BYTE*>(buf),
                                        sizeof buf - 2 * sizeof(wchar_t), nullptr))
    return {};
  return Narrow(buf);
}

// Gives each listed port what the Ports class knows of its device.
void AddDeviceInformation(const DeviceApi& api, std::vector<SerialPort>& ports) {
  // Only the devices present: a board once plugged in leaves its entry behind, often with
  // the number another port has now.
  const UniqueDeviceInfoSet set(api.get_class_devs(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT),
                                {api.destroy_device_info_list});
  if (!set) return;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; api.enum_device_info(set.get(), i, &device); ++i) {
    const UniqueDeviceKey key(
        api.open_dev_reg_key(set.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE));
    if (!key) continue;
    const std::string name = PortNameUpper(TextValue(key.get(), L"PortName"));
    const auto port = std::find_if(ports.begin(), ports.end(), [&](const SerialPort& p) { return p.name == name; });
    if (port == ports.end()) continue;
    wchar_t id[kDeviceIdChars + 1] = {};
    if (api.get_device_instance_id(set.get(), &device, id, kDeviceIdChars, nullptr)) port->device_id = Narrow(id);
    port->hardware_id = DeviceProperty(api, set.get(), device, SPDRP_HARDWAREID);
    port->friendly_name = DeviceProperty(api, set.get(), device, SPDRP_FRIENDLYNAME);
  }
}

}  // namespace

std::vector<SerialPort> SystemPortSource::List() {
  const std::vector<std::string> entries = SerialCommEntries();
  std::vector<SerialPort> ports;
  for (std::string& name : SystemPortNames(entries)) ports.push_back({std::move(name), {}, {}, {}});
  if (ports.empty()) return ports;
  const DeviceApi api(LoadSystemDll(L"setupapi.dll"));
  if (api.complete()) AddDeviceInformation(api, ports);
  return ports;
}

}  // namespace tamrik::win32

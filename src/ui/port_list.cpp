#include "ui/port_list.h"

#include "settings/settings.h"

namespace tamrik {

namespace {

// Whether a scan could list this name: "COM" (any case) and a number 1 to 256 written
// without leading zeros.
bool NamesScannablePort(std::string_view name) {
  if (name.size() < 4 || name.size() > 6 || PortNameUpper(name.substr(0, 3)) != "COM") return false;
  const std::string_view digits = name.substr(3);
  if (digits.front() == '0') return false;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number >= kFirstPortNumber && number <= kLastPortNumber;
}

}  // namespace

std::string PortDeviceName(int number) { return "\\\\.\\Com" + std::to_string(number); }

void PortScanner::Scan(const Report& report) {
  for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n)
    Probe(PortDeviceName(n), [&] { report("Com" + std::to_string(n)); });
}

std::string PortNameUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::vector<std::string> ScanNames(PortScanner& scanner) {
  std::vector<std::string> names;
  scanner.Scan([&](std::string_view name) { names.emplace_back(name); });
  return names;
}

void PortList::Refresh() {
  if (scan_ == Scan::kNone)
    StartScan();
  else
    scan_ = Scan::kRunningAndAskedAgain;
}

void PortList::StartScan() {
  scan_ = Scan::kRunning;
  scans_.Start(++scan_id_);  // a runner may report at once, from inside this call
}

void PortList::OnScanEnded(std::uint32_t scan_id, std::span<const std::string> names) {
  if (scan_ == Scan::kNone || scan_id != scan_id_) return;
  const bool again = scan_ == Scan::kRunningAndAskedAgain;
  scan_ = Scan::kNone;
  listed_ = true;
  list_.Clear();
  for (const std::string& name : names) {
    list_.Add(PortNameUpper(name));  // the first one added becomes selected
    list_.Select(0);
  }
  SelectByName(list_, ToText(ReadSetting(store_, kPortSetting)));
  formatter_.Compose();
  if (again) StartScan();
}

std::string PortList::Port() const {
  if (listed_) return list_.SelectedText();
  const std::string stored = ToText(ReadSetting(store_, kPortSetting));
  return NamesScannablePort(stored) ? PortNameUpper(stored) : std::string();
}

void PortList::OnPicked(int /*index*/) {
  formatter_.Compose();
  WriteSetting(store_, kPortSetting, TData(list_.SelectedText()));
}

}  // namespace tamrik

#include "ui/port_list.h"

#include "settings/settings.h"

namespace tamrik {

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

void PortList::Refresh() {
  list_.Clear();
  scanner_.Scan([this](std::string_view name) {
    list_.Add(PortNameUpper(name));  // the first one added becomes selected
    list_.Select(0);
  });
  SelectByName(list_, ToText(ReadSetting(store_, kPortSetting)));
  formatter_.Compose();
}

void PortList::OnPicked(int /*index*/) {
  formatter_.Compose();
  WriteSetting(store_, kPortSetting, TData(list_.SelectedText()));
}

}  // namespace tamrik

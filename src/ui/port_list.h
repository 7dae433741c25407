// The serial port list: the ports that could be opened at its last refresh, COM1 to COM256
// in number order, refreshed at startup and by its button, never by itself. The port the
// user picks is stored by name and selected again after every refresh that lists it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/drop_down_list.h"
#include "flash/board_table.h"
#include "settings/settings_store.h"

namespace tamrik {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 256;

// "\\.\Com" followed by the number: the device name a port is opened by.
std::string PortDeviceName(int number);

// Probes the device names of the ports 1 to 256 in increasing order and reports each port
// that opens as "Com" followed by its number. A port is opened without sharing and held
// open only while its report is handled; none is left open.
class PortScanner {
 public:
  virtual ~PortScanner() = default;

  using Report = std::function<void(std::string_view name)>;
  // Runs report to its end for each port that opens, in number order.
  void Scan(const Report& report);

 protected:
  // Opens the device; when it opens, runs while_open and closes it afterwards. A device that
  // does not open is passed over silently.
  virtual void Probe(const std::string& device_name, const std::function<void()>& while_open) = 0;
};

// A reported name in upper case: "Com3" becomes "COM3". Port names are plain ASCII, so ASCII
// upper-casing is all the code page's upper-casing would do to them.
std::string PortNameUpper(std::string_view name);

// The port list's behaviour: the refresh and the user's pick.
class PortList {
 public:
  PortList(DropDownList& list, PortScanner& scanner, CommandFormatter& formatter, SettingsStore& store)
      : list_(list), scanner_(scanner), formatter_(formatter), store_(store) {}

  // The list emptied, the ports scanned with each found one added (upper case) at the end
  // and the first one selected, the stored port selected by name, the line composed.
  // Nothing is written.
  void Refresh();
  // The user picked a port: the line is composed, then the selected port's name is written
  // to the port setting.
  void OnPicked(int index);

 private:
  DropDownList& list_;
  PortScanner& scanner_;
  CommandFormatter& formatter_;
  SettingsStore& store_;
};

}  // namespace tamrik

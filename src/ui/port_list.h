// The serial port list: the ports that could be opened at its last scan, COM1 to COM256 in
// number order, scanned at startup, by its button and when the system announces a port
// arriving or leaving. The port the user picks is stored by name and selected again after
// every scan that lists it.
//
// Opening a port can take seconds (a paired Bluetooth serial module opens its radio link),
// so a scan runs away from the window thread: the list keeps its items while it runs and
// takes the new ones when it ends, and a refresh asked for meanwhile gives one more scan
// after it, never two at once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Runs a scan of the ports away from the window thread. What it found comes back through
// PortList::OnScanEnded on the window thread, with the id it was started with.
class PortScanRunner {
 public:
  virtual ~PortScanRunner() = default;
  virtual void Start(std::uint32_t scan_id) = 0;
};

// The names a whole scan reports, in its order.
std::vector<std::string> ScanNames(PortScanner& scanner);

// A reported name in upper case: "Com3" becomes "COM3". Port names are plain ASCII, so ASCII
// upper-casing is all the code page's upper-casing would do to them.
std::string PortNameUpper(std::string_view name);

// The port list's behaviour: the refresh, its scan's end and the user's pick.
class PortList {
 public:
  PortList(DropDownList& list, PortScanRunner& scans, CommandFormatter& formatter, SettingsStore& store)
      : list_(list), scans_(scans), formatter_(formatter), store_(store) {}

  // A scan starts; while one runs, one more is asked for after it (however often this is
  // called meanwhile). The list keeps its items until the scan ends.
  void Refresh();
  // A scan has ended with the names it reported: the list is emptied, each name added
  // (upper case) at the end with the first one selected, the stored port selected by name,
  // the line composed; nothing is written. Then a scan asked for meanwhile starts. The end
  // of a scan other than the running one changes nothing.
  void OnScanEnded(std::uint32_t scan_id, std::span<const std::string> names);
  // The user picked a port: the line is composed, then the selected port's name is written
  // to the port setting.
  void OnPicked(int index);

  // The port for the parameter line: the selected one; until the first scan has ended,
  // when there is no list to select from yet, the stored port if it names one the scan
  // could list (so a run started meanwhile goes to the stored port).
  std::string Port() const;
  bool scanning() const { return scan_ != Scan::kNone; }

 private:
  enum class Scan { kNone, kRunning, kRunningAndAskedAgain };
  void StartScan();

  DropDownList& list_;
  PortScanRunner& scans_;
  CommandFormatter& formatter_;
  SettingsStore& store_;
  Scan scan_ = Scan::kNone;
  std::uint32_t scan_id_ = 0;
  bool listed_ = false;  // a scan has ended at least once
};

}  // namespace tamrik

// The serial port list: the system's serial ports, COM1 to COM256 in number order, each with
// what is behind it ("COM8 — Arduino Uno"), scanned at startup, by its button and shortly
// after the system's notices of devices coming and going. The port the user picks is stored
// by its bare name and selected again after every scan that lists it; when it has gone and
// the same board, known by its USB serial number, comes back on another number, the list
// follows it. A board without a serial number is never followed: the user picks.
//
// The scan reads the system's lists and opens no port (ports/serial_port.h). It still runs
// away from the window thread, as the system's device information can be slow to gather:
// the list keeps its items while it runs and takes the new ones when it ends, and a refresh
// asked for meanwhile gives one more scan after it, never two at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drop_down_list.h"
#include "core/texts.h"
#include "core/timer.h"
#include "ports/port_scan_runner.h"
#include "ports/serial_port.h"
#include "settings/settings_store.h"

namespace tamrik {

struct PortListTiming {
  // A burst of device notices (one plug gives several) gives one scan this long after the last.
  static constexpr std::uint32_t kNoticeQuietMs = 300;
  // How long the status tooltip tells that the board is on another port.
  static constexpr std::uint32_t kMovedNoteMs = 60000;
};

// The status tooltip's note when the list has followed the board to another port:
// TextId::kBoardMovedNote with the port's name.

// The parameter line, as the port list needs it: composed anew with the port now selected (the
// flash room's CommandFormatter, which this room does not see).
class LineComposer {
 public:
  virtual ~LineComposer() = default;
  virtual void Compose() = 0;
};

// The port list's behaviour: the refresh, the device notices, its scan's end and the user's pick.
class PortList {
 public:
  struct Parts {
    DropDownList& list;
    PortScanRunner& scans;
    LineComposer& line;
    SettingsStore& store;
    TimerFactory& timers;
    std::function<void(std::string_view)> set_note;   // the status tooltip's port note
    std::function<void(std::string_view)> set_label;  // the box's tooltip: what is behind the selected port
  };
  PortList(Parts parts, Texts texts);

  // A scan starts; while one runs, one more is asked for after it (however often this is
  // called meanwhile). The list keeps its items until the scan ends.
  void Refresh();
  // The system told of a device coming or going: a refresh once the notices have paused.
  void OnDevicesChanged();
  // A scan has ended with the ports it found: the list is emptied and filled with them, the
  // stored port selected by name, or the board it held followed to its new number (selected,
  // stored and told), or with nothing stored the one known board, kept from then on as a
  // stored port is (followed and told, never stored); the line is composed. Then
  // a scan asked for meanwhile starts. The end of a scan other than the running one changes
  // nothing.
  void OnScanEnded(std::uint32_t scan_id, std::span<const SerialPort> ports);
  // The user picked a port: the line is composed, then the port's name is written to the
  // port setting.
  void OnPicked(int index);

  // The port for the parameter line, the bare name of the selected one; until the first scan
  // has ended, when there is no list to select from yet, the stored port if it names one the
  // scan could list (so a run started meanwhile goes to the stored port).
  std::string Port() const;
  // The stored port's name (or, with none stored, the board the list picked) when, the ports
  // scanned, none is selected because the system does not list it (the board is unplugged);
  // empty otherwise.
  std::string MissingPort() const;
  bool scanning() const { return scan_ != Scan::kNone; }

 private:
  enum class Scan { kNone, kRunning, kRunningAndAskedAgain };
  void StartScan();
  // Selects by the stored name, following the board when its port has gone. Returns the
  // name of the port followed to, if any.
  std::optional<std::string> SelectStored(const std::string& stored, std::span<const SerialPort> before);
  // With no port stored: the one known board, and from then on that board, as SelectStored
  // keeps a stored one (nothing is written).
  std::optional<std::string> SelectFirstPick(std::span<const SerialPort> before);
  void ShowSelected();
  void SetNote(std::string_view note);
  const SerialPort* SelectedPort() const;

  Parts parts_;
  Texts texts_;
  std::unique_ptr<OneShotTimer> notice_timer_;
  std::unique_ptr<OneShotTimer> note_timer_;
  Scan scan_ = Scan::kNone;
  std::uint32_t scan_id_ = 0;
  bool listed_ = false;               // a scan has ended at least once
  std::vector<SerialPort> ports_;     // the list's ports, item by item
  // The stored port (or, with none stored, the first pick) as it was last listed.
  std::optional<SerialPort> stored_;
  std::optional<std::string> first_pick_;  // with no port stored: the one known board selected
};

}  // namespace tamrik

/*
 * Keeps a drop-down list in step with the serial ports that scans find, and decides which item is
 * selected after each scan. Refresh, called directly or by the notice timer, leads to StartScan;
 * the scan's id comes back to OnScanEnded, which rebuilds the list, selects through SelectStored
 * or SelectFirstPick and has the line composed. ports_ matches the list item by item, so a
 * selected index also finds the port's record. stored_ keeps the wanted port's device information
 * after the port has gone, which is what lets its board be followed.
 */
#include "ports/port_list.h"

#include "ports/port_choice.h"
#include "ports/port_identity.h"
#include "settings/settings.h"

namespace tamrik {

PortList::PortList(Parts parts, Texts texts)
    : parts_(std::move(parts)),
      texts_(texts),
      notice_timer_(parts_.timers.CreateTimer(PortListTiming::kNoticeQuietMs, [this] { Refresh(); })),
      note_timer_(parts_.timers.CreateTimer(PortListTiming::kMovedNoteMs, [this] { SetNote(""); })) {}

void PortList::SetNote(std::string_view note) {
  if (parts_.set_note) parts_.set_note(note);
}

void PortList::Refresh() {
  if (scan_ == Scan::kNone)
    StartScan();
  else
    scan_ = Scan::kRunningAndAskedAgain;
}

void PortList::OnDevicesChanged() {
  // Each notice restarts the wait: notices at 0, 100 and 200 ms give one refresh at about 500 ms.
  notice_timer_->Stop();
  notice_timer_->Start();
}

void PortList::StartScan() {
  // Set before Start, because an end reported from inside that call would be ignored while scan_
  // is kNone.
  scan_ = Scan::kRunning;
  parts_.scans.Start(++scan_id_);  // a runner may report at once, from inside this call
}

void PortList::OnScanEnded(std::uint32_t scan_id, std::span<const SerialPort> ports) {
  if (scan_ == Scan::kNone || scan_id != scan_id_) return;
  const bool again = scan_ == Scan::kRunningAndAskedAgain;
  scan_ = Scan::kNone;
  listed_ = true;
  // The previous ports are kept aside because following a board needs to know which ports are new.
  const std::vector<SerialPort> before = std::move(ports_);
  ports_.assign(ports.begin(), ports.end());
  parts_.list.Clear();
  for (const SerialPort& port : ports_) {
    parts_.list.Add(PortItemText(port, texts_));  // the first one added becomes selected
    parts_.list.Select(0);
  }
  const std::string stored = ToText(ReadSetting(parts_.store, kPortSetting));
  // With nothing stored and no single known board, the first item stays selected.
  const std::optional<std::string> followed = stored.empty() ? SelectFirstPick(before) : SelectStored(stored, before);
  ShowSelected();
  parts_.line.Compose();
  if (followed) {
    if (!stored.empty()) WriteSetting(parts_.store, kPortSetting, TData(*followed));
    SetNote(texts_.Format(TextId::kBoardMovedNote, {*followed}));
    note_timer_->Stop();
    note_timer_->Start();
  }
  // Comes last, as a runner that reports at once enters OnScanEnded again from here.
  if (again) StartScan();
}

std::optional<std::string> PortList::SelectFirstPick(std::span<const SerialPort> before) {
  if (!first_pick_) {
    const std::optional<std::size_t> board = OnlyKnownBoard(ports_);
    if (board) {
      first_pick_ = ports_[*board].name;
      stored_ = ports_[*board];
      parts_.list.Select(static_cast<int>(*board));
    }
    return std::nullopt;
  }
  // The board picked is kept as a stored port is: selected while it is listed, followed only
  // by its serial number, and otherwise missing, never replaced by another board.
  const std::optional<std::string> followed = SelectStored(*first_pick_, before);
  // The pick takes the new name, so the next scan finds the board by name.
  if (followed) first_pick_ = followed;
  return followed;
}

std::optional<std::string> PortList::SelectStored(const std::string& stored, std::span<const SerialPort> before) {
  std::vector<std::string> names;
  for (const SerialPort& port : ports_) names.push_back(port.name);
  // With no match, -1 clears the selection made while filling, so a missing port is not silently
  // replaced by the first item.
  const int index = MatchByName(names, stored).value_or(-1);
  parts_.list.Select(index);
  if (index >= 0) {
    if (PortNameUpper(stored) == names[static_cast<std::size_t>(index)]) stored_ = ports_[static_cast<std::size_t>(index)];
    return std::nullopt;
  }
  // Only a record of this very port may be followed; there is none if the stored port has not been
  // listed since the start.
  if (!stored_ || stored_->name != PortNameUpper(stored)) return std::nullopt;
  // If COM5 vanishes in one scan and its board returns as COM8 in the next, stored_ still holds
  // COM5's record and COM8 is new, so COM8 is chosen.
  const std::optional<std::size_t> followed = FollowedPort(before, ports_, *stored_);
  if (!followed) return std::nullopt;
  stored_ = ports_[*followed];
  parts_.list.Select(static_cast<int>(*followed));
  return stored_->name;
}

const SerialPort* PortList::SelectedPort() const {
  const int index = parts_.list.Selected();
  return index >= 0 && static_cast<std::size_t>(index) < ports_.size() ? &ports_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

void PortList::ShowSelected() {
  const SerialPort* port = SelectedPort();
  if (parts_.set_label) parts_.set_label(port != nullptr ? PortLabel(*port, texts_) : std::string());
}

std::string PortList::Port() const {
  if (listed_) {
    const SerialPort* port = SelectedPort();
    return port != nullptr ? port->name : std::string();
  }
  const std::string stored = ToText(ReadSetting(parts_.store, kPortSetting));
  // A stored text that is no port name gives an empty result instead of reaching the parameter
  // line.
  return PortNumber(stored) ? PortNameUpper(stored) : std::string();
}

std::string PortList::MissingPort() const {
  if (!listed_ || SelectedPort() != nullptr) return {};
  const std::string stored = ToText(ReadSetting(parts_.store, kPortSetting));
  // The setting comes first; the first pick counts only while nothing is stored.
  if (stored.empty() && first_pick_) return *first_pick_;
  return PortNumber(stored) ? PortNameUpper(stored) : std::string();
}

void PortList::OnPicked(int /*index*/) {
  parts_.line.Compose();
  const SerialPort* port = SelectedPort();
  // The record is taken at once, so the board can be followed even if it is gone by the next scan.
  if (port != nullptr) stored_ = *port;
  ShowSelected();
  // With nothing selected an empty name is written, which later scans treat as no port stored.
  WriteSetting(parts_.store, kPortSetting, TData(port != nullptr ? port->name : std::string()));
}

}  // namespace tamrik

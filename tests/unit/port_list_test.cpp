#include "ports/port_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_drop_down_list.h"
#include "doubles/fake_port_source.h"
#include "doubles/fake_settings_store.h"
#include "doubles/slow_port_scans.h"
#include "flash/board_table.h"
#include "settings/settings.h"
#include "ui/formatter_line.h"

namespace tamrik {
namespace {

using testing::FakeClock;
using testing::FakeDropDownList;
using testing::BarePort;
using testing::FakePortSource;
using testing::FakeSettingsStore;
using testing::SlowPortScans;

std::vector<std::string> ItemsOf(const DropDownList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

// The system's list may hold anything a driver entered: only COM1 to COM256 are ports here.
TEST(SystemPortNames, KeepsComOneTo256InNumberOrderUpperCaseAndOnce) {
  const std::vector<std::string> entries{"COM10", "com3", "COM300", "COM0", "COM03", "LPT1", "", "COM256",
                                         "COM3", "COM", "COM2a", "Com257", "COM1"};
  EXPECT_EQ(SystemPortNames(entries), (std::vector<std::string>{"COM1", "COM3", "COM10", "COM256"}));
  EXPECT_TRUE(SystemPortNames({}).empty());
}

TEST(PortNameUpper, UpperCasesTheLetters) {
  EXPECT_EQ(PortNameUpper("Com3"), "COM3");
  EXPECT_EQ(PortNameUpper("com256"), "COM256");
  EXPECT_EQ(PortNameUpper("COM10"), "COM10");
  EXPECT_EQ(PortNameUpper(""), "");
}

// The port list with everything it works with, wired as the tool wires it; the template
// shows the port alone. Scans answer at once unless a test sets a delay.
struct PortWorld {
  PortWorld() {
    formatter.SetTemplate(TData("[%1]"));
    scans.set_deliver([this](std::uint32_t id, std::span<const SerialPort> found) { ports.OnScanEnded(id, found); });
  }

  FakeClock clock;
  FakeDropDownList list;
  FakePortSource source;
  SlowPortScans scans{clock, source};
  FakeSettingsStore store;
  CommandFormatter formatter{{[this] { return ports.Port(); }, {}, {}}};
  FormatterLine line{formatter};
  std::string note;   // the status tooltip's port note
  std::string label;  // the box's tooltip
  PortList ports{{list, scans, line, store, clock, [this](std::string_view t) { note = t; },
                  [this](std::string_view t) { label = t; }},
                 Texts(Language::kRussian)};
};

TEST(PortList, RefreshListsThePortsInNumberOrderAndSelectsTheStoredOne) {
  const std::vector<std::string> three_ten{"COM3", "COM10"};
  const struct Case {
    std::initializer_list<int> present;
    std::optional<const char*> stored;  // nothing: no settings file
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {{10, 3}, std::nullopt, three_ten, 0},  // nothing stored: the first port found
      {{10, 3}, "", three_ten, 0},
      {{10, 3}, "COM10", three_ten, 1},
      {{10, 3}, "com10", three_ten, 1},  // written by hand in lower case
      {{10, 3}, "cOm3", three_ten, 0},
      {{10, 3}, "COM*", three_ten, 0},
      {{10, 3}, "COM1*", three_ten, 1},
      {{10, 3}, "COM7", three_ten, -1},  // stored but absent: the box is blank
      {{10, 3}, "Bluetooth", three_ten, -1},
      {{10, 3}, "COM0", three_ten, -1},
      {{10, 3, 300}, "COM300", three_ten, -1},
      {{10, 3}, " COM3", three_ten, -1},
      {{}, std::nullopt, {}, -1},  // no port at all
      {{}, "COM3", {}, -1},
      {{0, 256, 257}, "COM256", {"COM256"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    PortWorld w;
    w.source.SetPorts(c.present);
    if (c.stored) w.store.Put("Init", "Port", *c.stored);
    w.ports.Refresh();
    EXPECT_EQ(ItemsOf(w.list), c.items);
    EXPECT_EQ(w.list.Selected(), c.selected);
    EXPECT_EQ(w.formatter.line(), "[" + w.list.SelectedText() + "]") << "composed after the selection";
    EXPECT_TRUE(w.store.writes().empty()) << "a refresh writes nothing";
  }
}

TEST(PortList, PickComposesThenStoresAndLaterRefreshesFollowTheDevices) {
  PortWorld w;
  w.source.SetPorts({4, 7});
  w.ports.Refresh();
  EXPECT_EQ(w.list.SelectedText(), "COM4");
  EXPECT_TRUE(w.store.writes().empty()) << "nothing until the user picks";

  std::string line_at_write;
  w.store.on_write = [&] { line_at_write = w.formatter.line(); };
  w.list.Select(1);  // the control has taken the user's pick before it reports it
  w.ports.OnPicked(1);
  EXPECT_EQ(line_at_write, "[COM7]") << "composed before the port is written";
  EXPECT_EQ(w.store.writes(), (std::vector<FakeSettingsStore::Write>{{"Init", "Port", "COM7"}}));

  w.ports.Refresh();  // still present: selected again
  EXPECT_EQ(w.list.SelectedText(), "COM7");

  w.source.SetPorts({4});  // removed, or held open by another program
  w.ports.Refresh();
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM4"}));
  EXPECT_EQ(w.list.Selected(), -1);
  EXPECT_EQ(w.formatter.line(), "[]");

  w.source.SetPorts({4, 7});  // back: the stored port is selected again
  w.ports.Refresh();
  EXPECT_EQ(w.list.SelectedText(), "COM7");
  EXPECT_EQ(w.formatter.line(), "[COM7]");
  EXPECT_EQ(w.store.writes().size(), 1u) << "only the pick wrote";
  EXPECT_EQ(ReadSetting(w.store, kPortSetting), TData("COM7"));
}

// The start: the scan is begun, the window shown, and the board restore composes the line
// before a slow scan has ended; the list fills, the stored port is selected and the line
// composed again only when it ends. A run started meanwhile goes to the stored port.
TEST(PortList, SlowFirstScanFillsTheListAfterTheStartAndARunMeanwhileUsesTheStoredPort) {
  const struct Case {
    std::optional<const char*> stored;
    const char* port_meanwhile;  // what the line holds before the scan has ended
    const char* port_after;
    const char* missing_after = "";  // a stored port the scan did not list, said at a run
  } cases[] = {
      {std::nullopt, "", "COM3"},  // nothing stored: no port until the first one is listed
      {"com10", "COM10", "COM10"},
      {"COM7", "COM7", "", "COM7"},  // stored but absent: gone once the scan has shown it missing
      {"COM*", "", "COM3"},  // a pattern names no port before there is a list
      {"COM256", "COM256", "", "COM256"},
      {"COM0", "", ""},
      {"COM257", "", ""},
      {"COM010", "", ""},
      {" COM3", "", ""},
      {"Bluetooth", "", ""},
      {"COM", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    PortWorld w;
    w.source.SetPorts({10, 3});
    if (c.stored) w.store.Put("Init", "Port", *c.stored);
    w.scans.set_delay_ms(3000);
    w.ports.Refresh();  // the start's scan: it returns at once
    w.formatter.Compose();  // the start goes on: the board restore composes the line
    EXPECT_TRUE(w.ports.scanning());
    EXPECT_EQ(w.list.Count(), 0) << "the window is shown before the scan has ended";
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.port_meanwhile + "]");
    EXPECT_EQ(w.ports.MissingPort(), "") << "before the scan, a run goes to the stored port";

    w.clock.Advance(2999);
    EXPECT_EQ(w.list.Count(), 0);
    w.clock.Advance(1);
    EXPECT_FALSE(w.ports.scanning());
    EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3", "COM10"}));
    EXPECT_EQ(w.list.SelectedText(), c.port_after);
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.port_after + "]") << "composed when the scan ends";
    EXPECT_EQ(w.ports.MissingPort(), c.missing_after);
    EXPECT_TRUE(w.store.writes().empty());
  }
}

// Refreshes asked for while a scan runs (the button, the system's port notices) give one
// more scan after it, never two at once; each scan's result shows when it ends.
TEST(PortList, RefreshesDuringAScanGiveOneMoreScanAfterIt) {
  PortWorld w;
  w.source.SetPorts({3});
  w.scans.set_delay_ms(1000);
  w.ports.Refresh();
  w.clock.Advance(1000);
  ASSERT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3"}));

  w.ports.Refresh();
  w.clock.Advance(400);
  w.source.SetPorts({3, 7});  // plugged in after the scan passed COM7
  w.ports.Refresh();
  w.ports.Refresh();
  w.ports.Refresh();
  EXPECT_EQ(w.scans.started(), 2) << "nothing starts while a scan runs";
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3"})) << "the list keeps its items while it is scanned";

  w.clock.Advance(600);  // the running scan ends; the one asked for starts
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3"}));
  EXPECT_EQ(w.scans.started(), 3);
  EXPECT_TRUE(w.ports.scanning());

  w.clock.Advance(1000);
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3", "COM7"}));
  EXPECT_FALSE(w.ports.scanning());
  w.clock.Advance(10000);
  EXPECT_EQ(w.scans.started(), 3) << "the asks coalesce into one more scan";
  EXPECT_EQ(w.scans.max_running(), 1);
}

// The user picks from the list as it was while a scan runs: the pick is stored and the
// scan's end selects it again; the end of a scan that is not the running one is ignored.
TEST(PortList, PickDuringAScanIsKeptAndAStrayScanEndChangesNothing) {
  PortWorld w;
  w.source.SetPorts({4, 7});
  w.scans.set_delay_ms(500);
  w.ports.Refresh();
  w.clock.Advance(500);
  ASSERT_EQ(w.list.SelectedText(), "COM4");

  w.ports.Refresh();
  w.list.Select(1);
  w.ports.OnPicked(1);
  EXPECT_EQ(w.formatter.line(), "[COM7]");
  const std::vector<SerialPort> stray{BarePort(9)};
  w.ports.OnScanEnded(1, stray);  // an earlier scan's id
  w.ports.OnScanEnded(99, stray);
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM4", "COM7"}));
  w.clock.Advance(500);
  EXPECT_EQ(w.list.SelectedText(), "COM7");
  EXPECT_EQ(w.formatter.line(), "[COM7]");
  w.ports.OnScanEnded(2, stray);  // the id of the scan that has just ended, once more
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM4", "COM7"}));
  EXPECT_EQ(w.store.writes(), (std::vector<FakeSettingsStore::Write>{{"Init", "Port", "COM7"}}));
}

// Boards as the system's device information names them.
SerialPort Uno(int number, const std::string& serial) {
  const std::string name = "COM" + std::to_string(number);
  return {name, R"(USB\VID_2341&PID_0043\)" + serial, R"(USB\VID_2341&PID_0043&REV_0001)", "Arduino Uno (" + name + ")"};
}
// A CH340 has no serial number: the system numbers it by its USB socket.
SerialPort Ch340(int number, int socket) {
  const std::string name = "COM" + std::to_string(number);
  return {name, R"(USB\VID_1A86&PID_7523\5&2B2E3F4&0&)" + std::to_string(socket), R"(USB\VID_1A86&PID_7523&REV_0264)",
          "USB-SERIAL CH340 (" + name + ")"};
}
// An FTDI adapter: its driver joins the serial number to the product ID.
SerialPort Ftdi(int number, const std::string& serial) {
  const std::string name = "COM" + std::to_string(number);
  return {name, R"(FTDIBUS\VID_0403+PID_6001+)" + serial + R"(\0000)", R"(FTDIBUS\COMPORT&VID_0403&PID_6001)",
          "USB Serial Port (" + name + ")"};
}
SerialPort OwnPort(int number) { return {"COM" + std::to_string(number), R"(ACPI\PNP0501\0)", R"(ACPI\PNP0501)", ""}; }
SerialPort Bluetooth(int number) {
  return {"COM" + std::to_string(number), R"(BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\7&1&0&0_C0)", "", ""};
}

TEST(PortList, ItemsNameWhatIsBehindEachPortWhileTheLineAndTheSettingTakeTheBareName) {
  PortWorld w;
  w.source.SetDevices({OwnPort(1), Uno(4, "A1")});
  w.store.Put("Init", "Port", "com4");
  w.ports.Refresh();
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM1 \xE2\x80\x94 порт компьютера", "COM4 \xE2\x80\x94 Arduino Uno"}));
  EXPECT_EQ(w.list.Selected(), 1);
  EXPECT_EQ(w.formatter.line(), "[COM4]");
  EXPECT_EQ(w.label, "Arduino Uno") << "the box's tooltip";

  w.list.Select(0);
  w.ports.OnPicked(0);
  EXPECT_EQ(w.formatter.line(), "[COM1]");
  EXPECT_EQ(w.store.writes(), (std::vector<FakeSettingsStore::Write>{{"Init", "Port", "COM1"}}));
  EXPECT_EQ(w.label, "порт компьютера");

  w.source.SetDevices({Uno(4, "A1")});
  w.ports.Refresh();
  EXPECT_EQ(w.list.Selected(), -1);
  EXPECT_EQ(w.label, "") << "no port, nothing behind it";
}

// With no port stored (a first start) the one board the table knows is selected; with none
// or several, the first port as before. Nothing is written.
TEST(PortList, FirstStartSelectsTheOnlyKnownBoard) {
  const struct Case {
    const char* what;
    std::vector<SerialPort> ports;
    const char* selected;
  } cases[] = {
      {"the computer's port and a board", {OwnPort(1), Uno(4, "A1")}, "COM4"},
      {"Bluetooth and an adapter", {OwnPort(1), Bluetooth(3), Ch340(6, 1)}, "COM6"},
      {"two boards", {OwnPort(1), Uno(4, "A1"), Ch340(7, 2)}, "COM1"},
      {"no board", {OwnPort(1), Bluetooth(3), BarePort(5)}, "COM1"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PortWorld w;
    w.source.SetDevices(c.ports);
    w.ports.Refresh();
    EXPECT_EQ(w.ports.Port(), c.selected);
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.selected + "]");
    EXPECT_TRUE(w.store.writes().empty());
  }
}

// The first start's pick is kept as a stored port is, though not written: another board
// plugged in later, or ports coming and going, do not move the selection; while it has gone
// nothing is selected and the runs say it is missing; it is followed only by its serial
// number.
TEST(PortList, TheFirstStartsPickIsKeptAsAStoredPortIs) {
  const struct Case {
    const char* what;
    std::vector<std::vector<SerialPort>> scans;  // the first picks COM4
    const char* selected;                         // after the last scan
    const char* missing;
  } cases[] = {
      {"a second board plugged in", {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1), Uno(4, "A1"), Ch340(7, 2)}}, "COM4", ""},
      {"a second board before it in the list",
       {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1), Ch340(3, 2), Uno(4, "A1")}, {OwnPort(1), Ch340(3, 2), Uno(4, "A1")}},
       "COM4", ""},
      {"its board gone, another one alone", {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1), Ch340(7, 2)}}, "", "COM4"},
      {"its board gone, two others", {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1), Ch340(7, 2), Ftdi(9, "A9")}}, "",
       "COM4"},
      {"gone, then back beside another",
       {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1)}, {OwnPort(1), Uno(4, "A1"), Ch340(7, 2)}}, "COM4", ""},
      {"a CH340 without serial number gone, another CH340 there",
       {{OwnPort(1), Ch340(4, 1)}, {OwnPort(1)}, {OwnPort(1), Ch340(7, 2)}}, "", "COM4"},
      {"its board back in another socket, known by its serial number",
       {{OwnPort(1), Uno(4, "A1")}, {OwnPort(1)}, {OwnPort(1), Uno(8, "A1")}}, "COM8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PortWorld w;
    for (const std::vector<SerialPort>& scan : c.scans) {
      w.source.SetDevices(scan);
      w.ports.Refresh();
      if (&scan == &c.scans.front()) {
        ASSERT_EQ(w.ports.Port(), "COM4");
      }
    }
    EXPECT_EQ(w.ports.Port(), c.selected);
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.selected + "]");
    EXPECT_EQ(w.ports.MissingPort(), c.missing);
    EXPECT_EQ(w.note, std::string(c.selected) == "COM8" ? "Плата теперь на COM8" : "");
    EXPECT_TRUE(w.store.writes().empty());
  }
}

// The stored port goes; when the same board, known by its serial number, comes back on
// another number (another USB socket), the list selects it, stores it and says so on the
// status tooltip for a while. A board without a serial number is never followed: another of
// its kind may be the one that arrived, so its port stays stored and the user picks.
TEST(PortList, TheBoardIsFollowedToItsNewPortWhenItsIdentityLeavesNoDoubt) {
  const struct Case {
    const char* what;
    std::vector<std::vector<SerialPort>> scans;  // the first lists the stored COM5
    const char* selected;                         // after the last scan
  } cases[] = {
      {"re-plugged in one go", {{OwnPort(1), Uno(5, "A1")}, {OwnPort(1), Uno(8, "A1")}}, "COM8"},
      {"unplugged, then plugged in elsewhere", {{Uno(5, "A1")}, {}, {Uno(8, "A1")}}, "COM8"},
      {"another board of the kind", {{Uno(5, "A1")}, {Uno(8, "B2")}}, ""},
      {"an adapter with a serial number", {{Ftdi(5, "A50285BI")}, {Ftdi(8, "A50285BI")}}, "COM8"},
      {"another adapter of the kind", {{Ftdi(5, "A50285BI")}, {Ftdi(8, "A9XY01")}}, ""},
      {"a board without serial number", {{Ch340(5, 1)}, {Ch340(7, 2)}}, ""},
      {"without serial number, unplugged first", {{Ch340(5, 1)}, {}, {Ch340(7, 2)}}, ""},
      {"without serial number, back on its own port", {{Ch340(5, 1)}, {}, {Ch340(5, 1)}}, "COM5"},
      {"two alike arrive", {{Ch340(5, 1)}, {Ch340(7, 2), Ch340(9, 3)}}, ""},
      {"its twin stays, then it comes back", {{Ch340(5, 1), Ch340(6, 2)}, {Ch340(6, 2)}, {Ch340(6, 2), Ch340(9, 3)}},
       ""},
      {"its twin was there already", {{Ch340(5, 1), Ch340(6, 2)}, {Ch340(6, 2)}}, ""},
      {"a port of no USB device", {{BarePort(5)}, {BarePort(8)}}, ""},
      {"still there", {{Uno(5, "A1")}, {Uno(5, "A1"), Uno(8, "A1")}}, "COM5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PortWorld w;
    w.store.Put("Init", "Port", "COM5");
    for (const std::vector<SerialPort>& scan : c.scans) {
      w.source.SetDevices(scan);
      w.ports.Refresh();
    }
    const bool followed = std::string(c.selected) != "" && std::string(c.selected) != "COM5";
    EXPECT_EQ(w.ports.Port(), c.selected);
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.selected + "]");
    EXPECT_EQ(ReadSetting(w.store, kPortSetting), TData(followed ? c.selected : "COM5"));
    EXPECT_EQ(w.store.writes().size(), followed ? 1u : 0u);
    EXPECT_EQ(w.note, followed ? std::string("Плата теперь на ") + c.selected : "");
  }
}

TEST(PortList, TheMovedNoteGoesAfterAWhileAndTheBoardIsFollowedAgain) {
  PortWorld w;
  w.store.Put("Init", "Port", "COM5");
  w.source.SetDevices({Uno(5, "A1")});
  w.ports.Refresh();
  std::string line_at_write;
  w.store.on_write = [&] { line_at_write = w.formatter.line(); };
  w.source.SetDevices({Uno(8, "A1")});
  w.ports.Refresh();
  EXPECT_EQ(line_at_write, "[COM8]") << "composed before the port is stored";
  EXPECT_EQ(w.note, "Плата теперь на COM8");
  w.clock.Advance(PortListTiming::kMovedNoteMs - 1);
  EXPECT_EQ(w.note, "Плата теперь на COM8");
  w.clock.Advance(1);
  EXPECT_EQ(w.note, "");

  w.source.SetDevices({Uno(3, "A1")});  // and back to another socket
  w.ports.Refresh();
  EXPECT_EQ(w.ports.Port(), "COM3");
  EXPECT_EQ(w.note, "Плата теперь на COM3");
}

// One plug gives several notices (the interface, the port, "devices changed"): one scan,
// shortly after the last of them.
TEST(PortList, ABurstOfDeviceNoticesGivesOneScanAfterTheLast) {
  PortWorld w;
  w.source.SetPorts({3});
  for (int i = 0; i < 20; ++i) {
    w.ports.OnDevicesChanged();
    w.clock.Advance(PortListTiming::kNoticeQuietMs - 1);
  }
  EXPECT_EQ(w.scans.started(), 0) << "not while the notices keep coming";
  w.clock.Advance(1);
  EXPECT_EQ(w.scans.started(), 1);
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3"}));
  w.clock.Advance(10000);
  EXPECT_EQ(w.scans.started(), 1);

  // A notice while a scan runs: one more scan after it.
  w.scans.set_delay_ms(1000);
  w.ports.Refresh();
  w.ports.OnDevicesChanged();
  w.clock.Advance(PortListTiming::kNoticeQuietMs);
  EXPECT_EQ(w.scans.started(), 2);
  w.clock.Advance(10000);
  EXPECT_EQ(w.scans.started(), 3);
  EXPECT_EQ(w.scans.max_running(), 1);
}

}  // namespace
}  // namespace tamrik

#include "ui/port_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_drop_down_list.h"
#include "doubles/fake_port_scanner.h"
#include "doubles/fake_settings_store.h"
#include "doubles/slow_port_scans.h"
#include "settings/settings.h"

namespace tamrik {
namespace {

using testing::FakeClock;
using testing::FakeDropDownList;
using testing::FakePortScanner;
using testing::FakeSettingsStore;
using testing::SlowPortScans;

std::vector<std::string> ItemsOf(const DropDownList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

TEST(PortScanner, ProbesComOneTo256InOrderAndReportsEachOpenPortWhileItIsOpen) {
  FakePortScanner scanner;
  scanner.SetPorts({300, 10, 0, 256, 3, 257});
  std::vector<std::string> reported, open_at_report;
  scanner.Scan([&](std::string_view name) {
    reported.emplace_back(name);
    open_at_report.push_back(scanner.open_device());
  });
  EXPECT_EQ(reported, (std::vector<std::string>{"Com3", "Com10", "Com256"}));
  EXPECT_EQ(open_at_report, (std::vector<std::string>{R"(\\.\Com3)", R"(\\.\Com10)", R"(\\.\Com256)"}));
  ASSERT_EQ(scanner.probed().size(), 256u);
  for (int n = 1; n <= 256; ++n) EXPECT_EQ(scanner.probed()[n - 1], R"(\\.\Com)" + std::to_string(n));
  EXPECT_EQ(scanner.open_device(), "") << "nothing stays open";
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
    scans.set_deliver([this](std::uint32_t id, std::span<const std::string> names) { ports.OnScanEnded(id, names); });
  }

  FakeClock clock;
  FakeDropDownList list;
  FakePortScanner scanner;
  SlowPortScans scans{clock, scanner};
  FakeSettingsStore store;
  CommandFormatter formatter{{[this] { return ports.Port(); }, {}, {}}};
  PortList ports{list, scans, formatter, store};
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
    w.scanner.SetPorts(c.present);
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
  w.scanner.SetPorts({4, 7});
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

  w.scanner.SetPorts({4});  // removed, or held open by another program
  w.ports.Refresh();
  EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM4"}));
  EXPECT_EQ(w.list.Selected(), -1);
  EXPECT_EQ(w.formatter.line(), "[]");

  w.scanner.SetPorts({4, 7});  // back: the stored port is selected again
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
  } cases[] = {
      {std::nullopt, "", "COM3"},  // nothing stored: no port until the first one is listed
      {"com10", "COM10", "COM10"},
      {"COM7", "COM7", ""},  // stored but absent: gone once the scan has shown it missing
      {"COM*", "", "COM3"},  // a pattern names no port before there is a list
      {"COM256", "COM256", ""},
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
    w.scanner.SetPorts({10, 3});
    if (c.stored) w.store.Put("Init", "Port", *c.stored);
    w.scans.set_delay_ms(3000);
    w.ports.Refresh();  // the start's scan: it returns at once
    w.formatter.Compose();  // the start goes on: the board restore composes the line
    EXPECT_TRUE(w.ports.scanning());
    EXPECT_EQ(w.list.Count(), 0) << "the window is shown before the scan has ended";
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.port_meanwhile + "]");

    w.clock.Advance(2999);
    EXPECT_EQ(w.list.Count(), 0);
    w.clock.Advance(1);
    EXPECT_FALSE(w.ports.scanning());
    EXPECT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3", "COM10"}));
    EXPECT_EQ(w.list.SelectedText(), c.port_after);
    EXPECT_EQ(w.formatter.line(), std::string("[") + c.port_after + "]") << "composed when the scan ends";
    EXPECT_TRUE(w.store.writes().empty());
  }
}

// Refreshes asked for while a scan runs (the button, the system's port notices) give one
// more scan after it, never two at once; each scan's result shows when it ends.
TEST(PortList, RefreshesDuringAScanGiveOneMoreScanAfterIt) {
  PortWorld w;
  w.scanner.SetPorts({3});
  w.scans.set_delay_ms(1000);
  w.ports.Refresh();
  w.clock.Advance(1000);
  ASSERT_EQ(ItemsOf(w.list), (std::vector<std::string>{"COM3"}));

  w.ports.Refresh();
  w.clock.Advance(400);
  w.scanner.SetPorts({3, 7});  // plugged in after the scan passed COM7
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
  w.scanner.SetPorts({4, 7});
  w.scans.set_delay_ms(500);
  w.ports.Refresh();
  w.clock.Advance(500);
  ASSERT_EQ(w.list.SelectedText(), "COM4");

  w.ports.Refresh();
  w.list.Select(1);
  w.ports.OnPicked(1);
  EXPECT_EQ(w.formatter.line(), "[COM7]");
  const std::vector<std::string> stray{"Com9"};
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

}  // namespace
}  // namespace tamrik

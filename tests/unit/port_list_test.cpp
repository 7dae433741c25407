#include "ui/port_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doubles/fake_drop_down_list.h"
#include "doubles/fake_port_scanner.h"
#include "doubles/fake_settings_store.h"
#include "settings/settings.h"

namespace tamrik {
namespace {

using testing::FakeDropDownList;
using testing::FakePortScanner;
using testing::FakeSettingsStore;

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

// The port list with everything it works with; the template shows the port alone.
struct PortWorld {
  PortWorld() { formatter.SetTemplate(TData("[%1]")); }

  FakeDropDownList list;
  FakePortScanner scanner;
  FakeSettingsStore store;
  CommandFormatter formatter{{[this] { return list.SelectedText(); }, {}, {}}};
  PortList ports{list, scanner, formatter, store};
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

}  // namespace
}  // namespace tamrik

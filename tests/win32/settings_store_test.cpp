/*
 * Checks the settings store and the window position kept in it against a real ini file and real
 * windows. A test prepares the file as raw bytes or through a ProfileStore, reads values back
 * through the store, and looks at the bytes on disk where encoding or timing matters. Reads follow
 * the file as it is at that moment, except between TakeSnapshot and the next DropSnapshot or
 * write. The position tests join a store, a window and a list of screens in a PositionStore, whose
 * LoadAtFirstShowing comes before the Save that is expected to write.
 */
#include "settings/settings_store_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doubles/print_data.h"
#include "ui/position_store_win32.h"
#include "settings/settings.h"
#include "ui/main_window_layout.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

using Bytes = std::string;

// Gives nullopt when the file cannot be opened and an empty string when it is there but empty; the
// tests rely on that difference to tell "nothing was created" from "created without content".
std::optional<Bytes> ReadFileBytes(const std::wstring& path) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  Bytes out;
  // Filled again and again until ReadFile succeeds with zero bytes, which marks the end of the
  // file, so the length need not be known beforehand.
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  ::CloseHandle(h);
  return out;
}

// Replaces the whole file: CREATE_ALWAYS cuts an existing one to nothing first, so no old keys
// survive. The bytes go out as given, and a byte order mark is there only if the caller put it in.
void WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT needs a function returning void, and on failure it leaves this helper only; the calling
  // test goes on.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

// The text as it lies in a UTF-16 file, low byte first and without a byte order mark: "A" gives 41
// 00. Callers add FF FE themselves when they build a whole file.
Bytes Utf16Bytes(std::string_view utf8) {
  const std::wstring w = Widen(utf8);
  return Bytes(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

// A fresh folder of its own for each test, removed afterwards.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // Counts the tests of this process, while the process id in the name keeps apart runs that go
    // on at the same time.
    static int serial = 0;
    folder_ = std::wstring(temp) + L"tamrik_profile_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
              std::to_wstring(++serial);
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    path_ = folder_ + L"\\" + std::wstring(kSettingsFileName);
  }
  // The file goes first, since RemoveDirectoryW takes only an empty folder. A test that leaves
  // something else in there would leave the folder behind.
  void TearDown() override {
    ::DeleteFileW(path_.c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }

  std::wstring folder_;
  std::wstring path_;
};

// Reads from one reading of each section give what the system's read of each key gives, on a
// file written by hand; the snapshot does not see the file change, and a write ends it.
TEST_F(ProfileStoreTest, ASnapshotReadsEveryKeyAsTheSystemDoes) {
  const std::string long_value(5000, 'x');
  // Each line is a case where a home-made parser could differ from the system: blanks around the
  // name and value, double and single quotes, a lone quote, a key given twice in different case, a
  // key without "=", a commented key and an empty value.
  WriteFileBytes(path_, "\xFF\xFE" + Utf16Bytes("[init]\r\n"
                                                "  Port  =  COM7  \r\n"
                                                "HEX=\"C:\\прошивки\\мигалка.hex\"\r\n"
                                                "Consol='1'\r\n"
                                                "Auto=\"\r\n"
                                                "arduino=Nano\r\n"
                                                "ARDUINO=Uno\r\n"
                                                "Baud\r\n"
                                                ";Language=en\r\n"
                                                "Language=\r\n"
                                                "\r\n"
                                                "[AVRDUDE]\r\n"
                                                "Param=" + long_value + "\r\n"
                                                "Quoted=\"\"\r\n"
                                                "[position]\r\n"
                                                "Left = -150\r\n"
                                                "Top=200 ; not a comment\r\n"));
  // Names are asked for in other case than the file has them, and "None", "Width" and "Missing"
  // stand for absent keys and an absent section.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Init", "Port"},     {"INIT", "hex"},      {"Init", "Consol"}, {"Init", "Auto"},    {"Init", "Arduino"},
      {"Init", "Baud"},     {"Init", "Language"}, {"Init", "None"},   {"AVRDUDE", "Param"}, {"avrdude", "Quoted"},
      {"position", "Left"}, {"Position", "Top"},  {"position", "Width"}, {"Missing", "Left"},
  };
  // Never takes a snapshot, so it serves as the reference; the expected values need not be spelled
  // out here.
  const ProfileStore direct(path_);
  ProfileStore snapshot(path_);
  snapshot.TakeSnapshot();
  for (const auto& [section, key] : keys) {
    SCOPED_TRACE(section + "/" + key);
    EXPECT_EQ(snapshot.ReadText(section, key), direct.ReadText(section, key));
  }
  EXPECT_EQ(snapshot.ReadText("Init", "Port"), "COM7") << "the table compares something";
  EXPECT_EQ(snapshot.ReadText("AVRDUDE", "Param"), long_value);

  ProfileStore(path_).WriteText("Init", "Port", "COM9");  // another writer
  EXPECT_EQ(snapshot.ReadText("Init", "Port"), "COM7") << "one reading";
  snapshot.DropSnapshot();
  EXPECT_EQ(snapshot.ReadText("Init", "Port"), "COM9");
  // A new snapshot is needed because the previous one was dropped; otherwise the write below would
  // have nothing to end.
  snapshot.TakeSnapshot();
  EXPECT_EQ(snapshot.ReadText("Init", "Arduino"), direct.ReadText("Init", "Arduino"));
  snapshot.WriteText("Init", "Arduino", "Pro Mini");
  EXPECT_EQ(snapshot.ReadText("Init", "Arduino"), "Pro Mini") << "a write ends the snapshot";
}

TEST_F(ProfileStoreTest, TextsRoundTripWholeInAUnicodeFile) {
  ProfileStore store(path_);
  const std::string cyrillic = R"(C:\прошивки\мигалка.hex)";
  const std::string cjk = R"(D:\固件\闪烁.hex)";
  const std::string long_text = R"(C:\)" + std::string(3000, 'a') + "ж.hex";
  // 70003 characters, more than 65535, so a read through a buffer of 64 Ki characters would come
  // back without the "end".
  const std::string very_long = std::string(70000, 'b') + "end";
  store.WriteText("Init", "HEX", cyrillic);
  store.WriteText("Init", "Port", cjk);
  store.WriteText("Init", "Arduino", long_text);
  store.WriteText("AVRDUDE", "Param", very_long);
  EXPECT_EQ(store.ReadText("Init", "HEX"), cyrillic);
  EXPECT_EQ(store.ReadText("Init", "Port"), cjk);
  EXPECT_EQ(store.ReadText("Init", "Arduino"), long_text);
  EXPECT_EQ(store.ReadText("AVRDUDE", "Param"), very_long);
  // A missing key in a section that exists and a missing section both read as empty text.
  EXPECT_EQ(store.ReadText("Init", "Consol"), "");
  EXPECT_EQ(store.ReadText("Other", "HEX"), "");

  const Bytes bytes = ReadFileBytes(path_).value();
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // Searching for name, "=" and value in one piece also shows that no blanks are put around the
  // sign.
  EXPECT_NE(bytes.find(Utf16Bytes("HEX=" + cyrillic)), Bytes::npos);
  EXPECT_NE(bytes.find(Utf16Bytes(cjk)), Bytes::npos);
}

TEST_F(ProfileStoreTest, FirstWriteAfterReadingAMissingFileStillMakesItUnicode) {
  ProfileStore store(path_);
  // The read has to come before the first write: the point is that looking for a missing file does
  // not change how it is later created.
  EXPECT_EQ(ReadSetting(store, kHexSetting), TData(""));
  EXPECT_FALSE(ReadFileBytes(path_).has_value());  // reading creates nothing
  WriteSetting(store, kHexSetting, TData("Ф.hex"));
  EXPECT_EQ(ReadFileBytes(path_).value().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ReadSetting(store, kHexSetting), TData("Ф.hex"));
}

TEST_F(ProfileStoreTest, IntegersRoundTripWithTheirSign) {
  ProfileStore store(path_);
  for (std::int32_t v : {0, 1, -1, 212, -1080, INT_MAX, INT_MIN}) {
    store.WriteInteger("position", "Left", v);
    // The default 7 is not among the values written, so a read that fell back to it would show.
    EXPECT_EQ(store.ReadInteger("position", "Left", 7), v);
    EXPECT_EQ(store.ReadText("position", "Left"), std::to_string(v));
  }
  EXPECT_EQ(store.ReadInteger("position", "Top", 7), 7);
}

TEST_F(ProfileStoreTest, NamesMatchWithoutRegardToCaseAndAWriteReplacesInPlace) {
  // No byte order mark, so the file stays at one byte a character and the searches below can use
  // plain strings.
  WriteFileBytes(path_, "[INIT]\r\nhex=a.hex\r\n[Position]\r\nLEFT=-5\r\n");
  ProfileStore store(path_);
  EXPECT_EQ(store.ReadText("Init", "HEX"), "a.hex");
  EXPECT_EQ(store.ReadInteger("position", "Left", 0), -5);
  store.WriteText("init", "Hex", "b.hex");
  EXPECT_EQ(store.ReadText("INIT", "hex"), "b.hex");
  const Bytes bytes = ReadFileBytes(path_).value();
  // The old value must be gone: a second "Hex" line added beside the first would leave "a.hex" in
  // the file.
  EXPECT_EQ(bytes.find("a.hex"), Bytes::npos);
  EXPECT_EQ(bytes.find("[Init]"), Bytes::npos);  // no second section
  EXPECT_NE(bytes.find("b.hex"), Bytes::npos);
}

TEST_F(ProfileStoreTest, EveryWriteIsOnDiskAtOnceAndEveryReadSeesHandEdits) {
  ProfileStore store(path_);
  store.WriteText("Init", "Port", "COM3");
  // Read through a handle of the test's own while the store still lives, so a write held back
  // until the store's destructor would fail here.
  EXPECT_NE(ReadFileBytes(path_).value().find(Utf16Bytes("Port=COM3")), Bytes::npos);
  store.WriteInteger("Init", "Consol", 1);
  EXPECT_NE(ReadFileBytes(path_).value().find(Utf16Bytes("Consol=1")), Bytes::npos);

  // The new file has no Consol line, so the 1 written above must read as empty, not come from
  // memory.
  WriteFileBytes(path_, "[Init]\r\nPort=COM7\r\n");  // edited by hand while the tool runs
  EXPECT_EQ(store.ReadText("Init", "Port"), "COM7");
  EXPECT_EQ(store.ReadText("Init", "Consol"), "");
}

TEST_F(ProfileStoreTest, AHandWrittenAnsiFileStaysAnsiAndKeepsWorking) {
  WriteFileBytes(path_, "[Init]\r\nPort=COM3\r\n");
  ProfileStore store(path_);
  store.WriteText("Init", "HEX", R"(C:\fw\a.hex)");
  const Bytes bytes = ReadFileBytes(path_).value();
  // Seven bytes suffice: a byte order mark would shift the text, and UTF-16 would put a zero byte
  // after "[".
  EXPECT_EQ(bytes.substr(0, 7), "[Init]\r");
  EXPECT_NE(bytes.find(R"(HEX=C:\fw\a.hex)"), Bytes::npos);
  EXPECT_EQ(store.ReadText("Init", "Port"), "COM3");
  EXPECT_EQ(store.ReadText("Init", "HEX"), R"(C:\fw\a.hex)");
}

// Deterministic bytes of every value, NULs and line breaks included.
Bytes Garbage(std::uint32_t seed, std::size_t n, Bytes prefix = {}) {
  Bytes out = std::move(prefix);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps at 2^32, which gives the same sequence on each run. Seed 1 becomes
    // 1015568748, whose top byte is 60, so the first byte is 3C.
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a sequence repeat quickly; the lowest one
    // merely alternates.
    out += static_cast<char>(seed >> 24);
  }
  return out;
}

TEST_F(ProfileStoreTest, BadFilesReadWithoutHarmAndAreNeverWritten) {
  const std::string long_hex = std::string(5000, 'h') + ".hex";
  // A short list leaves its remaining entries nullopt, hence unchecked: {"first.hex"} looks at HEX
  // alone. The table also fixes some rules: of duplicate keys or sections the first counts, "Left
  // =  -40 " gives -40, and "Left=12abc" gives the default 77 rather than 12. The UTF-16 garbage
  // has 4097 bytes after its mark, so it ends in half a character.
  const struct {
    const char* name;
    std::optional<Bytes> bytes;  // nothing: no file
    // Expected reads (nullopt: any value will do) of HEX, Consol, Auto, Arduino, Port,
    // Param, and position Left with 77 as its default.
    std::optional<TData> expected[6];
    std::optional<std::int32_t> left;
  } cases[] = {
      {"missing", std::nullopt, {"", 0, 0, "", "", ""}, 77},
      {"empty", Bytes(), {"", 0, 0, "", "", ""}, 77},
      {"bom only", Bytes("\xFF\xFE"), {"", 0, 0, "", "", ""}, 77},
      {"garbage", Garbage(1, 4096), {}, {}},
      {"garbage after utf-16 bom", Garbage(2, 4097, "\xFF\xFE"), {}, {}},
      {"garbage after utf-8 bom", Garbage(3, 4096, "\xEF\xBB\xBF"), {}, {}},
      {"garbage after utf-16be bom", Garbage(4, 4096, "\xFE\xFF"), {}, {}},
      {"brackets and equals only", Bytes("[[[]]]===\r\n[\r\n=\r\n]\r\n[Init\r\nHEX"), {}, {}},
      {"duplicate keys", Bytes("[Init]\r\nHEX=first.hex\r\nHEX=second.hex\r\n"), {"first.hex"}, 77},
      {"duplicate sections", Bytes("[Init]\r\nHEX=first.hex\r\n[position]\r\nLeft=1\r\n[Init]\r\nHEX=second.hex\r\n"),
       {"first.hex"}, 1},
      {"blanks around =", Bytes("[Init]\r\n  HEX  =  C:\\a b.hex  \r\nConsol = 1\r\n[position]\r\nLeft =  -40 \r\n"),
       {"C:\\a b.hex", 1, 0}, -40},
      {"odd case", Bytes("[iNiT]\r\nhEx=x.hex\r\nCONSOL=1\r\nauto=1\r\n[avrdude]\r\nPARAM=-P%1\r\n[POSITION]\r\nleft=9\r\n"),
       {"x.hex", 1, 1, "", "", "-P%1"}, 9},
      {"line feeds only, no final break", Bytes("[Init]\nPort=COM4\nArduino=Nano"), {"", 0, 0, "Nano", "COM4", ""}, 77},
      {"long value", Bytes("[Init]\r\nHEX=" + long_hex + "\r\n"), {TData(long_hex)}, 77},
      {"values the tool never writes",
       Bytes("[Init]\r\nConsol=-1\r\nAuto=abc\r\nArduino=Pro*\r\nPort=com3\r\n[position]\r\nLeft=12abc\r\n"),
       {"", -1, 0, "Pro*", "com3", ""}, 77},
      {"key without value", Bytes("[Init]\r\nHEX\r\nConsol=\r\n[position]\r\nLeft=\r\n"), {"", 0}, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileW(path_.c_str());
    // The file of the previous case has just been deleted, so the case without bytes really runs
    // with no file.
    if (c.bytes) WriteFileBytes(path_, *c.bytes);
    const ProfileStore store(path_);
    // The entries of expected follow the order of kSettingItems. A seventh item would be read past
    // the end of the array, so both have to grow together.
    for (std::size_t i = 0; i < kSettingItems.size(); ++i) {
      const TData read = ReadSetting(store, kSettingItems[i]);
      // Holds for the garbage files too: whatever the file contains, the type of a value comes
      // from the item's kind.
      EXPECT_EQ(read.IsInteger(), kSettingItems[i].kind == SettingKind::kInteger);
      if (c.expected[i]) {
        EXPECT_EQ(read, *c.expected[i]) << kSettingItems[i].name;
      }
    }
    const std::int32_t left = store.ReadInteger("position", "Left", 77);
    if (c.left) {
      EXPECT_EQ(left, *c.left);
    }
    // Compares optionals, so this covers both outcomes: a missing file is still missing, and an
    // existing one is the same byte for byte.
    EXPECT_EQ(ReadFileBytes(path_), c.bytes);
  }
}

TEST_F(ProfileStoreTest, SettingsFileLiesBesideTheExecutableWhateverTheCurrentFolder) {
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ::SetCurrentDirectoryW(folder_.c_str());
  // Asked while the current folder is the test's own. The old one is set again right afterwards,
  // as Windows does not remove a folder that is a process's current one, and TearDown has to.
  const std::wstring path = SettingsFileBesideExecutable();
  ::SetCurrentDirectoryW(previous);
  // Keeps its final backslash, so a file name can be appended directly.
  const std::wstring folder = path.substr(0, path.size() - kSettingsFileName.size());
  EXPECT_EQ(path.substr(folder.size()), kSettingsFileName);
  // Ties the test to the name of its program: if the test executable is renamed, this line must
  // follow.
  EXPECT_NE(::GetFileAttributesW((folder + L"win32_tests.exe").c_str()), INVALID_FILE_ATTRIBUTES)
      << Narrow(path);
}

// A hidden, caption-less top-level window like the main window.
struct TestWindow {
  TestWindow(int left, int top, int width, int height)
      : hwnd(::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, left, top, width, height, nullptr,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
  ~TestWindow() { ::DestroyWindow(hwnd); }
  RECT Rect() const {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
  }
  HWND hwnd;
};

// A settings file that cannot be written (here a folder in its place: as root under Wine a
// read-only file is written all the same) is told to the observer, write by write.
TEST_F(ProfileStoreTest, EachWriteTellsWhetherTheSystemTookIt) {
  // Shared by both stores below, so the order of its entries is the order of the writes.
  std::vector<bool> results;
  {
    ProfileStore store(path_);
    store.SetWriteObserver([&](bool written) { results.push_back(written); });
    store.WriteText("Init", "Port", "COM3");
  }
  // The successful write above created the file, and a folder cannot take the name while it
  // exists.
  ASSERT_TRUE(::DeleteFileW(path_.c_str()));
  // Has to be removed again before the test ends: TearDown's DeleteFileW does not delete folders,
  // and folder_ could not be removed with this one inside.
  ASSERT_TRUE(::CreateDirectoryW(path_.c_str(), nullptr));
  {
    ProfileStore store(path_);
    store.SetWriteObserver([&](bool written) { results.push_back(written); });
    store.WriteText("Init", "Port", "COM4");
    // Integers must report as well, and once each: two failed writes give exactly two false
    // entries.
    store.WriteInteger("position", "Left", 5);
  }
  ::RemoveDirectoryW(path_.c_str());
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

// A monitor left of the primary, so a negative position lies on a screen.
struct TwoMonitors : ScreenAreas {
  // The second screen spans -1280 to 0, and work areas equal the full bounds, as if there were no
  // taskbar. A window 119 wide at -150 ends at -31, wholly on that screen, so restoring has no
  // reason to move it.
  std::vector<Screen> Screens() const override {
    return {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, {{-1280, 0, 0, 800}, {-1280, 0, 0, 800}}};
  }
};

TEST_F(ProfileStoreTest, WindowPositionIsSavedOnCloseAndRestoredAtTheFirstShowing) {
  ProfileStore store(path_);
  TwoMonitors screens;
  {
    TestWindow window(300, 200, 119, 220);
    WindowRect view(window.hwnd);
    PositionStore position(store, view, screens, WindowDesign{kWindowDesignLengths, 48});
    position.Save();  // never shown: nothing is written
    EXPECT_FALSE(ReadFileBytes(path_).has_value());
    position.LoadAtFirstShowing();  // nothing stored: the window stays where it is
    EXPECT_EQ(window.Rect().left, 300);
    // Goes through the view rather than PositionStore, as a move by the user would; the Save below
    // has to pick up the new place from the window.
    view.Place(-150, 200, 119, 56);  // moved and resized at once
    const RECT r = window.Rect();
    EXPECT_EQ(r.left, -150);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 119);
    EXPECT_EQ(r.bottom - r.top, 56);
    position.Save();
  }
  EXPECT_EQ(store.ReadText("position", "Left"), "-150");

  // Starts at another place and at height 220, so -150, 200 and 56 can only come from what the
  // first window saved.
  TestWindow next(500, 400, 119, 220);
  WindowRect view(next.hwnd);
  PositionStore position(store, view, screens, WindowDesign{kWindowDesignLengths, 48});
  position.LoadAtFirstShowing();
  const RECT r = next.Rect();
  EXPECT_EQ(r.left, -150);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 119);
  EXPECT_EQ(r.bottom - r.top, 56);
}

// The monitors as the system reports them (under Wine on Xvfb: the one virtual screen), and a
// stored position off it brought back whole.
TEST_F(ProfileStoreTest, APositionOffTheScreenComesBackOntoIt) {
  MonitorAreas monitors;
  const std::vector<Screen> screens = monitors.Screens();
  ASSERT_FALSE(screens.empty());
  // The system's own answer for the primary monitor, got by a call independent of MonitorAreas;
  // the checks below expect that monitor first in the list.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(screens[0].bounds, (ScreenRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}));
  EXPECT_EQ(screens[0].work, (ScreenRect{work.left, work.top, work.right, work.bottom}));

  ProfileStore store(path_);
  // Only Left and Top are stored, so the window keeps its 119 by 220. On a work area of 1280 by
  // 800 at the origin, left goes from -150 to 0 and top from 100000 to 800 - 220 = 580.
  store.WriteInteger("position", "Left", -150);
  store.WriteInteger("position", "Top", 100000);
  TestWindow window(300, 200, 119, 220);
  WindowRect view(window.hwnd);
  PositionStore position(store, view, monitors, WindowDesign{kWindowDesignLengths, 48});
  position.LoadAtFirstShowing();
  const RECT r = window.Rect();
  // Moved just far enough to fit: it rests against the left and bottom edges of the work area, not
  // at a default place, and is not cut to size.
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.right - r.left, 119);
  EXPECT_EQ(r.bottom - r.top, 220);
}

}  // namespace
}  // namespace tamrik::win32

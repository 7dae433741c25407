#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tamrik {
namespace {

// The name of a folder's mark: in the session's namespace, with no further backslash (the
// system takes a backslash after the namespace as a path), and one name per folder.
TEST(SingleInstance, EachFolderHasANameOfItsOwn) {
  const std::string names[] = {
      InstanceObjectName(0x1234abcdU, 0x0001000000000005ULL),
      InstanceObjectName(0x1234abcdU, 0x0001000000000006ULL),
      InstanceObjectName(0x1234abceU, 0x0001000000000005ULL),
      InstanceObjectName("C:\\TOOLS\\UNO\\"),
      InstanceObjectName("C:\\TOOLS\\NANO\\"),
      InstanceObjectName("D:\\ПРОШИВКИ\\"),
      InstanceObjectName(""),
  };
  EXPECT_EQ(std::set<std::string>(std::begin(names), std::end(names)).size(), std::size(names));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(name.rfind(SingleInstance::kNamePrefix, 0), 0u);
    EXPECT_EQ(name.find('\\', SingleInstance::kNamePrefix.size()), std::string::npos);
    EXPECT_LT(name.size(), 64u);
  }
  EXPECT_EQ(InstanceObjectName("C:\\TOOLS\\UNO\\"), InstanceObjectName("C:\\TOOLS\\UNO\\")) << "the same every time";
}

// A folder's identity names its mark wherever the path comes from; where the system gives none
// that tells folders apart, the path does.
TEST(SingleInstance, AFolderWithoutAUsableIdentityIsNamedByItsPath) {
  const struct {
    const char* name;
    std::optional<FolderId> a, b;
    const char* path_a;
    const char* path_b;
    bool same;
  } cases[] = {
      {"one folder reached by two paths", FolderId{0x1234abcdU, 5}, FolderId{0x1234abcdU, 5}, "C:\\TOOLS\\UNO",
       "T:\\", true},
      {"two folders", FolderId{0x1234abcdU, 5}, FolderId{0x1234abcdU, 6}, "C:\\TOOLS\\UNO", "C:\\TOOLS\\NANO", false},
      {"a share that reports index 0 for every folder", FolderId{0x1234abcdU, 0}, FolderId{0x1234abcdU, 0},
       "\\\\SERVER\\TOOLS\\UNO", "\\\\SERVER\\TOOLS\\NANO", false},
      {"index 0, one folder", FolderId{0x1234abcdU, 0}, FolderId{0x1234abcdU, 0}, "\\\\SERVER\\TOOLS\\UNO",
       "\\\\SERVER\\TOOLS\\UNO", true},
      {"no identity at all", std::nullopt, std::nullopt, "C:\\TOOLS\\UNO", "C:\\TOOLS\\NANO", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InstanceObjectName(c.a, c.path_a) == InstanceObjectName(c.b, c.path_b), c.same);
  }
}

// A file the running copy did not take is said with its path, in the tool's language.
TEST(SingleInstance, AFileNotHandedOverIsSaidWithItsPath) {
  EXPECT_EQ(NotHandedOverText("C:\\fw\\blink.hex", Texts(Language::kEnglish)),
            "Tamrik Uploader is already running from this folder, but it did not accept the file:\nC:\\fw\\blink.hex\n"
            "Drop the file on its window.");
  EXPECT_EQ(NotHandedOverText("C:\\прошивки\\blink.hex", Texts(Language::kRussian)),
            "Tamrik Uploader уже запущен из этой папки, но не принял файл:\nC:\\прошивки\\blink.hex\nУкажите файл в "
            "его окне.");
}

}  // namespace
}  // namespace tamrik

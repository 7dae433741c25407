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

}  // namespace
}  // namespace tamrik

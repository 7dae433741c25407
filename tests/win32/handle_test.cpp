// The handle owners: each kind knows its own "none", so a failed open is an empty owner as it
// comes, and what an owner holds is released once, by whichever owner holds it last.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {
namespace {

TEST(UniqueHandle, AFailedOpenIsAnEmptyOwnerOfEveryKind) {
  const std::wstring missing = testing::TempFolder() + L"tamrik_no_such_folder\\no_such_file";
  const UniqueFile file(::CreateFileW(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(file) << "CreateFileW's failure";
  const UniqueKernelHandle event(::OpenEventW(SYNCHRONIZE, FALSE, L"tamrik_no_such_event"));
  EXPECT_FALSE(event) << "a kernel object's failure";
  EXPECT_FALSE(UniqueFile()) << "an owner made empty";
}

TEST(UniqueHandle, WhatIsHeldIsReleasedOnceByItsLastOwner) {
  const std::wstring path = testing::TempFolder() + L"tamrik_handle_test.tmp";
  // Deleted when its handle closes: the file's presence tells whether the handle is open.
  UniqueFile first(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_TRUE(first);
  const auto open = [&] { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };

  UniqueFile second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  UniqueFile third;
  third = std::move(second);
  EXPECT_TRUE(open()) << "a move releases nothing";
  third = UniqueFile();
  EXPECT_FALSE(open()) << "released by the last owner";
}

// A device information set's release function is found at run time; the owner carries it.
std::vector<void*> destroyed;
BOOL WINAPI RecordDestroy(void* set) {
  destroyed.push_back(set);
  return TRUE;
}

TEST(UniqueHandle, ADeviceInformationSetIsReleasedThroughTheFunctionItCameWith) {
  destroyed.clear();
  int a = 0;
  {
    UniqueDeviceInfoSet none(INVALID_HANDLE_VALUE, {RecordDestroy});
    EXPECT_FALSE(none);
    UniqueDeviceInfoSet held(&a, {RecordDestroy});
    EXPECT_TRUE(held);
    UniqueDeviceInfoSet moved(std::move(held));
    EXPECT_TRUE(destroyed.empty());
  }
  EXPECT_EQ(destroyed, std::vector<void*>{&a}) << "once, and never for none";
}

}  // namespace
}  // namespace tamrik::win32

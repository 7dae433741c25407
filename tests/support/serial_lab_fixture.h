// The fixture of the tests on serial ports made by the lab (serial_lab.h): skipped where the
// lab cannot make ports (not under Wine), failed where the machine has one of the test's
// port numbers itself.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/serial_lab.h"

namespace tamrik::testing {

class SerialLabTest : public ::testing::Test {
 protected:
  // Call from SetUp with the numbers the test makes ports on.
  void UseFreePorts(std::initializer_list<int> numbers) {
    if (!lab_.ok()) GTEST_SKIP() << "serial devices are made under Wine only";
    for (int n : numbers) ASSERT_FALSE(lab_.IsOwnPort(n)) << "COM" << n << " is taken on this machine";
  }

  SerialLab lab_;
};

}  // namespace tamrik::testing

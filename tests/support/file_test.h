// The fixture of the tests over files: each test has a temporary folder of
// its own (dir_), and fails when it leaves a file open: the descriptors (on
// Windows the handles) the process holds are counted before and after. A
// sync observer a test set is taken away again.
#pragma once

#include <gtest/gtest.h>

#include "platform/files.h"
#include "system_test_support.h"
#include "test_support.h"

namespace testing_support {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { filesBefore_ = OpenFileCount(); }
  void TearDown() override {
    platform::SetSyncObserver({});
    EXPECT_EQ(OpenFileCount(), filesBefore_) << "a file was left open";
  }

  TempDir dir_;

 private:
  int filesBefore_ = 0;
};

}  // namespace testing_support

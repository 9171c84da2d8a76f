#pragma once
// A test on a sway desk of its own: skipped where the desk cannot run, and
// the desk's folder kept (and named) when the test failed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SwayDesk.h"

namespace e2e {

class SwayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = SwayDesk::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
  }

  void TearDown() override {
    if (desk_ && HasFailure()) {
      desk_->Keep();
      std::printf("[sway] desk kept in %s\n", desk_->Folder().c_str());
    }
    desk_.reset();
  }

  SwayDesk& Open(const std::vector<SwayOutput>& outputs) {
    desk_.reset();
    desk_ = std::make_unique<SwayDesk>(outputs, "/tmp");
    return *desk_;
  }

  std::unique_ptr<SwayDesk> desk_;
};

// One output, two side by side of different sizes, and four.
inline const std::vector<SwayOutput> kOneOutput = {{1280, 720, 0, 0}};
inline const std::vector<SwayOutput> kTwoOutputs = {{1280, 720, 0, 0}, {1024, 768, 1280, 0}};
inline const std::vector<SwayOutput> kFourOutputs = {
    {1280, 720, 0, 0}, {1024, 768, 1280, 0}, {800, 600, 2304, 0}, {800, 600, 3104, 0}};

}  // namespace e2e

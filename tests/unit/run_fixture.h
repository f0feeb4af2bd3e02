// What the tests of whole runs on the fake platform share: a run with its
// banner checked, the files it removed, and stamps counted back from the
// fake's today, 22 December 2026.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"

namespace runs {

inline const std::string kBanner = texts::Banner("[TEST]", "\r\n");

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }

  // Runs the program; gives what followed the banner.
  std::string Run(std::vector<std::string> args) {
    fake::Fake().args = std::move(args);
    exitCode = fake::RunToExit(RunProgram);
    std::string text = fake::Text();
    EXPECT_EQ(text.substr(0, kBanner.size()), kBanner);
    return text.size() >= kBanner.size() ? text.substr(kBanner.size()) : text;
  }

  std::vector<std::string> Removed() const {
    std::vector<std::string> removed;
    for (const std::string& event : fake::Fake().events) {
      if (event.rfind("remove ", 0) == 0) removed.push_back(event.substr(7));
    }
    return removed;
  }

  int exitCode = -2;
};

inline std::uint32_t DaysAgo(int days) {
  struct {
    int days, year, month, day;
  } table[] = {{0, 2026, 12, 22},   {1, 2026, 12, 21},  {6, 2026, 12, 16},  {7, 2026, 12, 15},
               {29, 2026, 11, 23},  {30, 2026, 11, 22}, {31, 2026, 11, 21}, {40, 2026, 11, 12}, {365, 2025, 12, 22},
               {-1, 2026, 12, 23},  {-2, 2026, 12, 24}, {-3, 2026, 12, 25}};
  for (auto& row : table) {
    if (row.days == days) return fake::Stamp(row.year, row.month, row.day);
  }
  ADD_FAILURE() << "no date for " << days;
  return 0;
}

}  // namespace runs

// The fixture of every end-to-end suite: each test runs once for each built
// program (the suites instantiate it with AGECUT_PROGRAM_SUITE), in a fresh
// temporary directory, in the tests' time zone.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_support.h"
#include "tests/support/programs.h"
#include "tests/support/texts.h"

namespace e2e {

class ProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  static void SetUpTestSuite() { UseTestTimeZone(); }

  bool IsDos() const { return std::string(GetParam().name) == "dos"; }

  // Options for a run in where, off a terminal.
  Options In(const TempDir& where) const {
    Options options;
    options.directory = where.path();
    options.deadlineSeconds = 60;
    return options;
  }

  Result Run(const std::vector<std::string>& args, const Options& options) const {
    return e2e::Run(GetParam().path, args, options);
  }
  // A run in dir with input on standard input.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") const {
    Options options = In(dir);
    options.input = input;
    return Run(args, options);
  }

  std::string Banner() const { return texts::Banner(GetParam().tag, "\n"); }

  // What followed the banner; the banner itself is checked on the way.
  std::string AfterBanner(const Result& result) const {
    std::string banner = Banner();
    EXPECT_EQ(result.output.substr(0, banner.size()), banner);
    return result.output.size() >= banner.size() ? result.output.substr(banner.size()) : result.output;
  }

  TempDir dir;
};

inline std::string ProgramName(const ::testing::TestParamInfo<Program>& which) { return which.param.name; }

}  // namespace e2e

#define AGECUT_PROGRAM_SUITE(Suite) \
  INSTANTIATE_TEST_SUITE_P(Programs, Suite, ::testing::ValuesIn(e2e::kPrograms), e2e::ProgramName)

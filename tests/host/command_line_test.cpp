// The OS/2 persona splits an OS/2 command line into parameters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/personas/os2.h"
#include "platform/platform.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

std::vector<std::string> Split(const char* line) {
  TakeCommandLine(line);
  std::vector<std::string> parameters;
  for (int i = 1; i <= ArgCount(); ++i) parameters.push_back(Bytes(ArgText(i)));
  return parameters;
}

struct LineCase {
  const char* line;
  std::vector<std::string> parameters;
};

TEST(Os2CommandLine, SplitsAsOs2ProgramsDo) {
  const LineCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"/D:5 /p", {"/D:5", "/p"}},
      {"/D:5\t/p\x01x", {"/D:5", "/p", "x"}},          // every character up to 20h separates
      {"\"x y\" z", {"x y", "z"}},                     // a quoted stretch stays one parameter
      {"a\"b c\"d", {"ab cd"}},                        // quotes within a parameter go
      {"\"\" /v \"\"", {"/v"}},                         // an empty pair gives no parameter
      {"\"\"\"\"x", {"x"}},                               // ...nor do pairs before text
      {"\"/d:5", {"/d:5"}},                            // an open quote runs to the end
      {"\"\t\"", {"\t"}},                              // a quoted tab is kept
      {"\xE9t\xE9 *.txt", {"\xE9t\xE9", "*.txt"}},     // bytes above 7Fh are characters
  };
  for (const LineCase& c : cases) EXPECT_EQ(Split(c.line), c.parameters) << "line: " << c.line;
}

TEST(Os2CommandLine, RefusesWhatItWouldHaveToCut) {
  std::string longParameter = "\"" + std::string(256, 'a') + "\"";
  EXPECT_EXIT(TakeCommandLine(longParameter.c_str()), testing::ExitedWithCode(64), "longer than the 255");
  std::string longLine(kCommandLineCapacity + 1, ' ');
  EXPECT_EXIT(TakeCommandLine(longLine.c_str()), testing::ExitedWithCode(64), "command line is longer");
  std::string fullLine = std::string(kCommandLineCapacity - 3, ' ') + "/v";
  EXPECT_EQ(Split(fullLine.c_str()), std::vector<std::string>{"/v"});
  // As many parameters as a full line can hold: single characters, each
  // with its separator; a line full of empty pairs gives none.
  std::string letters;
  while (letters.size() + 2 <= static_cast<std::size_t>(kCommandLineCapacity)) letters += "a ";
  EXPECT_EQ(Split(letters.c_str()).size(), static_cast<std::size_t>(kCommandLineParameterCapacity));
  std::string pairs;
  while (pairs.size() + 3 <= static_cast<std::size_t>(kCommandLineCapacity)) pairs += "\"\" ";
  EXPECT_EQ(Split(pairs.c_str()), std::vector<std::string>{});
}

}  // namespace

// The whole run over the fake platform with parameters from the input (one
// per line): every run ends with exit code 0 after the banner, nothing is
// searched unless an age was given, and a young file is never deleted.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"

void fake::Misuse(const char*) { std::abort(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fake::Reset();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size() && fake::Fake().args.size() < 16) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    fake::Fake().args.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  fake::Fake().entries = {{"old", kAttrArchive, fake::Stamp(2000, 1, 1)},
                          {"young", kAttrArchive, fake::Stamp(2026, 12, 22)},
                          {"future", kAttrArchive, fake::Stamp(2100, 1, 1)}};
  fake::Fake().keys.assign(64, 'n');
  int code = fake::RunToExit(RunProgram);
  if (code != 0) std::abort();
  std::string text = fake::Text();
  if (text.rfind("\r\nagecut v0.2 :: delete files older than xxx - [TEST]\r\n", 0) != 0) std::abort();
  bool searched = !fake::Fake().events.empty();
  if (searched && DaysOld == 0) std::abort();
  for (const std::string& event : fake::Fake().events) {
    if (event == "remove future") std::abort();
    if (event == "remove young" && DaysOld > 0) std::abort();
  }
  return 0;
}

// Names through the host console, off a terminal: whatever the bytes, the
// output holds no control character but the line end, no DEL, nothing that
// is not well-formed UTF-8 and none of the characters the console draws as
// "?" (C1 and bidirectional controls, U+2028, U+2029, the invisible ones).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "console/console.h"
#include "platform/platform.h"
#include "tests/support/output_checks.h"

namespace {

int Output = -1;

std::string TakeOutput() {
  std::string out;
  off_t end = lseek(Output, 0, SEEK_CUR);
  out.resize(static_cast<size_t>(end));
  if (pread(Output, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) std::abort();
  if (ftruncate(Output, 0) != 0 || lseek(Output, 0, SEEK_SET) != 0) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Output = memfd_create("agecut-fuzz-output", 0);
  if (Output < 0 || dup2(Output, STDOUT_FILENO) < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  ShortString name = ShortString::FromBytes(text.data(), static_cast<int>(text.size()));
  WriteName(name);
  ConsoleNewLine();
  // Raw bytes straight to the console too: only bell, backspace, CR and LF
  // act, and off a terminal only the line feed is left of them.
  for (char c : text) ConsoleWrite(c);
  ConsoleNewLine();
  if (checks::FirstSteeringByte(TakeOutput(), false) != std::string::npos) std::abort();
  return 0;
}

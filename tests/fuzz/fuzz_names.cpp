// Names through the host console, off a terminal: whatever the bytes, the
// output holds no control character but the line end, no DEL and no C1
// control (U+0080-U+009F, or a byte 80h-9Fh outside well-formed UTF-8).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "console/console.h"
#include "platform/platform.h"

namespace {

int Output = -1;

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t SequenceLength(const std::string& text, size_t i) {
  auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  unsigned lead = byte(i);
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0) return 0;
  unsigned second = byte(i + 1);
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void Check(const std::string& out) {
  for (size_t i = 0; i < out.size();) {
    auto c = static_cast<unsigned char>(out[i]);
    if ((c < 32 && c != '\n') || c == 127) std::abort();
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = SequenceLength(out, i);
    if (length == 0) {
      if (c <= 0x9F) std::abort();  // a lone C1 byte
      ++i;
      continue;
    }
    if (c == 0xC2 && static_cast<unsigned char>(out[i + 1]) <= 0x9F) std::abort();  // U+0080-U+009F
    i += length;
  }
}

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
  Check(TakeOutput());
  return 0;
}

// The console as plain bytes on standard output, no colour; the keyboard
// answers every question with N, the answer that deletes nothing.
#include <cstdio>

#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "platform/shared/console_ops.h"

namespace {

std::uint8_t Attribute = 0x07;
int Column = 1;
constexpr int kWidth = 80;

}  // namespace

void ConsoleWrite(char c) {
  if (std::fputc(c, stdout) == EOF) ExitProgram(kExitOutputFailed);
  switch (c) {
    case '\r': Column = 1; break;
    case '\n': std::fflush(stdout); break;
    case '\b': if (Column > 1) --Column; break;
    case '\a': break;
    default:
      if (++Column > kWidth) Column = 1;
  }
}

void ConsoleWriteText(const char* text, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
}

std::uint8_t& ConsoleAttribute() { return Attribute; }
std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(Column); }

char WaitKey() { return 'N'; }

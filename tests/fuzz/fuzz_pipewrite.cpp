// The colour-code writer over a console that checks what reaches it: the
// three positions of a code are never shown, nothing is written that the
// text does not hold, and each character is shown once, in order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "platform/shared/attribute.h"
#include "platform/platform.h"

namespace {

std::string Shown;
std::uint8_t Attribute = 0x07;

// The characters a text shows: everything but each "|" and the two
// positions after it.
std::string Visible(const std::string& text) {
  std::string visible;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '|') {
      i += 3;
    } else {
      visible += text[i++];
    }
  }
  return visible;
}

}  // namespace

void ConsoleWrite(char c) { Shown += c; }
void ConsoleWriteText(const char* text, int count) { Shown.append(text, static_cast<size_t>(count)); }
void ConsoleNewLine() {
  ConsoleWrite('\r');
  ConsoleWrite('\n');
}
void SetForeground(std::uint8_t colour) {
  if (colour < 1 || colour > 15) std::abort();  // codes select 1 to 15 only
  Attribute = WithForeground(Attribute, colour);
}
void SetBackground(std::uint8_t colour) {
  if (colour > 7) std::abort();
  Attribute = WithBackground(Attribute, colour);
}
std::uint8_t CursorColumn() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  ShortString shortText = ShortString::FromBytes(text.data(), static_cast<int>(text.size()));

  Shown.clear();
  PipeWrite(shortText);
  if (Shown != Visible(text)) std::abort();

  // The line end is part of the same scan, cut at 255 characters.
  Shown.clear();
  PipeWriteLn(shortText);
  std::string withLineEnd = (text + "\r\n").substr(0, 255);
  if (Shown != Visible(withLineEnd)) std::abort();

  // A name is shown whole, every control character as "?".
  Shown.clear();
  WriteName(shortText);
  if (Shown.size() != text.size()) std::abort();
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    char expected = c < 32 || c == 127 ? '?' : text[i];
    if (Shown[i] != expected) std::abort();
  }
  return 0;
}

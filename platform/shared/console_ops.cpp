// ConsoleNewLine, SetForeground and SetBackground for every system: the
// line end is two console writes, the colours are arithmetic on the text
// attribute (attribute.h) the system keeps.
#include "platform/shared/console_ops.h"

#include "platform/platform.h"
#include "platform/shared/attribute.h"

void ConsoleNewLine() {
  ConsoleWrite('\r');
  ConsoleWrite('\n');
}

void SetForeground(std::uint8_t colour) {
  std::uint8_t& attribute = ConsoleAttribute();
  attribute = WithForeground(attribute, colour);
}

void SetBackground(std::uint8_t colour) {
  std::uint8_t& attribute = ConsoleAttribute();
  attribute = WithBackground(attribute, colour);
}

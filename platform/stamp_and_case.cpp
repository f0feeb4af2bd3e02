// The platform operations that involve no system at all; shared by the host
// implementations and the fake platform of the tests.
#include "platform/platform.h"
#include "platform/shared/ascii.h"

char UpperChar(char c) { return AsciiUpper(c); }

UnpackedStamp UnpackStamp(std::uint32_t stamp) {
  UnpackedStamp result{};
  result.year = static_cast<std::uint16_t>(1980 + ((stamp >> 25) & 0x7F));
  result.month = static_cast<std::uint8_t>((stamp >> 21) & 0x0F);
  result.day = static_cast<std::uint8_t>((stamp >> 16) & 0x1F);
  result.hour = static_cast<std::uint8_t>((stamp >> 11) & 0x1F);
  result.minute = static_cast<std::uint8_t>((stamp >> 5) & 0x3F);
  result.second = static_cast<std::uint8_t>(2 * (stamp & 0x1F));
  return result;
}

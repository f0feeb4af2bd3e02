// StrToNum against a reference built from the C library's own conversions.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/systems/fake/fake_platform.h"

// Gives each input of up to 255 bytes to StrToNum and to Reference, and aborts when the results
// differ; Reference checks the syntax itself, so the C library converts only digits already
// accepted.
void fake::Misuse(const char*) { std::abort(); }

namespace {

std::int32_t Reference(const std::string& text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  bool hexadecimal = at < text.size() && text[at] == '$';
  if (hexadecimal) ++at;
  std::string digits = text.substr(at);
  if (digits.empty()) return 0;
  for (char c : digits) {
    // strchr also matches the list's terminating zero, so a zero byte needs its own test.
    bool ok = hexadecimal ? std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != '\0' : c >= '0' && c <= '9';
    if (!ok) return 0;
  }
  if (hexadecimal) {
    size_t first = digits.find_first_not_of('0');
    // Leading zeros don't count towards the eight digits: $000000001 is 1, $100000000 gives 0.
    if (first != std::string::npos && digits.size() - first > 8) return 0;
    auto pattern = static_cast<std::uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
    // Negation wraps modulo 2^32: $FFFFFFFF gives -1 and -$FFFFFFFF gives 1.
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  errno = 0;
  long long value = std::strtoll((negative ? "-" + digits : digits).c_str(), nullptr, 10);
  // ERANGE catches digits too many even for long long; the bounds admit -2147483648 but turn
  // 2147483648 into 0.
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > 255) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  ShortString shortText = ShortString::FromBytes(text.data(), static_cast<int>(size));
  if (StrToNum(shortText) != Reference(text)) std::abort();
  return 0;
}

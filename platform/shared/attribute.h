// Text attribute arithmetic shared by every console implementation.
#pragma once

#include <cstdint>

// The colour byte: bits 0-3 foreground, 4-6 background, 7 blink.
inline std::uint8_t WithForeground(std::uint8_t attribute, std::uint8_t colour) {
  std::uint8_t kept = attribute & 0x70;
  return static_cast<std::uint8_t>(colour <= 15 ? kept | colour : kept | (colour & 0x0F) | 0x80);
}

inline std::uint8_t WithBackground(std::uint8_t attribute, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attribute & 0x8F) | ((colour & 7) << 4));
}

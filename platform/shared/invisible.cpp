// The characters a UTF-8 console draws as the stand-in: a fixed table of
// ranges, searched by halves.
#include "platform/shared/invisible.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// In ascending order, no two overlapping. General category Cf and the
// default-ignorable code points of Unicode 15, the C1 controls and U+2028,
// U+2029. Reserved code points inside these ranges are drawn as "?" too:
// Unicode keeps them for characters of the same kind.
constexpr Range kInvisible[] = {
    {0x0080, 0x009F},    // C1 controls
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x0600, 0x0605},    // Arabic number signs (prepended marks)
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors, vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; LRM, RLM
    {0x2028, 0x202E},    // line and paragraph separators; embeddings, overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, isolates, deprecated formats
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors 1-16
    {0xFEFF, 0xFEFF},    // zero-width no-break space (byte order mark)
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // reserved; interlinear annotation
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol beam and phrase controls
    {0xE0000, 0xE0FFF},  // tags, variation selectors 17-256, reserved
};

}  // namespace

bool InvisibleOrSteering(char32_t character) {
  int low = 0;
  int high = static_cast<int>(sizeof kInvisible / sizeof kInvisible[0]) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    if (character < kInvisible[middle].first) {
      high = middle - 1;
    } else if (character > kInvisible[middle].last) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

// Which characters of well-formed UTF-8 every UTF-8 console draws as the
// stand-in, so that two different names never look alike on the screen nor
// in a log, and no name can steer what shows it.
#pragma once

// Whether the character (a code point of U+0080 or above, from a
// well-formed UTF-8 sequence) is drawn as "?": a C1 control; a format
// character (general category Cf: the bidirectional controls, zero-width
// space and joiners, the soft hyphen, the byte order mark, the tags and the
// like); the line and paragraph separators U+2028 and U+2029; and every
// other character that shows as nothing (Unicode's default-ignorable code
// points: variation selectors, the Hangul fillers, the combining grapheme
// joiner, the reserved ranges kept for such characters).
bool InvisibleOrSteering(char32_t character);

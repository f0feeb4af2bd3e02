// UTF-8 into screen cells: a check of each byte against the sequence held
// (no overlong form, no surrogate, nothing past U+10FFFF), then the table of
// the characters drawn as the stand-in.
#include "platform/shared/utf8_cells.h"

#include "platform/shared/invisible.h"
#include "platform/shared/stand_in.h"

namespace {

void DrawStandIn(std::uint8_t attribute, const Utf8Drawing& drawing) {
  const auto standIn = static_cast<unsigned char>(kStandIn);
  drawing.cell(&standIn, 1, attribute);
}

// Whether byte may follow the held bytes in a well-formed sequence.
bool Continues(const Utf8Reader& reader, unsigned char byte) {
  if (byte < 0x80 || byte > 0xBF) return false;
  if (reader.length != 1) return true;
  switch (reader.held[0]) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
  }
}

// The character of the held, complete sequence.
char32_t HeldCharacter(const Utf8Reader& reader) {
  const int length = reader.length;
  char32_t character = reader.held[0] & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (int i = 1; i < length; ++i) character = (character << 6) | (reader.held[i] & 0x3F);
  return character;
}

}  // namespace

void Utf8Read(Utf8Reader& reader, unsigned char byte, std::uint8_t attribute, const Utf8Drawing& drawing) {
  if (reader.length > 0) {
    if (Continues(reader, byte)) {
      reader.held[reader.length++] = byte;
      if (reader.length == reader.need) {
        if (InvisibleOrSteering(HeldCharacter(reader))) {
          DrawStandIn(reader.attribute, drawing);
        } else {
          drawing.cell(reader.held, reader.length, reader.attribute);
        }
        Utf8Forget(reader);
      }
      return;
    }
    Utf8Release(reader, drawing);
  }
  if (IsControlByte(byte)) {
    drawing.control(byte);
  } else if (byte < 0x80) {
    drawing.cell(&byte, 1, attribute);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    reader.held[0] = byte;
    reader.length = 1;
    reader.need = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    reader.attribute = attribute;
  } else {
    // A continuation byte with no start, or a byte that starts no
    // well-formed sequence (C0h, C1h: overlong; F5h-FFh: past U+10FFFF).
    DrawStandIn(attribute, drawing);
  }
}

void Utf8Release(Utf8Reader& reader, const Utf8Drawing& drawing) {
  if (reader.length > 0) DrawStandIn(reader.attribute, drawing);
  Utf8Forget(reader);
}

void Utf8Forget(Utf8Reader& reader) {
  reader.length = 0;
  reader.need = 0;
}

// UTF-8 read byte by byte into screen cells, for the consoles that show
// UTF-8 (the host's, the Windows console): what is not well-formed UTF-8,
// and the well-formed characters that steer or show as nothing
// (invisible.h), become the stand-in, so that no text can steer whatever
// shows it and two different names never look alike. The reader holds no
// more than one sequence whose end has not yet been seen; it makes no
// system call and draws nothing itself: the console hands it the calls
// that draw.
#pragma once

#include <cstdint>

// What a console draws for the reader.
struct Utf8Drawing {
  // One screen cell: a character of one to four bytes (the stand-in is
  // handed over as its one byte), in attribute.
  void (*cell)(const unsigned char* bytes, int count, std::uint8_t attribute);
  // A control character (00h-1Fh, 7Fh): the console acts on it or draws
  // the stand-in.
  void (*control)(unsigned char byte);
};

// The reader's state: a UTF-8 sequence whose end has not yet been seen, and
// the attribute in force at its first byte, which it is drawn in.
struct Utf8Reader {
  unsigned char held[4];
  int length;
  int need;
  std::uint8_t attribute;
};

// Takes one byte of text, written in attribute, and draws what it completes:
// a held sequence that it cannot continue is first drawn as one stand-in.
void Utf8Read(Utf8Reader& reader, unsigned char byte, std::uint8_t attribute, const Utf8Drawing& drawing);
// Whether a sequence is held (its end not yet seen).
inline bool Utf8Holding(const Utf8Reader& reader) { return reader.length > 0; }
// The held sequence is cut short: one stand-in is drawn for it, as for any
// other byte that is not well-formed UTF-8.
void Utf8Release(Utf8Reader& reader, const Utf8Drawing& drawing);
// The held sequence is forgotten, drawing nothing.
void Utf8Forget(Utf8Reader& reader);

// Console text: the colour-code writer, the banner rule and the text
// conversions the other subsystems use.
//
// The program's own messages carry their colours inline: "|" and the two
// positions after it form a colour code; the pair is read by StrToNum and
// 1-15 set the foreground, 16-23 the background 0-7, anything else changes
// nothing. The three positions are never shown. The text between two codes
// goes to the console as one run (ConsoleWriteText, which has the effect of
// each character written by itself), a control character by itself, so a
// colour change falls exactly between the characters around its code.
// Nothing here keeps state: the colours in force are the console's.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// Writes text, acting on its colour codes; no line end is added.
void PipeWrite(const ShortString& text);
// PipeWrite of text + carriage return + line feed, formed as one short
// string: of a text of 254 characters only the carriage return fits, of 255
// none, and a line end that falls inside a colour code is swallowed by it.
void PipeWriteLn(const ShortString& text);
// The same for a literal, as the short string made of it (its first 255
// characters), without making one.
void PipeWrite(const char* text);
void PipeWriteLn(const char* text);
// Writes outside text (a file name, a typed key) exactly as it is: a "|" is
// shown, never read as a colour code, and no character has a control effect;
// characters below 32 and 127 are drawn as "?".
void WriteName(const ShortString& text);
// Sets the foreground to colour, then repeats c from the cursor's column up
// to lastColumn; a line end follows the character written at column 80.
void DrawRule(char c, std::uint8_t lastColumn, std::uint8_t colour);

// A to Z become a to z; nothing else changes.
ShortString LowerStr(const ShortString& text);
// Plain decimal, "-" in front of a negative value.
ShortString NumToStr(std::int32_t value);
// Plain decimal with "," between groups of three digits: "1,234".
ShortString GroupedNumber(std::uint64_t value);
// Decimal (or "$" hexadecimal) text to a signed 32-bit value: leading blanks
// skipped, one optional sign, digits to the very end. 0 for anything that is
// not a number, a decimal value out of range included.
std::int32_t StrToNum(const ShortString& text);

// File helpers: the current directory of a drive, and the deletion of one
// file. No state of their own.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// The current directory of drive (0 the current one), with a trailing
// backslash or without one; a drive's root keeps its backslash either way.
// The sweep asks with the backslash only; the form without it, and with it
// StripBackslash, stay as part of the file helpers' contract, for a caller
// that joins a name with its own separator.
ShortString CurrentDir(std::uint8_t drive, bool withBackslash);
// The text with a trailing backslash: unchanged when it has one, or when a
// text of 255 characters has no room for it.
ShortString AddBackslash(const ShortString& text);
// The text without one trailing backslash, unless it is a drive's root
// ("D:\", or ":\" alone).
ShortString StripBackslash(const ShortString& text);
// Deletes one file by name (a bare name refers to the current directory).
// True when it was deleted; false, with nothing changed, when refused.
bool EraseFile(const ShortString& name);
// The same with the platform's answer: 0 when deleted, else the error
// number that says why not.
int EraseFileStatus(const ShortString& name);
// What EraseFileStatus would give now, deleting nothing: 0, or the error
// number that says why the deletion would be refused.
int CheckEraseFile(const ShortString& name);

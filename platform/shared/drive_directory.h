// The current directory of a drive as the real systems hand it over.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// "D:\" for drive (1 for A) followed by path, the directory below the root
// as DOS and OS/2 give it: no drive, no leading backslash, ending at a NUL
// or after capacity bytes. Empty where the name and a search pattern behind
// it ("\*.*") would not fit a text: cut, it would name another directory.
ShortString FullDirectoryName(std::uint8_t drive, const char* path, int capacity);

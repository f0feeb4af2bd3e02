// The decisions the Windows system takes on what a look at a file showed,
// apart from the calls that look: they need no Windows header, so the
// unit tests check them on any machine.
#pragma once

#include <cstdint>

// The file attribute bits these decisions read.
inline constexpr std::uint32_t kWinReadOnly = 0x1;
inline constexpr std::uint32_t kWinDirectory = 0x10;
inline constexpr std::uint32_t kWinDevice = 0x40;
inline constexpr std::uint32_t kWinReparsePoint = 0x400;

// What a look at an open file showed, as the deletion compares it.
struct FileFacts {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::int64_t lastWrite = 0;  // 100 ns since 1601, UTC
};

// Whether an opened entry may be judged at all: 0, or kErrorAccessDenied
// for a reparse point (a symbolic link or a junction: neither it nor what
// it points to is ever deleted), a directory, a device, and a read-only
// file.
int JudgeOpened(std::uint32_t attributes);

// Whether the file is still as it was judged: its kind, size and last write.
bool SameFacts(const FileFacts& judged, const FileFacts& now);

// A Win32 error code in the DOS numbering of platform.h: the codes Windows
// kept from DOS stand for themselves; a failing medium is a read fault; the
// rest a general failure.
int DosStatusOfWin32Error(std::uint32_t error);

// A local date and time as a FAT date stamp: before 1980 its first moment,
// after 2107 the last one a stamp holds.
std::uint32_t PackStampFields(int year, int month, int day, int hour, int minute, int second);

// The OS/2 services the program calls, and the way to the 16-bit ones.
//
// DOSCALLS entries are 32-bit (_System: arguments pushed right to left and
// removed by the caller, the result in EAX, EBX ESI EDI EBP kept), which is
// GCC's cdecl. Each is named MODULE.ordinal, the import the converter
// writes; an ordinal is the entry's number in its module, so a wrong one
// is a call of another service.
//
// VIOCALLS and KBDCALLS entries are 16-bit; they are reached through
// Call16 (thunk.S) with 16:16 pointers into the data16 object (Far16).
#pragma once

#include <cstdint>

using ULONG = std::uint32_t;
using APIRET = std::uint32_t;

struct [[gnu::packed]] FileStatus3 {
  std::uint16_t creationDate, creationTime;
  std::uint16_t accessDate, accessTime;
  std::uint16_t writeDate, writeTime;
  ULONG size, allocated, attribute;
};
static_assert(sizeof(FileStatus3) == 24);

struct [[gnu::packed]] FileFindBuffer3 {
  ULONG nextEntryOffset;
  std::uint16_t creationDate, creationTime;
  std::uint16_t accessDate, accessTime;
  std::uint16_t writeDate, writeTime;
  ULONG size, allocated, attribute;
  std::uint8_t nameLength;
  char name[256];
};
static_assert(sizeof(FileFindBuffer3) == 29 + 256);

struct [[gnu::packed]] DateTime {
  std::uint8_t hours, minutes, seconds, hundredths, day, month;
  std::uint16_t year;
  std::int16_t timezone;
  std::uint8_t weekday;
};
static_assert(sizeof(DateTime) == 11);

struct ProcessInfoBlock {
  ULONG pid, parent, module;
  const char* commandLine;  // the program's name, a NUL, the arguments, a NUL
  const char* environment;
  ULONG status, type;
};
struct ThreadInfoBlock;

// The exception handling: a registration record on the stack, the report
// the system hands the handler.
struct ExceptionReport {
  ULONG number;
  ULONG handlerFlags;
  ExceptionReport* nested;
  void* address;
  ULONG parameterCount;
  ULONG information[4];
};
struct ExceptionRegistration;
using ExceptionHandler = ULONG (*)(ExceptionReport*, ExceptionRegistration*, void* context, void*);
struct ExceptionRegistration {
  ExceptionRegistration* previous;
  ExceptionHandler handler;
};
inline constexpr ULONG kXcptSignal = 0xC0010003;
inline constexpr ULONG kXcptSignalIntr = 1;
inline constexpr ULONG kXcptSignalBreak = 4;
inline constexpr ULONG kXcptContinueSearch = 0;
inline constexpr ULONG kXcptContinueExecution = 0xFFFFFFFF;

inline constexpr ULONG kHdirCreate = 0xFFFFFFFF;
inline constexpr ULONG kFilStandard = 1;
inline constexpr ULONG kExitProcess = 1;
inline constexpr ULONG kSigFocusOn = 1;

extern "C" {
APIRET DosQueryHType(ULONG file, ULONG* type, ULONG* flags) asm("DOSCALLS.224");
APIRET DosGetDateTime(DateTime* now) asm("DOSCALLS.230");
[[noreturn]] void DosExit(ULONG action, ULONG result) asm("DOSCALLS.234");
APIRET DosClose(ULONG file) asm("DOSCALLS.257");
APIRET DosDelete(const char* name) asm("DOSCALLS.259");
APIRET DosFindClose(ULONG directory) asm("DOSCALLS.263");
APIRET DosFindFirst(const char* pattern, ULONG* directory, ULONG attributes, void* buffer, ULONG size,
                    ULONG* count, ULONG level) asm("DOSCALLS.264");
APIRET DosFindNext(ULONG directory, void* buffer, ULONG size, ULONG* count) asm("DOSCALLS.265");
APIRET DosOpen(const char* name, ULONG* file, ULONG* action, ULONG size, ULONG attribute, ULONG openFlags,
               ULONG openMode, void* extendedAttributes) asm("DOSCALLS.273");
APIRET DosQueryCurrentDir(ULONG disk, char* path, ULONG* length) asm("DOSCALLS.274");
APIRET DosQueryCurrentDisk(ULONG* disk, ULONG* logical) asm("DOSCALLS.275");
APIRET DosQueryFileInfo(ULONG file, ULONG level, void* buffer, ULONG size) asm("DOSCALLS.279");
APIRET DosWrite(ULONG file, const void* buffer, ULONG count, ULONG* written) asm("DOSCALLS.282");
APIRET DosGetInfoBlocks(ThreadInfoBlock** thread, ProcessInfoBlock** process) asm("DOSCALLS.312");
APIRET DosSetExceptionHandler(ExceptionRegistration* record) asm("DOSCALLS.354");
APIRET DosUnsetExceptionHandler(ExceptionRegistration* record) asm("DOSCALLS.355");
APIRET DosSetSignalExceptionFocus(ULONG flag, ULONG* times) asm("DOSCALLS.378");
APIRET DosAcknowledgeSignalException(ULONG signal) asm("DOSCALLS.418");

// The 16:16 addresses of the 16-bit entries, filled in by the loader
// (screen.cpp, keyboard.cpp define them in .far16).
extern const ULONG VioScrollUpEntry, VioGetCurPosEntry, VioSetCurPosEntry, VioGetModeEntry,
    VioWrtCharStrAttEntry, KbdCharInEntry;

// thunk.S: calls a 16-bit entry with count argument words, words[0] the
// one a 16-bit caller pushes first; gives AX.
ULONG Call16(ULONG entry, const std::uint16_t* words, ULONG count);
// The 16:16 alias of the start of the data16 object (a .far16 slot).
extern const ULONG Data16Far;
extern char __data16_start[];
}

// The 16:16 pointer to something in the data16 object, as two words in the
// order a 16-bit caller pushes them: selector, then offset.
struct Far16Words {
  std::uint16_t selector, offset;
};
inline Far16Words Far16(const void* inData16) {
  auto offset = static_cast<std::uint32_t>(reinterpret_cast<const char*>(inData16) - __data16_start);
  return Far16Words{static_cast<std::uint16_t>(Data16Far >> 16),
                    static_cast<std::uint16_t>((Data16Far & 0xFFFF) + offset)};
}

// Places a datum in the data16 object.
#define IN_DATA16 [[gnu::section(".data16")]]

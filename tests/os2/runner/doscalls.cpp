// The process services of DOSCALLS: the information blocks with the command
// line, the date and time, standard output, handle types, the exception
// handlers and the end of the process; and the table of every DOSCALLS
// entry the runner provides, by ordinal.
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "runner.h"

// The loaded program calls these services through addresses the loader patches into its image, so
// the convention is fixed by that code: arguments on the stack, removed by the caller.
#define SYSTEM extern "C" __attribute__((cdecl))

SYSTEM ULONG DosFindFirst(const char*, ULONG*, ULONG, std::uint8_t*, ULONG, ULONG*, ULONG);
SYSTEM ULONG DosFindNext(ULONG, std::uint8_t*, ULONG, ULONG*);
SYSTEM ULONG DosFindClose(ULONG);
SYSTEM ULONG DosOpen(const char*, ULONG*, ULONG*, ULONG, ULONG, ULONG, ULONG, void*);
SYSTEM ULONG DosClose(ULONG);
SYSTEM ULONG DosQueryFileInfo(ULONG, ULONG, std::uint8_t*, ULONG);
SYSTEM ULONG DosDelete(const char*);
SYSTEM ULONG DosQueryCurrentDisk(ULONG*, ULONG*);
SYSTEM ULONG DosQueryCurrentDir(ULONG, char*, ULONG*);
// Gives the host descriptor behind a handle from DosOpen, or -1 where none is open; handles 0 to 2
// give -1 too, so the standard ones need their own test first.
int HostFile(ULONG file);

namespace {

constexpr ULONG kInvalidHandle = 6, kInvalidParameter = 87;

// The program receives a pointer to this very structure and reads it by offset, so the order and
// width of the fields must stay as they are.
struct ProcessInfo {
  ULONG pid, parent, module;
  const char* commandLine;
  const char* environment;
  ULONG status, type;
};
ProcessInfo Process;
ULONG Thread[8];
char Line[65536];
// Each string ends in a zero byte, and a further zero byte ends the block.
const char Environment[] = "PATH=C:\\\0COMSPEC=C:\\OS2\\CMD.EXE\0\0";

// The record lies in the program's memory and is linked in place, not copied; it must stay valid
// until it is unset.
struct Registration {
  Registration* previous;
  ULONG (*handler)(void*, Registration*, void*, void*);
};
// The newest handler, or nullptr when there is none. The last record's link holds kChainEnd
// instead, the end mark the program sees, so the two forms are converted on setting and unsetting.
Registration* Handlers = nullptr;
Registration* const kChainEnd = reinterpret_cast<Registration*>(0xFFFFFFFF);
// The signal now being delivered, 0 when none is waiting to be acknowledged.
ULONG Unacknowledged = 0;


}  // namespace

SYSTEM ULONG DosGetInfoBlocks(void** thread, void** process) {
  Trace("DosGetInfoBlocks");
  // The block is built at the first call only; a set commandLine marks it as done, and later calls
  // hand out the same addresses.
  if (Process.commandLine == nullptr) {
    const char name[] = "C:\\AGECUT.EXE";
    std::size_t length = TheSettings.commandLine.size();
    // The name takes 14 bytes with its zero, the arguments length + 1, and one more zero closes
    // the pair of strings. That last byte is never written: Line is static and starts zeroed.
    if (sizeof name + length + 2 > sizeof Line) Refuse("a command line longer than the runner holds");
    std::memcpy(Line, name, sizeof name);
    std::memcpy(Line + sizeof name, TheSettings.commandLine.c_str(), length + 1);
    Process = ProcessInfo{42, 1, 1, Line, Environment, 0, 2};
  }
  if (thread != nullptr) *thread = Thread;
  if (process != nullptr) *process = &Process;
  return 0;
}

SYSTEM ULONG DosGetDateTime(std::uint8_t* now) {
  Trace("DosGetDateTime");
  struct tm t {};
  int hundredths = 0;
  if (TheSettings.fixedNow) {
    // The clock given, advanced by the tick at every reading after the first.
    static long long readings = 0;
    // With now[6] = 50 and a tick of 75, the first reading gives 50 hundredths; the second has
    // total 125, which is one second more and 25 hundredths.
    long long total = TheSettings.now[6] + TheSettings.tick * readings++;
    t.tm_year = TheSettings.now[0] - 1900;
    t.tm_mon = TheSettings.now[1] - 1;
    t.tm_mday = TheSettings.now[2];
    t.tm_hour = TheSettings.now[3];
    t.tm_min = TheSettings.now[4];
    t.tm_sec = TheSettings.now[5] + static_cast<int>(total / 100);
    t.tm_isdst = -1;
    hundredths = static_cast<int>(total % 100);
    // The seconds may have run past 59 above, so mktime carries them into minutes, hours and days;
    // it also fills tm_wday, stored below.
    mktime(&t);  // normalised, with the weekday
  } else {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &t);
    hundredths = static_cast<int>(tv.tv_usec / 10000);
  }
  now[0] = static_cast<std::uint8_t>(t.tm_hour);
  now[1] = static_cast<std::uint8_t>(t.tm_min);
  now[2] = static_cast<std::uint8_t>(t.tm_sec);
  now[3] = static_cast<std::uint8_t>(hundredths);
  now[4] = static_cast<std::uint8_t>(t.tm_mday);
  now[5] = static_cast<std::uint8_t>(t.tm_mon + 1);
  // The year takes two bytes at offset 6, after six single-byte fields, and the zone two at offset
  // 8; memcpy avoids any demand on the alignment of the caller's buffer.
  std::uint16_t year = static_cast<std::uint16_t>(t.tm_year + 1900);
  std::memcpy(now + 6, &year, 2);
  // -1 says that the time zone is not defined.
  std::int16_t zone = -1;
  std::memcpy(now + 8, &zone, 2);
  now[10] = static_cast<std::uint8_t>(t.tm_wday);
  return 0;
}

SYSTEM void DosExit(ULONG action, ULONG result) {
  Trace("DosExit %lu %lu", static_cast<unsigned long>(action), static_cast<unsigned long>(result));
  if (action != 1) Refuse("DosExit that ends only the thread of a one-thread program");
  // A host exit status keeps eight bits, so a result of 256 ends the run with code 0.
  EndRun(static_cast<int>(result & 0xFF), "exit");
}

SYSTEM ULONG DosWrite(ULONG file, const char* buffer, ULONG count, ULONG* written) {
  Trace("DosWrite %lu (%lu bytes)", static_cast<unsigned long>(file), static_cast<unsigned long>(count));
  // Only standard output and standard error can be written. A file the program opened itself is
  // refused with 5, access denied, and a handle that is not open, or handle 0, with 6.
  if (file != 1 && file != 2) return HostFile(file) >= 0 ? 5 : kInvalidHandle;
  return WriteStandardHandle(file, buffer, count, *written);
}

SYSTEM ULONG DosQueryHType(ULONG file, ULONG* type, ULONG* flags) {
  Trace("DosQueryHType %lu", static_cast<unsigned long>(file));
  if (file <= 2) {
    // A standard handle without a host file behind it is the console and is reported as a device;
    // a redirected one is reported as a file.
    bool console = StandardFile(file) < 0;
    *type = console ? 1 : 0;
    *flags = console ? 0x8083 : 0;  // the console device: standard input and output
    return 0;
  }
  if (HostFile(file) < 0) return kInvalidHandle;
  *type = 0;
  *flags = 0;
  return 0;
}

SYSTEM ULONG DosSetExceptionHandler(Registration* record) {
  Trace("DosSetExceptionHandler");
  if (record == nullptr) return kInvalidParameter;
  // The new record goes to the head of the chain, so the handler set last is asked first.
  record->previous = Handlers == nullptr ? kChainEnd : Handlers;
  Handlers = record;
  return 0;
}

SYSTEM ULONG DosUnsetExceptionHandler(Registration* record) {
  Trace("DosUnsetExceptionHandler");
  // Records come off in the reverse order of their setting: any but the newest is refused and the
  // chain stays as it was.
  if (record == nullptr || record != Handlers) return kInvalidParameter;
  Handlers = record->previous == kChainEnd ? nullptr : record->previous;
  return 0;
}

SYSTEM ULONG DosSetSignalExceptionFocus(ULONG flag, ULONG* times) {
  Trace("DosSetSignalExceptionFocus");
  if (flag > 1) return kInvalidParameter;
  // No nesting count is kept; the caller gets its own flag back, 1 or 0.
  if (times != nullptr) *times = flag;
  return 0;
}

SYSTEM ULONG DosAcknowledgeSignalException(ULONG signal) {
  Trace("DosAcknowledgeSignalException %lu", static_cast<unsigned long>(signal));
  // Only the signal that RaiseSignal has pending can be acknowledged; clearing it is what lets a
  // handler then take the signal.
  if (signal != Unacknowledged) return kInvalidParameter;
  Unacknowledged = 0;
  return 0;
}

// The signal exception goes to each handler in turn until one takes it;
// none does, and the system ends the process.
void RaiseSignal(ULONG which) {
  Trace("XCPT_SIGNAL %lu", static_cast<unsigned long>(which));
  // The exception report as the handler reads it: one parameter, the signal's number, in
  // information[0].
  struct {
    ULONG number, flags;
    void* nested;
    void* address;
    ULONG parameters;
    ULONG information[4];
  } report{0xC0010003, 0, nullptr, nullptr, 1, {which, 0, 0, 0}};
  std::uint8_t context[256] = {};
  // Set before the first handler runs, since a handler calls DosAcknowledgeSignalException from
  // within and the number must match by then.
  Unacknowledged = which;
  for (Registration* r = Handlers; r != nullptr && r != kChainEnd; r = r->previous) {
    ULONG answer = r->handler(&report, r, context, nullptr);
    // This answer means that execution continues: the signal is taken, and RaiseSignal returns to
    // the service that raised it. Any other answer passes the signal to the next older handler.
    if (answer == 0xFFFFFFFF) {
      if (Unacknowledged != 0) Refuse("a handler took the signal without acknowledging it");
      return;
    }
  }
  EndRun(kEndedBySystem, "ended by the system at the break");
}

// The address becomes a 32-bit linear one in the program's fixups. An ordinal not listed gives 0,
// on which LoadProgram refuses the program before it starts.
ULONG DosEntry(ULONG ordinal) {
  switch (ordinal) {
    case 224: return reinterpret_cast<ULONG>(&DosQueryHType);
    case 230: return reinterpret_cast<ULONG>(&DosGetDateTime);
    case 234: return reinterpret_cast<ULONG>(&DosExit);
    case 257: return reinterpret_cast<ULONG>(&DosClose);
    case 259: return reinterpret_cast<ULONG>(&DosDelete);
    case 263: return reinterpret_cast<ULONG>(&DosFindClose);
    case 264: return reinterpret_cast<ULONG>(&DosFindFirst);
    case 265: return reinterpret_cast<ULONG>(&DosFindNext);
    case 273: return reinterpret_cast<ULONG>(&DosOpen);
    case 274: return reinterpret_cast<ULONG>(&DosQueryCurrentDir);
    case 275: return reinterpret_cast<ULONG>(&DosQueryCurrentDisk);
    case 279: return reinterpret_cast<ULONG>(&DosQueryFileInfo);
    case 282: return reinterpret_cast<ULONG>(&DosWrite);
    case 312: return reinterpret_cast<ULONG>(&DosGetInfoBlocks);
    case 354: return reinterpret_cast<ULONG>(&DosSetExceptionHandler);
    case 355: return reinterpret_cast<ULONG>(&DosUnsetExceptionHandler);
    case 378: return reinterpret_cast<ULONG>(&DosSetSignalExceptionFocus);
    case 418: return reinterpret_cast<ULONG>(&DosAcknowledgeSignalException);
    default: return 0;
  }
}

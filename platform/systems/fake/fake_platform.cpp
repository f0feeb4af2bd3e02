// The fake system: every operation of platform.h a system supplies, over
// the script of fake::State. It includes nothing from outside platform/, so
// a copy of this folder is a system that links with any persona.
#include "platform/systems/fake/fake_platform.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/exit_codes.h"
#include "platform/personas/persona.h"
#include "platform/shared/console_ops.h"

namespace fake {
namespace {

State TheState;
// Holds a single return point, so calls of RunToExit cannot be nested.
std::jmp_buf ExitJump;
bool Running = false;
// Index of the next entry to look at. It is kept here and not in the SearchRecord, so only one
// search can be under way at a time.
size_t SearchPosition = 0;
std::uint64_t RemovedBytes = 0;
// Points into TheState.entries while a file is open, null otherwise; replacing the entries while
// it is set would leave it dangling.
const Entry* OpenEntry = nullptr;
// The handle OpenExisting gives; any other is no open file.
constexpr FileHandle kOpenHandle = 7;

}  // namespace

State& Fake() { return TheState; }

void ResetFake() {
  TheState = State{};
  SearchPosition = 0;
  RemovedBytes = 0;
  // Cleared because the entries it pointed into have just been replaced.
  fake::OpenEntry = nullptr;
}

std::string Bytes(const ShortString& text) {
  std::string bytes;
  for (int i = 1; i <= text.Length(); ++i) bytes += text.At(i);
  return bytes;
}

// Runs body until it returns, which gives -1, or until ExitProgram jumps back here, which gives
// the code it stored. The -1 cannot be mistaken for an exit code, since those are passed as
// unsigned bytes.
int RunToExit(void (*body)()) {
  Running = true;
  if (setjmp(ExitJump) == 0) {
    body();
    Running = false;
    return -1;
  }
  Running = false;
  return TheState.exitCode;
}

std::string Text() {
  std::string text;
  for (const Cell& cell : TheState.written) text += cell.c;
  return text;
}

std::string ColouredText() {
  std::string text;
  // No attribute byte equals -1, so the first cell always gets its code. Two cells "ab" in 07h and
  // then "c" in 0Fh give "{07}ab{0F}c".
  int last = -1;
  for (const Cell& cell : TheState.written) {
    if (cell.attribute != last) {
      char code[8];
      std::snprintf(code, sizeof code, "{%02X}", cell.attribute);
      text += code;
      last = cell.attribute;
    }
    text += cell.c;
  }
  return text;
}

// Packs the fields the way UnpackStamp takes them apart. Seconds are stored halved, so 59 becomes
// 29 and unpacks as 58. Nothing is range-checked: a field too large for its bits would spill into
// the one above. 1 January 1980, 00:00:02 gives 210001h.
std::uint32_t Stamp(int year, int month, int day, int hour, int minute, int second) {
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(month) << 21) |
         (static_cast<std::uint32_t>(day) << 16) | (static_cast<std::uint32_t>(hour) << 11) |
         (static_cast<std::uint32_t>(minute) << 5) | static_cast<std::uint32_t>(second / 2);
}

}  // namespace fake

using fake::TheState;

void ConsoleWrite(char c) {
  TheState.written.push_back({c, TheState.attribute});
  switch (c) {
    case '\r': TheState.column = 1; break;
    case '\n': break;
    case '\b': if (TheState.column > 1) --TheState.column; break;
    case '\a': break;
    default:
      // At width 80, a character written in column 80 makes the count 81, which wraps to 1; no
      // line end is added to the written cells.
      if (++TheState.column > TheState.width) TheState.column = 1;
  }
}

void ConsoleWriteText(const char* text, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
}

std::uint8_t& ConsoleAttribute() { return TheState.attribute; }
std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(TheState.column); }

char WaitKey() {
  if (TheState.keys.empty()) {
    fake::Misuse("WaitKey with no key left in the script");
    return 'N';
  }
  char key = TheState.keys.front();
  TheState.keys.pop_front();
  return key;
}

DateReading ReadDate() {
  // Without a queue the fixed date is given every time. With one, readings are used up in order
  // and the last stays: A, B gives A, B, B and so on.
  if (TheState.dates.empty()) return TheState.date;
  DateReading reading = TheState.dates.front();
  if (TheState.dates.size() > 1) TheState.dates.pop_front();
  return reading;
}

ClockReading ReadClock() {
  ClockReading reading = TheState.clocks.front();
  if (TheState.clocks.size() > 1) TheState.clocks.pop_front();
  return reading;
}

namespace {

// The next entry that is still there and that the mask lets through: each
// of its hidden, system and directory bits also in the mask.
int Deliver(SearchRecord& record) {
  constexpr std::uint8_t kMasked = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (;;) {
    if (fake::SearchPosition >= TheState.entries.size()) return TheState.searchEndStatus;
    const fake::Entry& entry = TheState.entries[fake::SearchPosition++];
    // Only the three bits in kMasked can hold an entry back; a hidden entry is skipped unless the
    // mask has kAttrHidden, while other attribute bits play no part.
    if (entry.removed || (entry.attribute & kMasked & ~TheState.mask) != 0) continue;
    record.name = ShortString::FromBytes(entry.name.data(), static_cast<int>(entry.name.size()));
    record.attribute = entry.attribute;
    record.size = entry.size;
    record.lookStatus = entry.lookStatus;
    return 0;
  }
}

// Clips each entry's name to 255 characters just as Deliver does, so a name handed out by a search
// is found again. Among equal names the first one not yet removed wins.
fake::Entry* Find(const ShortString& name) {
  for (fake::Entry& entry : TheState.entries) {
    if (entry.removed) continue;
    if (ShortString::FromBytes(entry.name.data(), static_cast<int>(entry.name.size())) == name) return &entry;
  }
  return nullptr;
}

}  // namespace

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  TheState.pattern = fake::Bytes(pattern);
  // Kept in the state because SearchNext is given no mask of its own. The pattern is only
  // recorded: Deliver does not match names against it.
  TheState.mask = mask;
  fake::SearchPosition = 0;
  if (TheState.searchFirstStatus != 0) return TheState.searchFirstStatus;
  return Deliver(record);
}

int SearchNext(SearchRecord& record) { return Deliver(record); }

void SearchEnd(SearchRecord&) { TheState.events.push_back("end"); }

int OpenExisting(const ShortString& name, FileHandle& handle) {
  // Logged before the lookup, so failed attempts appear among the events too.
  TheState.events.push_back("open " + fake::Bytes(name));
  const fake::Entry* entry = Find(name);
  if (entry == nullptr) return kErrorFileNotFound;
  if (entry->openStatus != 0) return entry->openStatus;
  // Opening another file replaces this one, as there is one handle value and one open entry.
  fake::OpenEntry = entry;
  handle = fake::kOpenHandle;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  stamp = 0;
  if (handle != fake::kOpenHandle || fake::OpenEntry == nullptr) return kErrorInvalidHandle;
  int status = fake::OpenEntry->stampStatus;
  // A status that IsKeptReason accepts still delivers the stamp along with the status; any other
  // failure leaves it at 0.
  if (status != 0 && !IsKeptReason(status)) return status;
  stamp = fake::OpenEntry->stamp;
  return status;
}

void CloseFile(FileHandle) {
  TheState.events.push_back("close");
  // From here on ReadStamp answers kErrorInvalidHandle, even for the handle value given earlier.
  fake::OpenEntry = nullptr;
}

int RemoveFile(const ShortString& name) {
  TheState.events.push_back("remove " + fake::Bytes(name));
  fake::Entry* entry = Find(name);
  if (entry == nullptr) return kErrorFileNotFound;
  if (entry->removeStatus == 0) {
    // A negative removedSize means the script sets none, and the entry's listed size is taken.
    // After a failed removal RemovedSize keeps giving the figure of the last successful one.
    fake::RemovedBytes = entry->removedSize >= 0 ? static_cast<std::uint64_t>(entry->removedSize) : entry->size;
    // The entry is marked and not erased, so SearchPosition and OpenEntry stay valid when files
    // are removed in the middle of a search.
    entry->removed = true;
  }
  return entry->removeStatus;
}

// The fake foresees exactly what its deletion would say.
int CheckRemoveFile(const ShortString& name) {
  // Changes neither the entry nor RemovedBytes, so a RemoveFile that follows gives the same
  // status.
  TheState.events.push_back("check " + fake::Bytes(name));
  const fake::Entry* entry = Find(name);
  return entry == nullptr ? kErrorFileNotFound : entry->removeStatus;
}

std::uint64_t RemovedSize() { return fake::RemovedBytes; }

ShortString DriveDirectory(std::uint8_t) { return ShortString(TheState.directory.c_str()); }

void ExitProgram(std::uint8_t code) {
  // Stored before the jump, because setjmp only reports that a jump came and RunToExit reads the
  // code from the state.
  TheState.exitCode = code;
  // Outside RunToExit there is no live frame to jump to, and the function must not return, so the
  // process is aborted.
  if (!fake::Running) {
    fake::Misuse("ExitProgram outside RunToExit");
    std::abort();
  }
  std::longjmp(fake::ExitJump, 1);
}

void RefuseCommandLine(const char* why) {
  // Goes through ConsoleWrite, so the refusal ends up among the written cells, where Text and
  // ColouredText show it.
  for (const char* c = why; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  ExitProgram(kExitCommandLineRefused);
}

#include "calendar/calendar.h"
#include "console/console.h"
#include "driver/driver.h"
#include "files/files.h"

namespace {

// What the sweep did, for its closing count (under /L: what it would do).
std::uint32_t Deleted = 0;
std::uint64_t DeletedBytes = 0;
std::uint32_t Refused = 0;
std::uint32_t Kept = 0;
std::uint32_t WouldBeRefused = 0;  // under /L: deletions the system would refuse

// A reading of today taken before the sweep, not yet used for a file.
ShortString KeptToday;
bool TodayKept = false;

// Today for the file under examination: the kept reading, once, else a new
// one.
ShortString TodayForFile() {
  if (!TodayKept) return TodayDate();
  TodayKept = false;
  return KeptToday;
}

ShortString Counted(std::uint64_t count, const char* one, const char* many) {
  return GroupedNumber(count) + ' ' + (count == 1 ? one : many);
}

// "file: NAME" in the report colours; the name is shown as it is.
void WriteFileLabel(const ShortString& name) {
  PipeWrite("|07file: |15");
  WriteName(name);
}

// Asks until the answer is Y or N, in either case. An extended key (a
// function or cursor key: WaitKey's 0, then its scan code at once) is one
// key and neither answer: its scan code is taken with it, never read as a
// character of its own (Shift-F6 is 59h, "Y"), it is shown as the stand-in
// of a key without a character, and the question is asked again.
bool Confirmed(const ShortString& name) {
  for (;;) {
    PipeWrite("|07Delete |15");
    WriteName(name);
    PipeWrite("|07 (Y/n)? ");
    char key = WaitKey();
    if (key == 0) WaitKey();
    PipeWrite("|07");
    WriteName(ShortString::OfChar(key));
    ConsoleNewLine();
    char answer = UpperChar(key);
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

// Why the system refused, in the words of the refusal line; nothing where
// the error number says nothing a user could act on.
const char* Reason(int status) {
  switch (status) {
    case kErrorSharingViolation: case kErrorLockViolation: return " (in use)";
    case kErrorWriteProtected: return " (read-only)";
    case kErrorAccessDenied: return " (access denied)";
    case kErrorWriteFault: case kErrorReadFault: return " (I/O error)";
    default: return "";
  }
}

// A file kept against the user's request, always reported, with its
// reason. A list run deletes nothing: there it is a file a real run could
// not judge.
void ReportRefusal(const ShortString& name, int status) {
  ++Refused;
  WriteFileLabel(name);
  PipeWrite(ListMode ? " |12- could not be looked at" : " |12- could not be deleted");
  PipeWrite(Reason(status));
  PipeWriteLn(".");
}

// Why a system kept a file it would not judge, in the words of the line.
const char* KeptReason(int status) {
  switch (status) {
    case kKeptMayBeOwnOutput: return "may be this run's output";
    case kKeptNotADosName: return "not a DOS name";
    case kKeptImpossibleDate: return "date not valid";
    case kKeptLeftOver: return "left by an interrupted run; rename it back to keep it";
    case kKeptNameNotHeld: return "name too long or not Unicode";
    default: return "not judged";
  }
}

// A file the system would not judge: always reported, in every mode, so
// that nothing old is kept without a word.
void ReportKept(const ShortString& name, int status) {
  ++Kept;
  WriteFileLabel(name);
  PipeWrite(" |14- kept (");
  PipeWrite(KeptReason(status));
  PipeWriteLn(").");
}

// A refusal or a keep, each in its own words.
void ReportNotDeleted(const ShortString& name, int status) {
  if (IsKeptReason(status)) {
    ReportKept(name, status);
  } else {
    ReportRefusal(name, status);
  }
}

// Under /L, a file the real run would try to delete and the system would
// refuse: named as the real run names it, in the list's tense, in every
// mode.
void ReportWouldBeRefused(const ShortString& name, int status) {
  if (IsKeptReason(status)) {
    ReportKept(name, status);
    return;
  }
  ++WouldBeRefused;
  WriteFileLabel(name);
  PipeWrite(" |12- would not be deleted");
  PipeWrite(Reason(status));
  PipeWriteLn(".");
}

// The report comes after the deletion, so that nothing is ever reported as
// deleted that is still there. The bytes counted are those of the file the
// deletion took, as it was last looked at just before.
void DeleteEntry(const SearchRecord& record) {
  int status = EraseFileStatus(record.name);
  if (status != 0) {
    ReportNotDeleted(record.name, status);
    return;
  }
  ++Deleted;
  DeletedBytes += RemovedSize();
  if (VerboseMode) {
    WriteFileLabel(record.name);
    PipeWriteLn(" |07- deleted.");
  }
}

// A file the real run would delete, unless the system says now that it
// would refuse the deletion.
void ListEntry(const SearchRecord& record, const ShortString& fileDate) {
  if (int refusal = CheckEraseFile(record.name)) {
    ReportWouldBeRefused(record.name, refusal);
    return;
  }
  ++Deleted;
  DeletedBytes += record.size;
  WriteFileLabel(record.name);
  PipeWriteLn("|07  " + fileDate + "  " + Counted(record.size, "byte", "bytes") + " - would be deleted.");
}

// "12 files deleted (34,567 bytes); 1 could not be deleted." The bytes are
// named only when a file is counted, the refusals only when there are any;
// a list names the deletions it foresees refused apart from the looks that
// failed.
void WriteCount() {
  ShortString line = "|07" + Counted(Deleted, "file", "files") + (ListMode ? " would be deleted" : " deleted");
  if (Deleted > 0) line += " (" + Counted(DeletedBytes, "byte", "bytes") + ")";
  if (Refused > 0) {
    line += "; " + GroupedNumber(Refused) + (ListMode ? " could not be looked at" : " could not be deleted");
  }
  if (WouldBeRefused > 0) line += "; " + GroupedNumber(WouldBeRefused) + " would not be deleted";
  if (Kept > 0) line += "; " + GroupedNumber(Kept) + " kept";
  PipeWriteLn(line + ".");
}

}  // namespace

void CaptureStartDir() { StartDir = CurrentDir(0, true); }

ShortString TakeToday() {
  KeptToday = TodayDate();
  TodayKept = true;
  return KeptToday;
}

void ExamineEntry(const SearchRecord& record) {
  if (!NameSelected(record.name)) return;
  // An entry the system could not say anything about may be an old file:
  // it is kept, and said so, never passed over as if it were not there.
  if (record.lookStatus != 0) {
    ReportNotDeleted(record.name, record.lookStatus);
    return;
  }
  // What cannot be opened for reading and writing (a directory, a read-only
  // file, a file held by another process, anything but a regular file on
  // the host) is left alone without a word; a file the system keeps for a
  // reason of its own is reported with that reason.
  FileHandle handle = 0;
  int openStatus = OpenExisting(record.name, handle);
  if (IsKeptReason(openStatus)) ReportKept(record.name, openStatus);
  if (openStatus != 0) return;
  std::uint32_t stamp = 0;
  int stampStatus = ReadStamp(handle, stamp);
  CloseFile(handle);
  if (stampStatus != 0 && !IsKeptReason(stampStatus)) return;

  UnpackedStamp written = UnpackStamp(stamp);
  // A stamp with a month or a day no calendar holds (a directory entry
  // left blank reads as month 0, day 0) says nothing of the file's age:
  // no day number is made of it, and the file is kept, said so in every
  // mode.
  if (!DateExists(written.year, written.month, written.day)) {
    if ((record.attribute & (kAttrDirectory | kAttrVolume)) == 0) ReportKept(record.name, kKeptImpossibleDate);
    return;
  }
  ShortString fileDate = FileDateString(written.year, written.month, written.day);
  // Today is read for every entry: a sweep that passes midnight measures
  // the later files against the new date.
  DaysBetween(TodayForFile(), fileDate);
  if (FileAge < DaysOld) return;
  // OpenExisting refuses every directory and volume label, whatever other
  // bits they carry (a hidden directory is 12h); the sweep holds to the same
  // rule by the bits, so that no open that succeeded where it should not
  // can hand one to a deletion.
  if ((record.attribute & (kAttrDirectory | kAttrVolume)) != 0) return;
  if (stampStatus != 0) {
    ReportKept(record.name, stampStatus);
    return;
  }

  // A list run stops here, with everything judged as a real run judges it,
  // the deletion's own checks included.
  if (ListMode) {
    ListEntry(record, fileDate);
    return;
  }
  if (PromptMode && !Confirmed(record.name)) return;
  DeleteEntry(record);
}

void Sweep() {
  Deleted = Refused = Kept = WouldBeRefused = 0;
  DeletedBytes = 0;
  SearchRecord record;
  int status = SearchFirst(StartDir + "*.*", SearchMask(), record);
  if (status != 0 && status != kErrorNoMoreFiles) PipeWriteLn("|12The directory could not be searched.");
  const bool started = status == 0;
  while (status == 0) {
    ExamineEntry(record);
    status = SearchNext(record);
  }
  // A search that fails on the way is not a directory that has run out.
  if (started && status != kErrorNoMoreFiles) PipeWriteLn("|12The directory could not be read to its end.");
  SearchEnd(record);
  TodayKept = false;
  if (VerboseMode || ListMode) WriteCount();
  ConsoleNewLine();
}

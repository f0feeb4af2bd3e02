#include "calendar/calendar.h"
#include "console/console.h"
#include "driver/driver.h"
#include "files/files.h"

namespace {

// "file: NAME" in the report colours; the name is shown as it is.
void WriteFileLabel(const ShortString& name) {
  PipeWrite("|07file: |15");
  WriteName(name);
}

// Asks until the answer is Y or N, in either case. Every character WaitKey
// delivers is one answer; an extended key gives two.
bool Confirmed(const ShortString& name) {
  for (;;) {
    PipeWrite("|07Delete |15");
    WriteName(name);
    PipeWrite("|07 (Y/n)? ");
    char key = WaitKey();
    PipeWrite("|07");
    WriteName(ShortString::OfChar(key));
    ConsoleNewLine();
    char answer = UpperChar(key);
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

// The report comes after the deletion, so that nothing is ever reported as
// deleted that is still there; a refusal is always reported.
void DeleteEntry(const ShortString& name) {
  if (EraseFile(name)) {
    if (VerboseMode) {
      WriteFileLabel(name);
      PipeWriteLn(" |07- deleted.");
    }
  } else {
    WriteFileLabel(name);
    PipeWriteLn(" |12- could not be deleted.");
  }
}

}  // namespace

void CaptureStartDir() { StartDir = CurrentDir(0, true); }

void ExamineEntry(const SearchRecord& record) {
  // What cannot be opened for reading and writing (a directory, a read-only
  // file, a file held by another process, anything but a regular file on
  // the host) is left alone without a word.
  FileHandle handle = 0;
  if (OpenExisting(record.name, handle) != 0) return;
  std::uint32_t stamp = 0;
  int stampStatus = ReadStamp(handle, stamp);
  CloseFile(handle);
  if (stampStatus != 0) return;

  UnpackedStamp written = UnpackStamp(stamp);
  ShortString fileDate = FileDateString(written.year, written.month, written.day);
  // Today is read for every entry: a sweep that passes midnight measures
  // the later files against the new date.
  DaysBetween(TodayDate(), fileDate);
  if (FileAge < DaysOld) return;
  if (record.attribute == kAttrDirectory || record.attribute == kAttrVolume) return;

  if (PromptMode && !Confirmed(record.name)) return;
  DeleteEntry(record.name);
}

void Sweep() {
  SearchRecord record;
  int status = SearchFirst(StartDir + "*.*", SearchMask(), record);
  if (status != 0 && status != kNoMoreFiles) PipeWriteLn("|12The directory could not be searched.");
  const bool started = status == 0;
  while (status == 0) {
    ExamineEntry(record);
    status = SearchNext(record);
  }
  // A search that fails on the way is not a directory that has run out.
  if (started && status != kNoMoreFiles) PipeWriteLn("|12The directory could not be read to its end.");
  SearchEnd(record);
  ConsoleNewLine();
}

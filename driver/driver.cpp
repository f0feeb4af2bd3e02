#include "driver/driver.h"

#include "calendar/calendar.h"
#include "console/console.h"
#include "platform/exit_codes.h"
#include "stopwatch/stopwatch.h"

std::int16_t DaysOld = 0;
bool PromptMode = false;
bool VerboseMode = false;
bool ListMode = false;
ShortString StartDir;

void WriteUsage() {
  PipeWriteLn("|07usage:  |15agecut [options] days old to delete");
  ConsoleNewLine();
  PipeWriteLn("|15options:");
  PipeWriteLn("  |07/D:xxx  Files older than xx days old will be deleted.");
  PipeWriteLn("  |07/V      Verbose mode. Output what is going on.");
  PipeWriteLn("  |07/P      Prompt for confirmation on delete of each file.");
  PipeWriteLn("  |07/L      List what would be deleted; delete nothing.");
  PipeWriteLn("  |07mask    Only files matching a mask (*, ?); several may be given.");
  PipeWriteLn("  |07/?      This help screen.");
}

namespace {

// A parameter the run cannot take: the warning, with the parameter as the
// loop read it (the user's text, nothing in it taken for a colour code),
// and the end of the run before anything is searched.
[[noreturn]] void RefuseParameter(const ShortString& parameter, const char* why) {
  // The parameter is the user's text, not ours: nothing in it is taken for
  // a colour code.
  PipeWrite("|15Warning: |07");
  WriteName(parameter);
  PipeWriteLn(why);
  ExitProgram(kExitDone);
}

// Whether a mask names a drive or a directory: it would be matched against
// the bare names of the current directory and select nothing.
bool NamesAPlace(const ShortString& mask) {
  for (int i = 1; i <= mask.Length(); ++i) {
    char c = mask.At(i);
    if (c == ':' || c == '\\' || c == '/') return true;
  }
  return false;
}

}  // namespace

void OptionLoop() {
  const int count = ArgCount();
  // The body runs at least once: with no parameters, parameter 1 is empty
  // and asks for the usage text.
  int index = 1;
  do {
    ShortString parameter = LowerStr(ArgText(index));
    if (parameter.Empty() || parameter == "/?") {
      WriteUsage();
      ExitProgram(kExitDone);
    } else if (parameter == "/p") {
      PromptMode = true;
    } else if (parameter == "/v") {
      VerboseMode = true;
    } else if (parameter == "/l") {
      ListMode = true;
    } else if (parameter.At(1) == '/' && parameter.At(2) == 'd') {
      // The third character is not looked at; the value is at most three
      // characters from the fourth on, so it lies within -99..999.
      DaysOld = static_cast<std::int16_t>(StrToNum(Copy(parameter, 4, 3)));
    } else if (parameter.At(1) == '/') {
      RefuseParameter(parameter, " is not a valid parameter!");  // shown lower-cased
    } else if (NamesAPlace(parameter)) {
      // A mask is matched against the names of the current directory only;
      // one with a drive or a directory would select nothing, silently.
      RefuseParameter(ArgText(index), " is not a valid mask: it names a drive or directory!");
    }
    // Anything else is a name mask, taken note of once the loop is done.
    ++index;
  } while (index <= count);
}

void WriteCutoff() {
  // A file goes when its age is at least DaysOld: when it was last written
  // on today's day number minus DaysOld or earlier.
  // Its today is the reading the sweep judges its first file by.
  ShortString cutoff = DateOfDayNumber(DateDayNumber(TakeToday()) - DaysOld);
  PipeWrite(ListMode ? "|07Listing" : "|07Deleting");
  PipeWriteLn(" files last written on or before |15" + cutoff + "|07.");
}

void RunProgram() {
  StartTimer();
  CaptureStartDir();
  PromptMode = false;
  VerboseMode = false;
  ListMode = false;

  ConsoleNewLine();
  PipeWrite("|15agecut v0.2 :: delete files older than xxx - ");
  PipeWriteLn(PlatformTag());
  PipeWriteLn("|07By the agecut developers. Deletes by last-write date; /? for help.");
  DrawRule('-', 80, 8);

  OptionLoop();
  if (DaysOld == 0) {
    PipeWriteLn("|07You must specify /D:xx");
    ExitProgram(kExitDone);
  }

  IndexMasks();
  if (VerboseMode || ListMode) WriteCutoff();
  Sweep();
  StopTimer();
  DispTime();
  PipeWriteLn("|07done!");
  PipeWriteLn(ElapsedTimeLine());
  ExitProgram(kExitDone);
}

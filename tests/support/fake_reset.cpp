// fake::Reset for the harnesses over the fake system (unit tests, fuzzers):
// a new fake, and every global of the core back at the value a process
// starts with, so that each test runs as a fresh program.
#include "calendar/calendar.h"
#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "stopwatch/stopwatch.h"

void fake::Reset() {
  ResetFake();
  DaysOld = 0;
  PromptMode = false;
  VerboseMode = false;
  ListMode = false;
  StartDir = ShortString();
  FileAge = 0;
  TimerStopped = false;
  ElapsedHours = ElapsedMinutes = ElapsedSeconds = ElapsedHundredths = 0;
}

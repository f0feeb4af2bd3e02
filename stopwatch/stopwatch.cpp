/*
 * Measures the time between two clock readings and words it in seconds. StartTimer and StopTimer
 * each keep a reading, DispTime turns the pair into the Elapsed values without writing anything,
 * and ElapsedTimeLine builds its text from those, so the calls belong in that order. StopTimer and
 * DispTime check TimerStopped first, and a call it rejects ends the run through TimerError.
 */
#include "stopwatch/stopwatch.h"

#include "console/console.h"
#include "platform/exit_codes.h"
#include "platform/platform.h"

bool TimerStopped = false;
std::int16_t ElapsedHours = 0, ElapsedMinutes = 0, ElapsedSeconds = 0, ElapsedHundredths = 0;

namespace {

ClockReading StartReading{};
ClockReading StopReading{};

}  // namespace

void StartTimer() {
  StartReading = ReadClock();
  TimerStopped = false;
}

void StopTimer() {
  if (TimerStopped) TimerError(kExitTimerNotStarted);
  StopReading = ReadClock();
  TimerStopped = true;
}

void DispTime() {
  if (!TimerStopped) TimerError(kExitTimerNotStopped);
  int h1 = StartReading.hour, m1 = StartReading.minute, s1 = StartReading.second, x1 = StartReading.hundredths;
  int h2 = StopReading.hour, m2 = StopReading.minute, s2 = StopReading.second, x2 = StopReading.hundredths;
  if (h2 < h1) h2 += 24;  // stopped on the next day

  // Each borrow is decided on the raw readings of its own unit and taken
  // from the component above; it is not passed on further up.
  int hours = h2 - h1;
  if (m2 < m1) {
    --hours;
    m2 += 60;
  }
  int minutes = m2 - m1;
  if (s2 < s1) {
    --minutes;
    s2 += 60;
  }
  int seconds = s2 - s1;
  if (x2 < x1) {
    --seconds;
    x2 += 100;
  }
  ElapsedHours = static_cast<std::int16_t>(hours);
  ElapsedMinutes = static_cast<std::int16_t>(minutes);
  ElapsedSeconds = static_cast<std::int16_t>(seconds);
  ElapsedHundredths = static_cast<std::int16_t>(x2 - x1);
}

void TimerError(std::uint8_t code) {
  const char* message = code == kExitTimerNotStarted ? " Error: Must Use StartTimer before StopTimer"
                                  : " Error: Internal - Must StopTimer before DispTime";
  for (const char* c = message; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  ExitProgram(code);
}

ShortString ElapsedTimeLine() {
  // Minutes or seconds can be -1 here, and the sum evens that out: 1:00:50 to 2:00:10 leaves 1
  // hour, -1 minute and 20 seconds, which gives 3560.
  std::int32_t total = 60 * (60 * ElapsedHours + ElapsedMinutes) + ElapsedSeconds;
  ShortString hundredths = NumToStr(ElapsedHundredths);
  // Without the zero, 5 hundredths would read as .5, half a second.
  if (ElapsedHundredths < 10) hundredths = ShortString("0") + hundredths;
  return ShortString("Time elapsed: ") + NumToStr(total) + "." + hundredths + " seconds";
}

// The stopwatch on the fake clock.
#include <string>

#include <gtest/gtest.h>

#include "stopwatch/stopwatch.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

struct Reading {
  int hour, minute, second, hundredths;
};

// Runs one whole measurement: the first clock reading is for StartTimer, the second for StopTimer,
// and the results stay in the Elapsed globals for the caller to check.
void Time(Reading start, Reading stop) {
  fake::Reset();
  fake::Fake().clocks = {
      ClockReading{std::uint8_t(start.hour), std::uint8_t(start.minute), std::uint8_t(start.second),
                   std::uint8_t(start.hundredths)},
      ClockReading{std::uint8_t(stop.hour), std::uint8_t(stop.minute), std::uint8_t(stop.second),
                   std::uint8_t(stop.hundredths)},
  };
  StartTimer();
  StopTimer();
  DispTime();
}

// In the first row 10 - 90 hundredths borrows a second and gives 20; 0 - 59 seconds borrows the
// minute and gives 1, which the borrowed second brings to 0. In the second row 20 - 50 borrows
// too, but the seconds are 0 on both sides, so they end at -1 and the minute stays whole. The
// printed total still adds up: 60 - 1 + 0.70 = 59.70.
TEST(Stopwatch, ComponentsBorrowUnitByUnit) {
  struct Case {
    Reading start, stop;
    int hours, minutes, seconds, hundredths;
    const char* line;
  } cases[] = {
      {{10, 0, 59, 90}, {10, 1, 0, 10}, 0, 0, 0, 20, "Time elapsed: 0.20 seconds"},
      {{10, 0, 0, 50}, {10, 1, 0, 20}, 0, 1, -1, 70, "Time elapsed: 59.70 seconds"},
      {{9, 59, 58, 0}, {10, 2, 3, 5}, 0, 2, 5, 5, "Time elapsed: 125.05 seconds"},
      {{12, 34, 56, 78}, {12, 34, 56, 78}, 0, 0, 0, 0, "Time elapsed: 0.00 seconds"},
      {{8, 30, 0, 0}, {10, 15, 30, 99}, 1, 45, 30, 99, "Time elapsed: 6330.99 seconds"},
      // Across midnight the stop reading counts on the next day.
      {{23, 59, 59, 0}, {0, 0, 1, 0}, 0, 0, 2, 0, "Time elapsed: 2.00 seconds"},
      {{23, 0, 0, 0}, {1, 30, 0, 0}, 2, 30, 0, 0, "Time elapsed: 9000.00 seconds"},
      {{23, 59, 59, 99}, {0, 0, 0, 0}, 0, 0, 0, 1, "Time elapsed: 0.01 seconds"},
  };
  for (const Case& c : cases) {
    Time(c.start, c.stop);
    EXPECT_EQ(ElapsedHours, c.hours) << c.line;
    EXPECT_EQ(ElapsedMinutes, c.minutes) << c.line;
    EXPECT_EQ(ElapsedSeconds, c.seconds) << c.line;
    EXPECT_EQ(ElapsedHundredths, c.hundredths) << c.line;
    EXPECT_EQ(Bytes(ElapsedTimeLine()), c.line);
  }
}

TEST(Stopwatch, StopTwiceEndsWithCodeOne) {
  fake::Reset();
  fake::Fake().attribute = 0x0C;
  // RunToExit gives the code the program ended with; here the second StopTimer ends it, as the
  // timer is already stopped.
  int code = fake::RunToExit([] {
    StartTimer();
    StopTimer();
    StopTimer();
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(fake::Text(), " Error: Must Use StartTimer before StopTimer\r\n");
  // Plain text in the colours last set.
  EXPECT_EQ(fake::Fake().written.front().attribute, 0x0C);
}

TEST(Stopwatch, DispTimeWhileRunningEndsWithCodeThree) {
  fake::Reset();
  // DispTime ends the run before it writes a time, so the message is the whole output.
  int code = fake::RunToExit([] {
    StartTimer();
    DispTime();
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(fake::Text(), " Error: Internal - Must StopTimer before DispTime\r\n");
}

TEST(Stopwatch, StartAgainAfterStopRunsAgain) {
  fake::Reset();
  int code = fake::RunToExit([] {
    StartTimer();
    StopTimer();
    StartTimer();
    StopTimer();
    DispTime();
  });
  // The body returned without ending the program, which gives -1: the second StartTimer made
  // another StopTimer valid.
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(TimerStopped);
}

}  // namespace

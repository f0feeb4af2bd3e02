// Stopwatch: times a run by the time of day and supplies the elapsed-time
// line.
//
// Running after StartTimer, stopped after StopTimer. A stop reading whose
// hour lies below the start reading's is taken to be on the next day, so a
// run that passes midnight (a cleanup job scheduled at 00:00) is measured
// right; a run of a day or more is not detected. Misuse ends the program:
// StopTimer while stopped with code 1, DispTime while running with code 3.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// The state flag and the elapsed components are program-wide state by
// design, like the driver's: the tests read them and start each run from
// zero, and TimerError is the one way every misuse ends.
extern bool TimerStopped;
extern std::int16_t ElapsedHours, ElapsedMinutes, ElapsedSeconds, ElapsedHundredths;

void StartTimer();
void StopTimer();
// Computes the elapsed components from the two readings; shows nothing.
void DispTime();
// Writes the message of code (1 or 3) as plain text in the colours in force,
// a line end, and ends the program with that code.
[[noreturn]] void TimerError(std::uint8_t code);
// "Time elapsed: S.HH seconds" from the components of the last DispTime.
ShortString ElapsedTimeLine();

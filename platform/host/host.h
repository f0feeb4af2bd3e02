// What the two host deliverables tell the shared host implementation
// (host_common.cpp) about themselves. Each of host_dos.cpp and host_os2.cpp
// defines these, besides PlatformTag, SearchMask, ArgCount and ArgText.
#pragma once

#include <ctime>

// Prepares the host for a run: standard descriptors, console, signals,
// parameters. The process entry (host_main.cpp) calls it, then RunProgram.
void HostStart(int argc, char** argv);

// Takes the process's parameters; called once, before the run starts.
void HostTakeParameters(int argc, char** argv);

// True for agecut-dos: Ctrl-C is remembered and ends the run with "^C" and
// exit code 255 at the next console write, key read, search step or
// deletion. False for agecut-os2: Ctrl-C ends the process at once, as
// SIGINT ends a host program.
extern const bool kBreakIsDeferred;

// True for agecut-os2: a search holds its directory until SearchEnd.
// False for agecut-dos: the search lets go of it as soon as it runs out.
extern const bool kSearchHeldUntilEnd;

// The local date and time of an instant in the time zone in force, as
// localtime_r gives them (weekday 0 for Sunday), computed cheaply for
// instants that share an hour.
struct HostLocalTime {
  int year, month, day, hour, minute, second, weekday;
};
HostLocalTime HostLocalFields(time_t when);

// The exit code of a run whose console output could not be written.
inline constexpr int kConsoleFailureExit = 74;

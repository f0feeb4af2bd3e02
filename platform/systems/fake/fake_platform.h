// A scripted system for the unit tests: a recording console that keeps
// the attribute of every character and models a text screen's cursor,
// scripted keys, a settable date and clock, a fake directory (volume labels
// included) and a record of every file operation. ExitProgram jumps back to
// RunToExit, so a whole run can be driven inside one test.
//
// fake_platform.cpp is the system alone and links with any persona;
// scripted_persona.cpp is the persona of the unit tests, which each test
// sets (tag, mask, parameters) through the same State.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

struct Cell {
  char c;
  std::uint8_t attribute;
};

struct Entry {
  std::string name;
  std::uint8_t attribute = kAttrArchive;
  std::uint32_t stamp = 0;
  int openStatus = 0;    // OpenExisting's answer
  int stampStatus = 0;   // ReadStamp's answer
  int removeStatus = 0;  // RemoveFile's answer, and CheckRemoveFile's
  std::uint64_t size = 0;
  int lookStatus = 0;             // the search record's lookStatus
  std::int64_t removedSize = -1;  // RemovedSize after its removal; -1: size
  bool removed = false;  // deleted: no longer searched, opened or removed
};

struct State {
  // Console.
  std::vector<Cell> written;  // every character ConsoleWrite received
  std::uint8_t attribute = 0x07;
  int column = 1;
  int width = 80;
  // Keyboard: a scripted key for each WaitKey; running out fails the test.
  std::deque<char> keys;
  // Clock: each ReadClock takes the next reading; the last one repeats.
  std::deque<ClockReading> clocks{ClockReading{10, 0, 0, 0}};
  DateReading date{2026, 12, 22, 2};
  // When not empty, each ReadDate takes the next of these instead; the last
  // one repeats.
  std::deque<DateReading> dates;
  // Directory.
  std::string directory = "C:\\WORK";
  // Delivered in this order, each whose hidden, system and directory bits
  // are in the search's mask.
  std::vector<Entry> entries;
  int searchFirstStatus = 0;  // 0: deliver the entries
  int searchEndStatus = kErrorNoMoreFiles;  // what the search says after the last entry
  std::string pattern;        // what SearchFirst was asked for
  std::uint8_t mask = 0;
  // The scripted persona (scripted_persona.cpp).
  std::string tag = "|15[TEST]";
  std::uint8_t searchMask = 0x3F;
  bool dosMasks = false;  // NameMatchesMask by DOS's rule, else by OS/2's
  std::vector<std::string> args;
  // ParameterWorkspace's length in words; -1 for the least it may be. The
  // storage is handed out filled with a pattern, never zeros.
  int workspaceWords = -1;
  std::vector<std::uint32_t> workspace;
  bool workspaceGiven = false;
  bool breakDeferred = true;  // BreakIsDeferred
  bool searchHeld = false;    // SearchHeldUntilEnd
  // What happened, in order: "open NAME", "close", "remove NAME", "end".
  std::vector<std::string> events;
  int exitCode = -1;
};

State& Fake();
// A new fake: the State above and the system's own position in it.
void ResetFake();
// A new fake and every global of the program back at its starting value.
// Defined by the harness (tests/support/fake_reset.cpp), which knows the
// core; the fake itself knows only platform/.
void Reset();
// Runs body until ExitProgram; gives the exit code, or -1 if body returned.
int RunToExit(void (*body)());
// The characters written, as text.
std::string Text();
// The characters written with their colours: each change of attribute is
// shown as {XX} in hex before the character that first has it.
std::string ColouredText();

// Called when the program uses the fake in a way no script provides for
// (a key beyond the script, an exit outside RunToExit). Defined by the
// harness: the unit tests fail the test, the fuzzers stop.
void Misuse(const char* what);

// The bytes of a text.
std::string Bytes(const ShortString& text);

// A date stamp for a date and time.
std::uint32_t Stamp(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

}  // namespace fake

// What a persona is: what the program claims to be, apart from the system it
// runs on. A persona defines the deliverable constants of platform.h
// (PlatformTag, SearchMask), its rule of name masks (NameMatchesMask), the
// parameters (ArgCount, ArgText) with their working storage
// (ParameterWorkspace), and the two rules below, which the
// systems follow: the break rule through the break gate
// (platform/shared/break_gate.h), the one reader of BreakIsDeferred, and the
// search rule where a system lets go of a search. Each persona is written
// once (dos.cpp, os2.cpp) and linked with any system: a deliverable is the
// core, one persona and one system.
//
// A system hands the persona its parameters in the form it has them (an
// argument vector, a DOS command tail, an OS/2 command line: each persona's
// own header says which it takes), and supplies RefuseCommandLine.
#pragma once

// The deliverable's name as its users call it ("agecut-dos", "agecut-os2").
const char* ProgramName();

// True for the DOS persona: the break key (Ctrl-C, Ctrl-Break) is
// remembered and ends the run with "^C", a line end and exit code 255 at the
// next console write that begins a line, key read, search step or deletion,
// never between a deletion and the end of its report line. False for the
// OS/2 persona: the break ends the process as the system ends a program,
// also never between a deletion and the end of its report line.
bool BreakIsDeferred();

// True for the OS/2 persona: a search holds its directory until SearchEnd.
// False for the DOS persona: a search lets go as soon as it runs out.
bool SearchHeldUntilEnd();

// The parameters as a host argument vector (count texts, the program's
// own name not among them), before the run starts. Each persona reads them
// as its own system would deliver them.
void TakeArgumentVector(int count, char** texts);

// Supplied by the system: ends the run before anything is done, because the
// parameters could only be taken cut (a cut parameter could ask for another
// age or another name). why names what was too long.
[[noreturn]] void RefuseCommandLine(const char* why);

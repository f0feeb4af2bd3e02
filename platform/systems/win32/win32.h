// What the files of the Windows system offer one another. Calls run
// entry -> process, text; process -> console, breaks, own_output, text;
// keyboard, search, files, console -> the break gate
// (platform/shared/break_gate.h), which asks breaks by contract; keyboard
// -> console, breaks (its event), files; search -> own_output, text,
// judgement; files -> own_output, judgement, text; breaks -> console (the
// last words); own_output -> console.
#pragma once

#include <cstdint>

#include <windows.h>

#include "platform/exit_codes.h"
#include "platform/short_string.h"
#include "platform/systems/win32/judgement.h"


// ---- text.cpp: UTF-16 and UTF-8 -------------------------------------------

// The UTF-8 form of count UTF-16 units; false (text empty) when they hold a
// lone surrogate or do not fit a text whole.
bool Utf8OfWide(const wchar_t* wide, int count, ShortString& text);
// The UTF-16 form of a text, NUL-terminated in out (capacity units); the
// number of units, or -1 for text that is not well-formed UTF-8 or that
// does not fit.
int WideOfUtf8(const ShortString& text, wchar_t* out, int capacity);
// The whole of a NUL-terminated UTF-16 text as UTF-8 into out (capacity
// bytes, NUL-terminated); false where it does not fit or is not Unicode.
bool Utf8OfWideLine(const wchar_t* wide, char* out, int capacity);

// ---- process.cpp ----------------------------------------------------------

// Everything of the start before the command line: the break handler, the
// console, the run's own files, the start directory (a directory that
// cannot be read ends the run, exit code 74).
void StartProcess();
// Takes the current directory as the start directory; false where it
// cannot be read.
bool TakeStartDirectory();

// The directory the run started in, as "\\?\" and its full path, with no
// trailing backslash; its length in units.
const wchar_t* StartDirectory(int& length);

// ---- console.cpp ----------------------------------------------------------

// Once, before anything is written: whether standard output is a console.
void ConsoleStart();
// Writes what is held (at a line end, before a key read, at the exit).
void FlushConsole();
// The console as the run found it (its attribute, the input mode).
void RestoreConsole();
// Whether standard input is the console (keys as console input events).
bool InputIsConsole();
// "^C" and a line end, written past everything else: the break's last words.
void WriteBreakWords();

// ---- breaks.cpp -----------------------------------------------------------

// Installs the console control handler: Ctrl-C and Ctrl-Break are taken to
// the break gate, which ends the run at its safe points. BreakKeyPressed,
// EndByBreak and EndByInterruption of the gate are defined here.
void InstallBreakHandler();
// Signalled by the handler, so that a wait for a key wakes.
HANDLE BreakEvent();

// ---- own_output.cpp -------------------------------------------------------

// Notes the files behind the standard handles at start; false when one of
// them is a file that could not be identified.
bool NoteOwnFiles();
// Whether every standard handle that is a file could be identified at
// start; where one could not, the run deletes nothing: a line on standard
// error, exit code 71, before the search.
bool OwnFilesKnown();
[[noreturn]] void EndWithOwnFilesUnknown();
// The file id of an open file (FileInternalInformation); false where it
// cannot be asked.
bool FileIdOf(HANDLE file, ULONGLONG& id);
// Whether the open file is one of them: 0 when it is none, kErrorAccessDenied
// when its id and volume match one, kKeptMayBeOwnOutput when its id matches
// one whose volume is unknown (a match on the id alone only ever keeps a
// file), or the error number of a failing look.
int OwnFileStatus(HANDLE file);

// ---- files.cpp ------------------------------------------------------------

// What NtQueryInformationFile tells of an open file (its kind, size and
// last write); 0 or an error number.
int LookAt(HANDLE file, FileFacts& facts);
// Before a wait for a key: the file opened last is closed, with its id
// noted, so no other program finds it held while a person decides; its
// deletion opens it again and deletes it only while it is still that file.
void LetGoOfOpenedFile();

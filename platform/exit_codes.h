// Every exit code of every agecut program, in one table. The core, the
// personas and every system end a run with one of these names and with no
// other number; the start-up code of the real DOS program, which is
// assembly, includes this header too (preprocessed .S) and gets each name
// as an assembler symbol.
//
// AGECUT_EXIT_CODES are the codes of the tables of exit codes in README.md
// and in the manual page, AGECUT_DOS_ONLY_EXIT_CODES those the README names
// for AGECUT.COM alone; the docs test (tests/docs/) checks the tables
// against these lines, so a code is added here and in both tables at once.
#pragma once

// clang-format off
#define AGECUT_EXIT_CODES(CODE)                                                 \
  CODE(kExitDone, 0)               /* every end the program decides */          \
  CODE(kExitTimerNotStarted, 1)    /* stopwatch misuse: stopped twice */        \
  CODE(kExitTimerNotStopped, 3)    /* stopwatch misuse: read while running */   \
  CODE(kExitCommandLineRefused, 64) /* parameters that could only be taken cut */ \
  CODE(kExitOwnFilesUnknown, 71)   /* standard files that cannot be looked at */ \
  CODE(kExitOutputFailed, 74)      /* a console write or a file close failed */ \
  CODE(kExitBreak, 255)            /* the break key, where it ends the run */
#define AGECUT_DOS_ONLY_EXIT_CODES(CODE)                                        \
  CODE(kExitMachineUnfit, 69)      /* a processor, DOS or memory too small */
// clang-format on

#ifdef __ASSEMBLER__
#define AGECUT_EXIT_SYMBOL(name, code) .set name, code;
AGECUT_EXIT_CODES(AGECUT_EXIT_SYMBOL)
AGECUT_DOS_ONLY_EXIT_CODES(AGECUT_EXIT_SYMBOL)
#undef AGECUT_EXIT_SYMBOL
#else
#include <cstdint>
#define AGECUT_EXIT_CONSTANT(name, code) inline constexpr std::uint8_t name = code;
AGECUT_EXIT_CODES(AGECUT_EXIT_CONSTANT)
AGECUT_DOS_ONLY_EXIT_CODES(AGECUT_EXIT_CONSTANT)
#undef AGECUT_EXIT_CONSTANT
#endif

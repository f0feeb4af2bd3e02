// The two built programs, for the tests that run each of them.
#pragma once

#include <ostream>

namespace e2e {

struct Program {
  const char* name;
  const char* path;
  const char* tag;  // the banner's platform tag
  // The same program linked with the dynamic loader, for the tests that
  // move its clock with a preloaded library (libfaketime), which cannot
  // reach the program itself where it is linked statically.
  const char* preloadable;
};

inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

inline const Program kPrograms[] = {
    {"dos", AGECUT_DOS, "[DOS 16bit]", AGECUT_DOS_PRELOADABLE},
    {"os2", AGECUT_OS2, "[OS/2 32bit]", AGECUT_OS2_PRELOADABLE},
};

}  // namespace e2e

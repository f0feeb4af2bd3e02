// The two built programs, for the tests that run each of them.
#pragma once

#include <ostream>

namespace e2e {

struct Program {
  const char* name;
  const char* path;
  const char* tag;  // the banner's platform tag
};

inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

inline const Program kPrograms[] = {
    {"dos", AGECUT_DOS, "[DOS 16bit]"},
    {"os2", AGECUT_OS2, "[OS/2 32bit]"},
};

}  // namespace e2e

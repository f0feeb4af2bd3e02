// Texts the suites share: a short string as bytes, and the program's own
// fixed messages as a run shows them, with the line end of the layer under
// test ("\r\n" on the fake console, "\n" off a host terminal).
#pragma once

#include <string>

#include "platform/short_string.h"

namespace texts {

inline std::string Bytes(const ShortString& text) {
  return std::string(text.chars, static_cast<size_t>(text.Length()));
}

// The empty line, the banner with its platform tag (without colour codes),
// the credits and the rule.
inline std::string Banner(const std::string& tag, const std::string& end) {
  return end + "agecut v0.2 :: delete files older than xxx - " + tag + end +
         "By the agecut developers. Deletes by last-write date; /? for help." + end + std::string(80, '-') + end;
}

inline std::string Usage(const std::string& end) {
  return "usage:  agecut [options] days old to delete" + end + end + "options:" + end +
         "  /D:xxx  Files older than xx days old will be deleted." + end +
         "  /V      Verbose mode. Output what is going on." + end +
         "  /P      Prompt for confirmation on delete of each file." + end +
         "  /L      List what would be deleted; delete nothing." + end +
         "  mask    Only files matching a mask (*, ?); several may be given." + end +
         "  /?      This help screen." + end;
}

inline std::string MissingAge(const std::string& end) { return "You must specify /D:xx" + end; }

// The cutoff line of /V and /L, for a date "mm-dd-yyyy".
inline std::string Cutoff(bool list, const std::string& date, const std::string& end) {
  return std::string(list ? "Listing" : "Deleting") + " files last written on or before " + date + "." + end;
}

}  // namespace texts

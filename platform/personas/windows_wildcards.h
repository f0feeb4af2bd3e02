// Windows' rule of name masks on long names, as its file search documents
// it. Letters A-Z match without regard to case; any other character matches
// itself.
//
// "*" stands for any run of characters, dots too; "*" just before a dot
// stands for any run that does not take the name's last dot, so "*.txt"
// matches a name whose last extension is txt. A dot just before "?" or "*",
// or at the end of the mask, matches a dot or the end of the name: "*.*"
// matches every name, one without a dot too, "*." a name without an
// extension, "x." the name x. "?" matches one character, or nothing at a dot
// or at the end of the name: "a?" matches a and ab, "a??.txt" also a.txt.
//
// Windows also matches a mask against each file's short 8.3 name; this rule
// does not, for a short name only ever widens a deletion ("*.htm" would also
// take "a.html" through its short name "A~1.HTM").
#pragma once

#include "platform/short_string.h"

bool WindowsWildcardsMatch(const ShortString& mask, const ShortString& name);

// The two rules of name masks a persona can follow. Letters A-Z match
// without regard to case in both; any other character matches itself.
#pragma once

#include "platform/short_string.h"

// OS/2's rule: "*" stands for any run of characters (dots too), "?" for
// exactly one, and "*.*" matches every name, one without a dot too.
bool RunningWildcardsMatch(const ShortString& mask, const ShortString& name);

// DOS's rule. Mask and name are each split at their last dot into a name
// field and an extension field (no dot: an empty extension), and the fields
// are compared position by position as if blank-padded: "?" matches any
// character or the padding, "*" matches the rest of its field whatever
// follows it there, and a character of the mask matches only itself (never
// the padding). So "*.*" matches every name, "*" and "*." the names without
// an extension, "A?.TXT" also A.TXT. A mask with more than one dot and a
// wildcard ("*.*.*", "*.TXT.BAK", "*..") matches no name, as DOS's DEL
// finds no file for it; one without a wildcard matches only the name spelt
// so, which only a host directory can hold. DOS has at most 8 and 3 characters in
// the fields; a longer name (the host's) is compared over its whole fields.
// A mask field longer than DOS's 8 or 3 is not cut (DOS would cut it): its
// extra characters must match too, so such a mask never selects more than
// DOS would.
bool DosWildcardsMatch(const ShortString& mask, const ShortString& name);

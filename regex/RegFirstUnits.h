#pragma once
// The set of code units a match of a compiled pattern can begin with: the matcher skips
// positions whose unit is not in it. False when no such set exists (the pattern can match
// the empty string, begins with ANY or a back-reference, or is too involved to follow).

#include "regex/RegProgram.h"
#include "regex/UnitScan.h"

namespace qmregex {

bool CollectFirstUnits(const Word* prog, UnitSet& set);

}  // namespace qmregex

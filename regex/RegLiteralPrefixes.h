#pragma once
// The literals a match of a compiled pattern can begin with, when every way a match can begin
// is a literal: the alternatives of struct|union|enum, or of (struct|union) +\w+. False when
// some path begins with anything else (a class, a repetition, ANY, a back-reference), when the
// pattern can match the empty string, or when there are more than kMaxLiteralPrefixes.

#include <string>
#include <vector>

#include "regex/RegProgram.h"

namespace qmregex {

inline constexpr std::size_t kMaxLiteralPrefixes = 64;
// Longer literals are cut: a cut literal still begins every match its whole literal begins,
// and the attempt compares the rest anyway.
inline constexpr std::size_t kMaxLiteralPrefixUnits = 32;

// The leading literal of every path, in the order the matcher tries the paths (duplicates
// and literals that begin with another one included).
bool CollectLiteralPrefixes(const Word* prog, std::vector<std::u16string>& prefixes);

}  // namespace qmregex

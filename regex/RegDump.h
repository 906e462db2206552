#pragma once
// Readable listings of compiled programs, one node per line, for tests and debugging:
//
//   1: BRANCH -> 11
//   4: EXACTLY "abc" -> 11
//  11: END
//
// Each line shows the node's word index, its opcode, its argument and operand where it has
// them, and the word index of its next node ("-> 0" is never printed: no arrow means none).

#include <string>

#include "regex/RegProgram.h"

namespace qmregex {

std::string DumpPattern(const Program& program);
std::string DumpTemplate(const Program& program);

}  // namespace qmregex

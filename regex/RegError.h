#pragma once
// The engine's error codes and their fixed messages. One table serves the compile passes,
// the matcher, the template passes and the handle; a code outside it reads "Unknown error".

#include <string_view>

namespace qmregex {

enum RegErrorCode : int {
  kRegOk = 0,
  kRegNullSubject = 1,        // "NULL argument to regexec"
  kRegCorrupted = 2,          // "corrupted regexp": no program or no magic word
  kRegCorruption = 3,         // "regexp corruption": an opcode outside the table
  kRegCorruptedPointers = 4,  // "corrupted pointers": a chain ends without END
  kRegRepeatInternal = 5,     // repetition of a node that is not simple
  kRegCorruptedOpcode = 6,
  kRegNullRegsub = 7,
  kRegDamagedRegsub = 8,
  kRegDamagedMatch = 9,
  kRegNullArgument = 10,      // "NULL argument to regcomp"
  kRegTooBig = 11,            // "regexp too big"
  kRegTooManyParens = 12,     // "too many ()"
  kRegUnterminatedParen = 13, // "unterminated ()"
  kRegUnmatchedParen = 14,    // "unmatched ()"
  kRegJunkOnEnd = 15,         // "internal error: junk on end"
  kRegEmptyOperand = 16,      // "*+ operand could be empty"
  kRegNested = 17,            // "nested *?+"
  kRegBadRange = 18,          // "invalid [] range"
  kRegUnmatchedBracket = 19,  // "unmatched []"
  kRegUnexpected = 20,        // "internal error: \0|) unexpected"
  kRegFollowsNothing = 21,    // "?+* follows nothing"
  kRegTrailingBackslash = 22, // "trailing \"
  kRegWcscspn = 23,
  kRegNullRegexp = 24,        // "NULL regexp": a handle without an engine
  // Our additions: a search or replacement that stopped before its end. The caller reports
  // them and keeps its text.
  kRegInterrupted = 25,       // the cancellation flag was raised
  kRegBacktrackLimit = 26,    // the backtracking memory budget ran out
  kRegStepLimit = 27,         // the step budget ran out
  kRegSubjectTooLong = 28,    // a subject of 2^32 - 1 code units or more
  kRegTemplateTooDeep = 29,   // braces nested deeper than kMaxTemplateDepth
};

// The fixed message of a code; "Unknown error" for a code not in the table.
std::u16string_view RegErrorMessage(int code);

// True for the codes that mean "the operation stopped before its end" rather than "no match".
inline bool IsAbortError(int code) {
  return code == kRegInterrupted || code == kRegBacktrackLimit || code == kRegStepLimit ||
         code == kRegSubjectTooLong;
}

}  // namespace qmregex

/*
 * Maps an engine error code to its fixed message through a table indexed by the code, so the
 * table's order must follow the numbering of RegErrorCode.
 */
#include "regex/RegError.h"

#include <array>

namespace qmregex {

std::u16string_view RegErrorMessage(int code) {
  // Entry i is the message of code i. Entry 0 stands for kRegOk and is never returned.
  static constexpr std::array<std::u16string_view, 30> kMessages = {
      u"",
      u"NULL argument to regexec",
      u"corrupted regexp",
      u"regexp corruption",
      u"corrupted pointers",
      u"internal error: repeat count of a node that is not simple",
      u"corrupted opcode",
      u"NULL parm to regsub",
      u"damaged regexp fed to regsub",
      u"damaged match string",
      u"NULL argument to regcomp",
      u"regexp too big",
      u"too many ()",
      u"unterminated ()",
      u"unmatched ()",
      u"internal error: junk on end",
      u"*+ operand could be empty",
      u"nested *?+",
      u"invalid [] range",
      u"unmatched []",
      u"internal error: \\0|) unexpected",
      u"?+* follows nothing",
      u"trailing \\",
      u"internal error: wcscspn 0",
      u"NULL regexp",
      u"regexp search interrupted",
      u"regexp backtracking memory exhausted",
      u"regexp step limit reached",
      u"regexp subject too long",
      u"template nested too deeply",
  };
  // Code 0 and anything at or past the table's size read "Unknown error". For example, 29 gives
  // "template nested too deeply", but 30 or -1 do not.
  if (code < 1 || code >= static_cast<int>(kMessages.size())) return u"Unknown error";
  return kMessages[static_cast<std::size_t>(code)];
}

}  // namespace qmregex

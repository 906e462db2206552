/*
 * Decides whether a keystroke extends the pending group, and turns the group into one undo step,
 * leaving the group empty.
 */
#include "view/TypingGroup.h"

bool CTypingGroup::TypingContinues(char16_t ch, int32_t caret) const {
  if (caret != end) return false;
  switch (kind) {
    case kReplacing:
      // This breaks only when exactly one of ch and lastChar is a space: "ab" followed by a space
      // ends the group, but a second space joins it.
      return !((ch == u' ' || lastChar == u' ') && ch != lastChar);
    case kTyping:
      return !(ch != lastChar && (ch == u' ' || ch == u'\t'));
    default:
      return false;
  }
}

std::optional<UndoStep> CTypingGroup::Take() {
  std::optional<UndoStep> step;
  switch (kind) {
    case kDeleting:
    case kBackspacing:
      step = UndoStep{1, start, static_cast<int32_t>(deleted.size()), std::move(deleted)};
      break;
    case kReplacing:
      step = UndoStep{2, start, static_cast<int32_t>(inserted.size()), std::move(deleted)};
      break;
    case kTyping:
      step = UndoStep{0, start, end - start, {}};
      break;
    default:
      break;
  }
  kind = kNone;
  // Clearing is needed because a moved-from string is left in an unspecified state.
  deleted.clear();
  inserted.clear();
  return step;
}

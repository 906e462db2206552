#pragma once
// Keystrokes gathered into one undo step. Every rule that decides whether a keystroke joins
// the pending group or starts a new one is here:
//   - typed characters join while the caret stays at the group's end, until a space or tab
//     follows other characters (a run of typing becomes one step per word);
//   - typing that replaced a selection goes on the same way, ending at a change between a
//     space and other characters;
//   - Backspace presses join while each removes the units just before the previous one, Delete
//     presses while each removes the units at the same offset.
// Anything else (a caret move away from the group's end, Enter, paste, cut, undo, any command
// that stores a step) commits the group first.

#include <cstdint>
#include <optional>
#include <string>

// One step as the document's undo history stores it (kind 0 insertion, 1 deletion,
// 2 replacement, 3 whole text).
struct UndoStep {
  int32_t kind = 0;
  int32_t position = 0;
  int32_t length = 0;
  std::u16string text;
};

class CTypingGroup {
public:
  enum Kind : int32_t { kNone = 0, kDeleting = 1, kBackspacing = 2, kReplacing = 3, kTyping = 4 };

  int32_t kind = kNone;
  int32_t start = 0;         // first removed offset (1, 2), replaced selection's start (3), first typed offset (4)
  int32_t end = 0;           // just after the last typed unit (3, 4)
  char16_t lastChar = 0;     // the last unit typed; 13 for Enter
  std::u16string deleted;    // what the group removed, in text order (1, 2, 3)
  std::u16string inserted;   // what a replacing group typed (3)

  bool Pending() const { return kind != kNone; }
  // Whether `ch` typed at `caret`, with nothing selected, joins the pending group.
  bool TypingContinues(char16_t ch, int32_t caret) const;
  bool BackspaceContinues(int32_t caret) const { return kind == kBackspacing && start == caret; }
  bool DeleteContinues(int32_t caret) const { return kind == kDeleting && start == caret; }
  // The step the pending group stands for; the group is empty afterwards.
  std::optional<UndoStep> Take();
};

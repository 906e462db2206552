#pragma once
// What a replace command rewrites, and putting the rewritten text back as one undo step.
//
// The scope is the selection, or the whole text when nothing is selected. A box selection is
// the pieces its lines show selected (BoxRanges): each piece is rewritten on its own, so the
// text beside the box is never touched, and the pieces go back together as one replacement
// step. The scope holds copies of its texts: the rewriting runs on a worker thread while the
// window stays alive, and must not depend on the store staying as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "view/BoxSelection.h"

class CEditModel;

enum class ScopeKind { Whole, Stream, Box };

struct ReplaceScope {
  ScopeKind kind = ScopeKind::Whole;
  int32_t from = 0;  // the span the scope lies in, [from, to)
  int32_t to = 0;
  std::vector<BoxLineRange> pieces;   // Box: one range per line, in text order
  std::vector<std::u16string> texts;  // the text of each piece; Whole and Stream have one

  // Code units the scope covers.
  std::size_t Units() const;
};

ReplaceScope TakeReplaceScope(const CEditModel& edit);

// True while the model's text still holds the scope's texts where they were taken.
bool ReplaceScopeIsCurrent(const CEditModel& edit, const ReplaceScope& scope);

// Puts `results` (one per text of `scope`) in place of the scope as one undo step: the whole
// text as a whole-text step with the caret kept, a stream selection replaced and left
// selected, a box's span replaced with the box kept. False, with nothing recorded, when the
// text would stay as it is, or when it changed since the scope was taken (the results were
// made from a text that is no longer there, and would overwrite what changed).
bool PutBackReplaceScope(CEditModel& edit, const ReplaceScope& scope, std::vector<std::u16string> results);

// The view's side of caret moves and edits: every change made through the editing model ends
// in Refresh, and the edit commands that the menus and keys call.

#include <QGuiApplication>
#include <QScrollBar>

#include "core/ScribewrenDoc.h"
#include "view/FormatSelection.h"
#include "view/MyEditView.h"
#include "view/TextSource.h"

namespace {
// CanFormat offers formatting only when the document's highlightMode equals this value.
constexpr int32_t kCHighlightMode = 1;
}  // namespace

// The caret is shown at once; QTimer::start restarts a running blink timer, so the caret stays
// visible for a full interval after each change, while a stopped timer stays stopped.
void CMyEditView::RestartBlink() {
  caretBlinkOn_ = true;
  if (caretTimer_.isActive()) caretTimer_.start();
}

// Each model change ends here. The two signals fire only when a reported value actually changes,
// so a refresh that leaves selection, undo, redo and caret as they were wakes no listener.
void CMyEditView::Refresh() {
  MeasureFont();
  UpdateVScroll();
  UpdateHScroll();
  RestartBlink();
  viewport()->update();
  updateMicroFocus();
  const bool selection = edit_.HasSelection();
  const bool undo = edit_.CanUndo();
  const bool redo = edit_.CanRedo();
  if (selection != reportedSelection_ || undo != reportedUndo_ || redo != reportedRedo_) {
    reportedSelection_ = selection;
    reportedUndo_ = undo;
    reportedRedo_ = redo;
    emit editStateChanged();
  }
  if (layout_.caret != reportedCaret_) {
    reportedCaret_ = layout_.caret;
    emit caretMoved();
  }
}

// Anchor and selection end are clamped into 0..length, while caret goes to SetCaret unclamped; box
// mode is cleared, so the result is always a stream selection.
void CMyEditView::SetSelection(int32_t anchor, int32_t selEnd, int32_t caret) {
  const int32_t n = Text().Length();
  edit_.sel.anchor = std::clamp(anchor, 0, n);
  edit_.sel.selEnd = std::clamp(selEnd, 0, n);
  edit_.sel.boxMode = false;
  edit_.SetCaret(caret);
  EnsureCaretVisible();
}

void CMyEditView::EnsureCaretVisible() {
  // Scrolling comes before Refresh so the scroll bars it sets show the new position.
  layout_.ScrollToCaret(Text());
  Refresh();
}

bool CMyEditView::ReplaceSelection(std::u16string_view text) {
  const bool changed = edit_.ReplaceSelection(text);
  Refresh();
  return changed;
}

bool CMyEditView::ReplaceWholeText(std::u16string text) {
  const bool changed = edit_.ReplaceWholeText(std::move(text));
  Refresh();
  return changed;
}

// A non-null str means count units were inserted at pos, a null one that count units were erased
// there; a negative insert count is taken as zero.
void CMyEditView::OnTextChanged(int32_t pos, const char16_t* str, int32_t count) {
  if (str)
    layout_.OnInsert(Text(), pos, std::u16string_view(str, static_cast<size_t>(std::max(count, 0))));
  else
    layout_.OnErase(Text(), pos, count);
}

void CMyEditView::PushUndoStep(int32_t kind, int32_t pos, int32_t length, std::u16string text) {
  edit_.PushUndoStep(kind, pos, length, std::move(text));
  Refresh();
}

void CMyEditView::SelectAll() {
  edit_.SelectAll();
  Refresh();
  // Claimed after Refresh; a whole large document is offered lazily by ClaimPrimarySelection
  // rather than copied.
  ClaimPrimarySelection();
}

void CMyEditView::Undo() {
  edit_.Undo();
  Refresh();
}

void CMyEditView::Redo() {
  edit_.Redo();
  Refresh();
}

bool CMyEditView::CanFormat() const {
  const CScribewrenDoc* doc = edit_.Document();
  return doc && doc->highlightMode == kCHighlightMode && edit_.HasSelection();
}

void CMyEditView::Format() {
  // The horizontal extent is recomputed only when FormatSelection returns true, since a changed
  // text can change line widths.
  if (FormatSelection(edit_)) layout_.UpdateHExtent(Text());
  Refresh();
}

void CMyEditView::SetCrlfMode(bool on) {
  edit_.SetCrlfMode(on);
  Refresh();
}

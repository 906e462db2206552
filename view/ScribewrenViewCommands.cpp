// The document view's smaller commands: case conversion of the selection, bookmarks, the
// character code at the caret, and the context menu's request.

#include <QContextMenuEvent>
#include <mutex>

#include "core/ScribewrenDoc.h"
#include "view/Bookmarks.h"
#include "view/CaseConversion.h"
#include "view/CharCode.h"
#include "view/ScribewrenView.h"
#include "view/TextSource.h"

bool CScribewrenView::ConvertCase(bool upper) {
  const bool changed = ConvertSelectionCase(Edit(), upper);
  EnsureCaretVisible();
  return changed;
}

void CScribewrenView::ToggleBookmark() {
  CColorString& store = document_->text;
  const int32_t line = store.LineFromPos(Caret());
  // XOR flips only the bookmark bit and keeps the line's other state flags.
  store.SetLineState(line, static_cast<uint16_t>(store.LineState(line) ^ kLineBookmark));
  viewport()->update();
}

bool CScribewrenView::NextBookmark() { return MoveToBookmark(true); }

bool CScribewrenView::PrevBookmark() { return MoveToBookmark(false); }

bool CScribewrenView::MoveToBookmark(bool forward) {
  CColorString& store = document_->text;
  std::optional<int32_t> line;
  {
    // The lock covers both reading the caret's line and the search over the lines; it is released
    // before the caret moves.
    std::lock_guard<CThreadLock> guard(store);
    const int32_t from = store.LineFromPos(Caret());
    line = forward ? NextBookmarkedLine(store.Lines(), from) : PreviousBookmarkedLine(store.Lines(), from);
  }
  if (!line) return false;
  // The caret goes to the start of the found line, whatever its column was before.
  SetCaret(store.LineStart(*line));
  EnsureCaretVisible();
  return true;
}

bool CScribewrenView::HasBookmark() const {
  CColorString& store = document_->text;
  std::lock_guard<CThreadLock> guard(store);
  // The forward search starts from line -1, the line before the first, so the whole text is
  // searched.
  return NextBookmarkedLine(store.Lines(), -1).has_value();
}

std::optional<uint32_t> CScribewrenView::CharCodeAtCaret() const {
  const std::u16string_view text = Text().Text();
  const int32_t caret = Caret();
  // A caret at or past the end has no character: a caret of 10 in a 10-unit text gives nothing.
  if (caret < 0 || static_cast<size_t>(caret) >= text.size()) return std::nullopt;
  return StatusCharCode(text[static_cast<size_t>(caret)], document_->GetEncoding());
}

void CScribewrenView::contextMenuEvent(QContextMenuEvent* event) {
  // The caret and the selection stay where they are; the view only takes the focus.
  setFocus(Qt::MouseFocusReason);
  // Only the global position is passed on; the frame builds and shows the menu.
  emit contextMenuWanted(event->globalPos());
  event->accept();
}

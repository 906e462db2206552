/*
 * Holds a view's caret, selection and mouse state and carries out every text change against the
 * current document. Each edit reaches the text store through InsertText and EraseText, which call
 * the layout's OnInsert and OnErase, and most commands end with MarkModified and Finish to refresh
 * counts, extents and scrolling. Typing, Backspace and Delete gather into the CTypingGroup;
 * CommitTypingGroup must run before any other step is recorded so the history stays in order.
 * Other commands record one step through Record, or a whole-text snapshot before wide edits. Undo
 * callbacks from the document (OnInserted, OnRemoved) keep the layout in step when the document
 * itself changes the text.
 */
#include "view/EditModel.h"

#include <algorithm>
#include <string>

#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "view/BoxSelection.h"
#include "view/LayoutModel.h"
#include "view/TextSource.h"
#include "view/WordSelect.h"

namespace {

// The unit WithoutNuls writes in place of each NUL, the Unicode replacement character.
constexpr char16_t kReplacement = 0xFFFD;

// Enter and BoxPaste insert this, and its size (two units or one) is what Fits is asked to allow.
std::u16string_view LineEndOf(bool crlfMode) { return crlfMode ? u"\r\n" : u"\n"; }

}  // namespace

// Works on a copy, so the caller's view is never changed; an empty input gives an empty string and
// a count of 0, written only when `replaced` is not null.
std::u16string WithoutNuls(std::u16string_view text, size_t* replaced) {
  std::u16string out(text);
  size_t count = 0;
  for (char16_t& c : out) {
    if (c == 0) {
      c = kReplacement;
      ++count;
    }
  }
  if (replaced) *replaced = count;
  return out;
}

// doc_ starts null, so every change returns false until SetDocument supplies a document.
CEditModel::CEditModel(CLayoutModel& layout, ITextSource& text) : layout_(layout), text_(&text) {}

// Detaching here clears the document's listener, so it is not left pointing at a destroyed model.
CEditModel::~CEditModel() { SetDocument(nullptr); }

void CEditModel::SetDocument(CScribewrenDoc* document) {
  if (doc_) doc_->SetUndoListener(nullptr);
  doc_ = document;
  if (doc_) doc_->SetUndoListener(this);
  // The pending group is dropped without being committed, so typing begun on the old document
  // never reaches the new document's history.
  group = CTypingGroup{};
}

int32_t CEditModel::Caret() const { return layout_.caret; }

void CEditModel::SetCaret(int32_t pos) { layout_.caret = SnapCaret(text_->Text(), pos, false); }

std::u16string CEditModel::SelectedText() const {
  if (sel.boxMode) return BoxText(*text_, BoxRanges(layout_, *text_, sel), layout_.crlfMode);
  const std::u16string_view all = text_->Text();
  // Both ends are clamped to [0, length], so a selection left over from a longer text never reads
  // past the end.
  const auto from = static_cast<size_t>(std::clamp(sel.From(), 0, text_->Length()));
  const auto to = static_cast<size_t>(std::clamp(sel.To(), 0, text_->Length()));
  return std::u16string(all.substr(from, to - from));
}

// --- caret and selection -------------------------------------------------------------------

void CEditModel::MoveCaret(int32_t target, bool extend) {
  // The caret is clamped but not snapped; selEnd always follows it, and the anchor stays put when
  // extending: anchor 5, Shift+Right from 5 selects [5, 6).
  layout_.caret = std::clamp(target, 0, text_->Length());
  layout_.ScrollToCaret(*text_);
  sel.selEnd = layout_.caret;
  if (!extend) sel.anchor = layout_.caret;
}

void CEditModel::KeyMove(CaretKey key, bool extend) {
  MoveCaret(CaretKeyTarget(layout_, *text_, key, layout_.caret), extend);
}

void CEditModel::SelectAll() {
  // Only the selection changes; the caret stays where it was and nothing is scrolled.
  sel.anchor = 0;
  sel.selEnd = text_->Length();
  sel.boxMode = false;
}

// --- mouse ---------------------------------------------------------------------------------

void CEditModel::MouseDown(int64_t x, int64_t y, bool shift, bool ctrl) {
  // The box flag follows Ctrl on every press, and is set before the early return below.
  buttonDown = true;
  mouseMoved = false;
  mouseX = x;
  mouseY = y;
  sel.boxMode = ctrl;
  const int32_t p = HitTest(layout_, *text_, x, y);
  // A click on the caret itself keeps things as they are, unless a selection is to be dropped.
  if (p == layout_.caret && p == sel.anchor && p == sel.selEnd) return;
  // With Shift the anchor stays, so the click extends the existing selection to `p`. Without Shift
  // the box column is the pixel width of the line up to `p` divided by the cell width: 40 px at 8
  // px per cell gives column 5.
  if (!shift) {
    sel.anchor = p;
    // An empty box at the click until the first move spans it.
    const int32_t line = text_->LineFromPos(p);
    const int32_t start = text_->LineStart(line);
    sel.boxTop = sel.boxBottom = line;
    sel.boxLeft = sel.boxRight = static_cast<int32_t>(
        layout_.TextWidth(text_->Text().substr(static_cast<size_t>(start), static_cast<size_t>(p - start))) /
        layout_.charWidth);
  }
  sel.selEnd = p;
  layout_.caret = p;
}

void CEditModel::MouseMove(int64_t x, int64_t y) {
  // The position is kept even with the button up, because AutoScrollTick replays the last known
  // position.
  mouseMoved = true;
  mouseX = x;
  mouseY = y;
  if (!buttonDown) return;
  // The anchor stays fixed while dragging; only the caret and selEnd follow the hit position.
  layout_.caret = sel.selEnd = HitTest(layout_, *text_, x, y);
  if (sel.boxMode) BoxFromMouse();
}

void CEditModel::MouseUp() {
  buttonDown = false;
  mouseMoved = false;
  // The box is worked out once more from the final mouse position at release.
  if (sel.boxMode) BoxFromMouse();
}

void CEditModel::BoxFromMouse() {
  // Rows come from the anchor's and selEnd's lines, in either order. The anchor's column comes
  // from text width, the moving column from raw pixels: mouseX 100, origin 20, 8 px cells gives
  // column 10.
  const int32_t anchor = std::clamp(sel.anchor, 0, text_->Length());
  const int32_t a = text_->LineFromPos(anchor);
  const int32_t b = text_->LineFromPos(std::clamp(sel.selEnd, 0, text_->Length()));
  sel.boxTop = std::max(std::min(a, b), 0);
  sel.boxBottom = std::max(a, b);
  const int32_t start = text_->LineStart(a);
  const int64_t anchorCol =
      layout_.TextWidth(text_->Text().substr(static_cast<size_t>(start), static_cast<size_t>(anchor - start))) /
      layout_.charWidth;
  // The box's moving side follows the mouse, not the character under it.
  const int64_t mouseCol = (mouseX - layout_.XOrigin()) / layout_.charWidth;
  // Columns left of the text origin become 0; int64 pixel maths never wraps into a negative int32.
  const auto clampCol = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
  sel.boxLeft = clampCol(std::min(anchorCol, mouseCol));
  sel.boxRight = clampCol(std::max(anchorCol, mouseCol));
}

bool CEditModel::DoubleClick(int64_t x, int64_t y) {
  const std::optional<WordRange> word = WordAt(text_->Text(), HitTest(layout_, *text_, x, y), wordMode);
  // With no word at the hit nothing changes, and wordMode is left as it was.
  if (!word) return false;
  sel.anchor = word->from;
  sel.selEnd = word->to;
  // Each successful double-click flips the definition, so repeated double-clicks alternate between
  // the two word kinds.
  wordMode = !wordMode;
  layout_.caret = sel.selEnd;
  return true;
}

void CEditModel::AutoScrollTick() {
  // With the button up no drag is in progress, so the timer tick does nothing.
  if (!buttonDown) return;
  layout_.AutoScroll(mouseX, mouseY);
  // A mouse held still outside the window sends no moves: the selection follows the scrolling.
  MouseMove(mouseX, mouseY);
}

// --- primitives ----------------------------------------------------------------------------

bool CEditModel::Fits(int64_t units) const {
  // A change that does not grow the text always fits. The sum is taken in int64, so a length near
  // INT32_MAX plus a large paste cannot overflow.
  if (units <= 0 || static_cast<int64_t>(text_->Length()) + units <= maxLength) return true;
  // The digits are ASCII, so widening each char to char16_t spells the number correctly.
  const std::string limit = std::to_string(maxLength);
  ShowMessage(u"The text would grow past " + std::u16string(limit.begin(), limit.end()) +
                  u" characters, more than a document can hold. Nothing was changed.",
              MessageIcon::Warning);
  return false;
}

bool CEditModel::InsertText(int32_t pos, std::u16string_view text) {
  // Empty text succeeds without touching the store. The store is changed first so the layout reads
  // the new units, and a refused insert leaves the layout untouched.
  if (!doc_) return false;
  if (text.empty()) return true;
  if (!doc_->text.Insert(pos, text)) return false;
  layout_.OnInsert(*text_, pos, text);
  return true;
}

bool CEditModel::EraseText(int32_t pos, int32_t count) {
  // The count is clipped to the rest of the text (length 10, pos 8, count 5 removes 2). The layout
  // hears the erase before the store changes, while the units are still there to measure.
  if (!doc_ || pos < 0 || pos > text_->Length()) return false;
  count = std::min(count, text_->Length() - pos);
  if (count <= 0) return true;
  layout_.OnErase(*text_, pos, count);
  return doc_->text.Erase(pos, count);
}

void CEditModel::MarkModified() {
  if (doc_) doc_->SetModifiedFlag(true);
}

void CEditModel::Finish() {
  // Line count first, then rows and width, and scrolling last so the scroll works from the new
  // extents.
  layout_.UpdateLineCount(*text_);
  layout_.RefreshRowCount();
  layout_.UpdateHExtent(*text_);
  layout_.ScrollToCaret(*text_);
}

void CEditModel::AfterWholeText() {
  layout_.OnTextReplaced(*text_);
  // The top row is clamped into the new row range, 0 when the text has no rows.
  layout_.topRow = std::clamp(layout_.topRow, 0, std::max(layout_.rowCount - 1, 0));
  if (!layout_.wrapLines) layout_.hScroll = 0;
  // The old caret is clamped and snapped into the new text, and the selection collapses onto it.
  SetCaret(layout_.caret);
  sel.Collapse(layout_.caret);
  sel.boxMode = false;
  layout_.layoutChanged = true;
  Finish();
}

void CEditModel::Record(const UndoStep& step) {
  // Callers must have a document; the step carries the caret position at the moment it is
  // recorded.
  doc_->RecordStep(step.kind, step.position, step.length, step.text, layout_.caret);
}

void CEditModel::CommitTypingGroup() {
  if (!doc_) return;
  // Nothing is recorded when the group holds no pending step.
  if (std::optional<UndoStep> step = group.Take()) Record(*step);
}

void CEditModel::PushUndoStep(int32_t kind, int32_t pos, int32_t length, std::u16string text) {
  if (!doc_) return;
  CommitTypingGroup();
  // The group goes first so its step precedes this one in the history.
  Record(UndoStep{kind, pos, length, std::move(text)});
}

// --- typing --------------------------------------------------------------------------------

bool CEditModel::TypeChar(char16_t ch, bool shift) {
  // Order() makes anchor <= selEnd, which every later step here assumes.
  if (!doc_) return false;
  sel.Order();
  // Code units 0 to 30 other than tab insert nothing; the caret is only scrolled into view.
  if (ch <= 30 && ch != u'\t') {
    layout_.ScrollToCaret(*text_);
    return false;
  }
  // Tab over any non-empty selection, box or stream, indents its lines instead of replacing them.
  if (ch == u'\t' && !sel.Empty()) return BlockIndent(shift);
  // Typing over a box removes the box first: what is replaced is what the paint shows selected.
  if (sel.boxMode && !sel.Empty() && !DeleteBox()) return false;

  if (!sel.Empty()) {
    const int32_t from = sel.anchor;
    const int32_t count = sel.selEnd - sel.anchor;
    // Replacing 3 units with one asks Fits for -2, which always passes.
    if (!Fits(1 - static_cast<int64_t>(count))) return false;
    CommitTypingGroup();
    group.kind = CTypingGroup::kReplacing;
    group.start = from;
    group.deleted = std::u16string(text_->Text().substr(static_cast<size_t>(from), static_cast<size_t>(count)));
    group.inserted.assign(1, ch);
    EraseText(from, count);
    sel.Collapse(layout_.caret);
  } else {
    if (!Fits(1)) return false;
    // A continuing kTyping group only has its end moved; a continuing replacement also collects
    // the unit in `inserted` for its undo step.
    if (!group.TypingContinues(ch, layout_.caret)) {
      CommitTypingGroup();
      group.kind = CTypingGroup::kTyping;
      group.start = layout_.caret;
    } else if (group.kind == CTypingGroup::kReplacing) {
      group.inserted.push_back(ch);
    }
  }
  group.lastChar = ch;
  // The end is set before the insert, as the caret plus the unit about to go in.
  group.end = layout_.caret + 1;
  InsertText(layout_.caret, std::u16string_view(&ch, 1));
  sel.Collapse(layout_.caret);
  MarkModified();
  Finish();
  return true;
}

bool CEditModel::TypeText(std::u16string_view text) {
  bool changed = false;
  // Every unit goes through TypeChar, so a committed string merges into the typing group like
  // keystrokes; the result is true if any unit went in.
  for (char16_t c : WithoutNuls(text)) changed = TypeChar(c) || changed;
  return changed;
}

bool CEditModel::RemoveSelection() {
  // The flag makes the following Cut return nothing, so Backspace and Delete never hand text to
  // the clipboard.
  deleteOnly = true;
  const int32_t before = text_->Length();
  Cut();
  // Success is judged by a change in length alone.
  return text_->Length() != before;
}

bool CEditModel::EndDeletion(bool changed) {
  sel.Collapse(layout_.caret);
  if (changed) MarkModified();
  Finish();
  return changed;
}

bool CEditModel::Backspace() {
  if (!doc_) return false;
  sel.Order();
  // A selection is removed whole instead of one character.
  if (!sel.Empty() && sel.anchor >= 0) return RemoveSelection();
  const int32_t caret = layout_.caret;
  // At offset 0 there is nothing to remove; the call still collapses the selection and finishes.
  if (caret <= 0) return EndDeletion(false);
  if (group.Pending() && !group.BackspaceContinues(caret)) CommitTypingGroup();
  // One press removes one character: a CR LF pair in CR LF mode, a surrogate pair always.
  const int32_t n = caret - CaretKeyTarget(layout_, *text_, CaretKey::Left, caret);
  const std::u16string units(text_->Text().substr(static_cast<size_t>(caret - n), static_cast<size_t>(n)));
  // Units are put in front because Backspace works leftward: removing "c" then "b" from "abc"
  // builds "bc".
  if (group.BackspaceContinues(caret))
    group.deleted.insert(0, units);
  else
    group.deleted = units;
  group.start = caret - n;
  group.kind = CTypingGroup::kBackspacing;
  return EndDeletion(EraseText(caret - n, n));
}

bool CEditModel::Delete() {
  if (!doc_) return false;
  sel.Order();
  // As in Backspace, a selection is removed whole.
  if (!sel.Empty() && sel.anchor >= 0) return RemoveSelection();
  const int32_t caret = layout_.caret;
  if (caret < 0 || caret >= text_->Length()) return EndDeletion(false);
  if (group.Pending() && !group.DeleteContinues(caret)) CommitTypingGroup();
  const int32_t n = CaretKeyTarget(layout_, *text_, CaretKey::Right, caret) - caret;
  const std::u16string units(text_->Text().substr(static_cast<size_t>(caret), static_cast<size_t>(n)));
  // Delete keeps the caret still while the following text slides in, so continuing deletions
  // append and keep the group's start.
  if (group.DeleteContinues(caret)) {
    group.deleted.append(units);
  } else {
    group.start = caret;
    group.deleted = units;
  }
  group.kind = CTypingGroup::kDeleting;
  return EndDeletion(EraseText(caret, n));
}

bool CEditModel::Enter() {
  if (!doc_) return false;
  const std::u16string_view lineEnd = LineEndOf(layout_.crlfMode);
  if (!Fits(static_cast<int64_t>(lineEnd.size()))) return false;
  CommitTypingGroup();
  // 13 is stored whichever line end was inserted.
  group.lastChar = 13;
  group.start = layout_.caret;
  group.kind = CTypingGroup::kTyping;
  InsertText(layout_.caret, lineEnd);
  group.end = layout_.caret;
  sel.Collapse(layout_.caret);
  MarkModified();
  Finish();
  return true;
}

bool CEditModel::BlockIndent(bool unindent) {
  if (!doc_) return false;
  sel.Order();
  const int32_t a = text_->LineFromPos(sel.anchor);
  const int32_t b = text_->LineFromPos(sel.selEnd);
  // Offset of the LF that ends `line`, or the text length for the last line.
  const auto lineEnd = [this](int32_t line) {
    return line + 1 < text_->LineCount() ? text_->LineStart(line + 1) - 1 : text_->Length();
  };
  if (!unindent && !Fits(static_cast<int64_t>(b) - a + 1)) return false;
  CommitTypingGroup();
  sel.anchor = text_->LineStart(a);
  const int32_t oldEnd = lineEnd(b);
  const std::u16string old(text_->Text().substr(static_cast<size_t>(sel.anchor), static_cast<size_t>(oldEnd - sel.anchor)));
  bool changed = false;
  // LineStart is read afresh on each pass, so the starts of later lines reflect the units already
  // added or removed above them.
  for (int32_t line = a; line <= b; ++line) {
    const int32_t s = text_->LineStart(line);
    if (!unindent) {
      changed = InsertText(s, u"\t") || changed;
    } else if (s < text_->Length() && (text_->Text()[static_cast<size_t>(s)] == u'\t' || text_->Text()[static_cast<size_t>(s)] == u' ')) {
      changed = EraseText(s, 1) || changed;
    }
  }
  // The selection now covers the touched lines whole, from the first line's start to the last
  // line's end.
  sel.selEnd = lineEnd(b);
  // Nothing to unindent stores no step and leaves the document as it was.
  if (changed) {
    // The step keeps the old text and the new span's length, so undo restores all lines at once.
    Record(UndoStep{2, sel.anchor, sel.selEnd - sel.anchor, old});
    MarkModified();
  }
  group.kind = CTypingGroup::kNone;
  Finish();
  return changed;
}

// --- selection replacement, clipboard ------------------------------------------------------

bool CEditModel::ReplaceSelection(std::u16string_view input) {
  if (!doc_) return false;
  sel.Order();
  // The selection is ordered and clamped first, so `from` and `count` describe real text.
  sel.Clamp(text_->Length());
  if (sel.Empty()) return false;
  const std::u16string text = WithoutNuls(input);
  const int32_t from = sel.anchor;
  const int32_t count = sel.selEnd - sel.anchor;
  // Identical replacement text changes nothing and records nothing.
  const std::u16string_view old = text_->Text().substr(static_cast<size_t>(from), static_cast<size_t>(count));
  if (old == text) return false;
  if (!Fits(static_cast<int64_t>(text.size()) - count)) return false;
  CommitTypingGroup();
  // Recorded before EraseText, because `old` views the store's text, which the erase changes.
  Record(UndoStep{2, from, static_cast<int32_t>(text.size()), std::u16string(old)});
  EraseText(from, count);
  if (!text.empty()) InsertText(from, text);
  // The anchor stays at `from`, so the new text ends up selected.
  sel.selEnd = layout_.caret;
  MarkModified();
  layout_.layoutChanged = true;
  Finish();
  return true;
}

bool CEditModel::DeleteBox() {
  // Box mode ends even when nothing is removed.
  const std::vector<BoxLineRange> ranges = BoxRanges(layout_, *text_, sel);
  sel.boxMode = false;
  if (ranges.empty()) return true;
  const int32_t first = ranges.front().from;
  const int32_t last = ranges.back().to;
  int64_t removed = 0;
  for (const BoxLineRange& r : ranges) removed += r.to - r.from;
  if (removed > 0) {
    // One step for the whole box, so one undo brings every line back.
    CommitTypingGroup();
    // The step's length is what remains of the span: ranges [2,4) and [10,12) give first 2, last
    // 12, removed 4, length 6, with the 10 original units saved.
    Record(UndoStep{2, first, static_cast<int32_t>(last - first - removed),
                    std::u16string(text_->Text().substr(static_cast<size_t>(first), static_cast<size_t>(last - first)))});
    // Erasing from the last line back keeps the offsets of the earlier ranges valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) EraseText(it->from, it->to - it->from);
    MarkModified();
  }
  layout_.caret = first;
  sel.Collapse(first);
  return true;
}

std::optional<std::u16string> CEditModel::Cut() {
  // The flag is read and cleared first, so it affects this call only, even when the call returns
  // early.
  const bool onlyDelete = deleteOnly;
  deleteOnly = false;
  if (!doc_) return std::nullopt;
  sel.Order();
  std::u16string removed;
  if (sel.boxMode) {
    // The text is taken before anything is removed.
    removed = SelectedText();
    DeleteBox();
  } else {
    // An empty stream selection cuts nothing and skips Finish.
    if (sel.Empty()) return std::nullopt;
    removed = SelectedText();
    // The removal goes through ReplaceSelection so that it is recorded as one step.
    ReplaceSelection(u"");
  }
  sel.boxMode = false;
  sel.selEnd = sel.anchor;
  layout_.layoutChanged = true;
  Finish();
  if (onlyDelete) return std::nullopt;
  return removed;
}

bool CEditModel::Paste(std::u16string_view input) {
  if (!doc_) return false;
  size_t nuls = 0;
  const std::u16string text = WithoutNuls(input, &nuls);
  // Each NUL is still pasted, as U+FFFD, after the warning.
  if (nuls > 0)
    ShowMessage(u"The pasted text held NUL characters, which a document cannot keep; each was pasted as U+FFFD.",
                MessageIcon::Warning);
  if (text.empty()) return false;
  sel.Order();
  bool changed;
  if (sel.boxMode && !sel.Empty()) {
    // The box goes first, then the text is put in as a box at its top left.
    if (!DeleteBox()) return false;
    // DeleteBox clears box mode, so it is set again for the box paste at the caret DeleteBox left.
    sel.boxMode = true;
    changed = BoxPaste(text);
  } else if (!sel.Empty()) {
    changed = ReplaceSelection(text);
  } else if (sel.boxMode) {
    changed = BoxPaste(text);
  } else {
    if (!Fits(static_cast<int64_t>(text.size()))) return false;
    CommitTypingGroup();
    // An insertion step records the pasted length and no removed text.
    Record(UndoStep{0, layout_.caret, static_cast<int32_t>(text.size()), {}});
    changed = InsertText(layout_.caret, text);
    sel.Collapse(layout_.caret);
  }
  if (changed) MarkModified();
  layout_.layoutChanged = true;
  Finish();
  return changed;
}

bool CEditModel::BoxPaste(std::u16string_view text) {
  const bool crlf = layout_.crlfMode;
  const std::u16string_view all = text_->Text();
  const int32_t caretLine = text_->LineFromPos(layout_.caret);
  const int32_t caretStart = text_->LineStart(caretLine);
  // x is the pixel width of the caret's line up to the caret; each piece goes in at that width on
  // successive lines.
  const int64_t x = layout_.TextWidth(all.substr(static_cast<size_t>(caretStart), static_cast<size_t>(layout_.caret - caretStart)));
  const int64_t pieces = std::count(text.begin(), text.end(), u'\n') + 1;
  // Each piece may need a new line end and spaces out to the caret's column.
  if (!Fits(static_cast<int64_t>(text.size()) + pieces * (2 + x / layout_.charWidth))) return false;
  CommitTypingGroup();
  // Edits are scattered over many lines, so the whole text is saved for undo instead of single
  // steps.
  doc_->RecordWholeText(layout_.caret);
  size_t from = 0;
  for (int32_t k = 0;; ++k) {
    const size_t lf = text.find(u'\n', from);
    std::u16string_view piece = text.substr(from, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - from);
    const int32_t line = caretLine + k;
    // Lines past the end of the text are created one line end at a time.
    if (line >= text_->LineCount()) InsertText(text_->Length(), LineEndOf(crlf));
    const std::u16string_view now = text_->Text();
    const int32_t s = text_->LineStart(line);
    const int32_t e = line + 1 < text_->LineCount() ? text_->LineStart(line + 1) - 1 : text_->Length();
    int32_t at = OffsetReachingWidth(layout_, now, s, e, x);
    // In CR LF mode the insertion point steps back before a CR so it never splits the pair.
    if (crlf && at > s && now[static_cast<size_t>(at) - 1] == u'\r') --at;
    at = SnapCaret(now, at, false);
    // A piece's own trailing CR is dropped, since the line it joins keeps its own line end.
    if (crlf && !piece.empty() && piece.back() == u'\r') piece.remove_suffix(1);
    const int64_t width = layout_.TextWidth(now.substr(static_cast<size_t>(s), static_cast<size_t>(at - s)));
    // Short lines are padded, rounding up: width 30 against x 40 with 8 px cells gives (10 + 7) /
    // 8 = 2 spaces.
    const int64_t pad = width < x ? (x - width + layout_.charWidth - 1) / layout_.charWidth : 0;
    std::u16string put(static_cast<size_t>(pad), u' ');
    put.append(piece);
    InsertText(at, put);
    if (lf == std::u16string_view::npos) break;
    from = lf + 1;
  }
  sel.Collapse(layout_.caret);
  return true;
}

bool CEditModel::ReplaceWholeText(std::u16string text) {
  if (!doc_) return false;
  text = WithoutNuls(text);
  {
    const std::u16string_view now = text_->Text();
    if (now == text) return false;
  }
  if (text.size() > static_cast<size_t>(maxLength)) {
    // Fits is called only to raise the message; the edit is refused regardless.
    Fits(static_cast<int64_t>(text.size()) - text_->Length());
    return false;
  }
  CommitTypingGroup();
  doc_->RecordWholeText(layout_.caret);
  // Assign is bracketed by BeginUpdate and EndUpdate, and the layout is rebuilt afterwards by
  // AfterWholeText rather than per edit.
  doc_->text.BeginUpdate();
  doc_->text.Assign(std::move(text));
  doc_->text.EndUpdate();
  AfterWholeText();
  MarkModified();
  return true;
}

bool CEditModel::ReplaceRange(int32_t from, int32_t count, std::u16string_view input) {
  if (!doc_ || from < 0 || count < 0 || from > text_->Length()) return false;
  // A count past the end is clipped, so the range always lies within the text.
  count = std::min(count, text_->Length() - from);
  const std::u16string text = WithoutNuls(input);
  const std::u16string old(text_->Text().substr(static_cast<size_t>(from), static_cast<size_t>(count)));
  if (old == text) return false;
  if (!Fits(static_cast<int64_t>(text.size()) - count)) return false;
  // The caret is saved here and set back after the edit, clamped and snapped into the new text.
  const int32_t caret = layout_.caret;
  CommitTypingGroup();
  Record(UndoStep{2, from, static_cast<int32_t>(text.size()), old});
  EraseText(from, count);
  if (!text.empty()) InsertText(from, text);
  sel.Clamp(text_->Length());
  SetCaret(caret);
  MarkModified();
  layout_.layoutChanged = true;
  Finish();
  return true;
}

// --- undo ----------------------------------------------------------------------------------

bool CEditModel::CanUndo() const { return doc_ && (group.Pending() || doc_->CanUndo()); }

// While a group is pending, redo is refused, because committing the group would record a new step
// first.
bool CEditModel::CanRedo() const { return doc_ && !group.Pending() && doc_->CanRedo(); }

bool CEditModel::Undo() {
  if (!doc_) return false;
  // Committing first lets the pending typing be the step that is undone.
  CommitTypingGroup();
  if (!doc_->CanUndo()) return false;
  doc_->undoRecord.previousKind = doc_->undoRecord.kind;
  // The kind is read before Undo, which may change the record.
  const bool whole = doc_->undoRecord.kind == kUndoWholeText;
  doc_->Undo();
  group.kind = CTypingGroup::kNone;
  if (whole) AfterWholeText();
  SetCaret(layout_.caret);
  // The selection's ends no longer mean anything in the restored text.
  sel.Collapse(layout_.caret);
  sel.boxMode = false;
  layout_.layoutChanged = true;
  MarkModified();
  Finish();
  return true;
}

bool CEditModel::Redo() {
  if (!CanRedo()) return false;
  doc_->Redo();
  // Here the kind is read after Redo, from the step just applied.
  if (doc_->undoRecord.kind == kUndoWholeText) AfterWholeText();
  SetCaret(layout_.caret);
  sel.Collapse(layout_.caret);
  sel.boxMode = false;
  group.kind = CTypingGroup::kNone;
  layout_.layoutChanged = true;
  MarkModified();
  Finish();
  return true;
}

// Called while the document applies undo steps; the store has already changed.
void CEditModel::OnRemoved(int32_t pos, int32_t count) { layout_.OnErase(*text_, pos, count); }

void CEditModel::OnInserted(int32_t pos, int32_t count) {
  // The inserted units are read back from the text, which already holds them.
  layout_.OnInsert(*text_, pos, text_->Text().substr(static_cast<size_t>(pos), static_cast<size_t>(count)));
}

void CEditModel::OnSelectionCleared() {
  // The caret is clamped because the text may have shrunk beneath it.
  sel.Collapse(std::clamp(layout_.caret, 0, text_->Length()));
  sel.boxMode = false;
}

void CEditModel::SetCrlfMode(bool on) {
  // Setting the mode it already has does nothing.
  if (layout_.crlfMode == on) return;
  layout_.crlfMode = on;
  // A CR is one cell wide in LF mode and none in CR LF mode: every cached width may change.
  layout_.MeasureAllLines(*text_);
  if (layout_.wrapLines) layout_.BuildWrapRows();
  layout_.layoutChanged = true;
  // Caret, anchor and selEnd are each snapped under the new mode.
  layout_.caret = SnapCaret(text_->Text(), layout_.caret, on);
  sel.anchor = SnapCaret(text_->Text(), sel.anchor, on);
  sel.selEnd = SnapCaret(text_->Text(), sel.selEnd, on);
  Finish();
}

#pragma once
// The editing core of a view, free of Qt: caret and selection moves, the mouse's selection
// (click, shift-click, drag, box drag, double-click words, auto-scroll), and every change of
// the text (typing with its undo groups, Backspace, Delete, Enter, block indent, replacing the
// selection, cut, copy, paste in stream and box form, undo and redo). The view translates Qt's
// events into these calls and then repaints; tests drive it directly.
//
// Every change goes through InsertText and EraseText, which keep the text store and the
// layout's caches in step (the store first for an insert, last for an erase), and is recorded
// in the document's undo history: by the typing group (TypingGroup.h) or as one step per
// command. The model also hears the document's undo steps (IUndoListener) and keeps the caches
// in step with them.
//
// Invariants after every operation: 0 <= caret, anchor, selEnd <= text length; the caret never
// stands inside a surrogate pair; the layout's caches match the text (CLayoutModel::Check).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/Undo.h"
#include "view/CaretGeometry.h"
#include "view/Selection.h"
#include "view/TypingGroup.h"

class CLayoutModel;
class CScribewrenDoc;
class ITextSource;

class CEditModel : public IUndoListener {
public:
  CEditModel(CLayoutModel& layout, ITextSource& text);
  ~CEditModel() override;
  CEditModel(const CEditModel&) = delete;
  CEditModel& operator=(const CEditModel&) = delete;

  // The document whose text `text` reads; none makes the model read-only. The model becomes
  // the document's undo listener.
  void SetDocument(CScribewrenDoc* document);
  CScribewrenDoc* Document() const { return doc_; }
  bool CanEdit() const { return doc_ != nullptr; }

  CSelection sel;
  CTypingGroup group;
  // The next cut only deletes: set by Backspace and Delete when they remove a selection.
  bool deleteOnly = false;
  // The largest text the document may grow to; an edit that would pass it changes nothing.
  int32_t maxLength = std::numeric_limits<int32_t>::max();

  int32_t Caret() const;
  // Places the caret (clamped to the text, never inside a character) without touching the
  // selection.
  void SetCaret(int32_t pos) override;
  bool HasSelection() const { return !sel.Empty(); }
  // The selected text as copy puts it on the clipboard: the stream, or the box's lines.
  std::u16string SelectedText() const;

  // --- caret and selection ---
  // The one path of caret moves: caret to `target`, scrolled into view, selEnd with it and the
  // anchor too unless `extend`.
  void MoveCaret(int32_t target, bool extend);
  void KeyMove(CaretKey key, bool extend);
  void SelectAll();

  // --- the mouse, in client pixels ---
  bool buttonDown = false;
  bool mouseMoved = false;
  int64_t mouseX = 0;
  int64_t mouseY = 0;
  bool wordMode = false;  // the definition the next double-click uses (WordSelect.h)
  void MouseDown(int64_t x, int64_t y, bool shift, bool ctrl);
  void MouseMove(int64_t x, int64_t y);
  void MouseUp();
  // True when a word was selected.
  bool DoubleClick(int64_t x, int64_t y);
  // One tick of the auto-scroll timer while the button is down.
  void AutoScrollTick();
  void BoxFromMouse();

  // --- changes; each returns true when the text changed ---
  // A typed code unit; TAB with a selection indents (unindents with `shift`) its lines.
  bool TypeChar(char16_t ch, bool shift = false);
  // Text entered as if typed unit by unit (an input method's commit).
  bool TypeText(std::u16string_view text);
  bool Backspace();
  bool Delete();
  bool Enter();
  bool BlockIndent(bool unindent);
  // Puts `text` in place of the (stream) selection as one replacement step and leaves it
  // selected. False when nothing is selected or the selection already holds `text`.
  bool ReplaceSelection(std::u16string_view text);
  // Removes the selection; the removed text for the clipboard, or nothing when the cut only
  // deleted (deleteOnly) or nothing was selected.
  std::optional<std::u16string> Cut();
  bool Paste(std::u16string_view text);
  // Replaces the whole text as one whole-text step (the list and replace-all commands).
  bool ReplaceWholeText(std::u16string text);
  // Puts `text` in place of [from, from + count) as one replacement step; the caret and the
  // selection stay where they were (kept inside the text). False when the range already
  // reads `text` or the edit would not fit.
  bool ReplaceRange(int32_t from, int32_t count, std::u16string_view text);
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void CommitTypingGroup();
  // Stores one step with the caret; a pending typing group is committed first, so the history
  // always describes the text step by step.
  void PushUndoStep(int32_t kind, int32_t pos, int32_t length, std::u16string text);
  // Commands 104 and 105; the caches are measured again for the CR's new width.
  void SetCrlfMode(bool on);

  // --- the primitives every change goes through ---
  bool InsertText(int32_t pos, std::u16string_view text);
  bool EraseText(int32_t pos, int32_t count);
  // Whether the text may grow by `units`; raises the message when not.
  bool Fits(int64_t units) const;
  // After a wholesale change of the text: the caches measured afresh, the selection on the caret.
  void AfterWholeText();
  void MarkModified();

  // IUndoListener: the document applies an undo step.
  void OnRemoved(int32_t pos, int32_t count) override;
  void OnInserted(int32_t pos, int32_t count) override;
  void OnSelectionCleared() override;

  CLayoutModel& Layout() { return layout_; }
  const CLayoutModel& Layout() const { return layout_; }
  const ITextSource& Text() const { return *text_; }
  // The text the model reads (the view's source changes with its document).
  void SetSource(ITextSource& text) { text_ = &text; }

private:
  // The counts, extents and scroll position after a change.
  void Finish();
  bool BoxPaste(std::u16string_view text);
  // Backspace and Delete on a selection: removed as a cut that leaves the clipboard alone.
  bool RemoveSelection();
  bool EndDeletion(bool changed);
  bool DeleteBox();
  void Record(const UndoStep& step);

  CLayoutModel& layout_;
  ITextSource* text_;
  CScribewrenDoc* doc_ = nullptr;
};

// Text from outside (the clipboard, an input method, a script) with every NUL replaced by
// U+FFFD: the store ends a text at its first NUL, so a NUL kept would cut off the rest.
// `replaced` receives the number replaced.
std::u16string WithoutNuls(std::u16string_view text, size_t* replaced = nullptr);

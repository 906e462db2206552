// The commands of the Editor object that this editor carries out: caret and selection moves,
// editing, the clipboard, undo, saving, find and replace, bookmarks and case. A command's
// arguments arrive as texts; numbers among them are read as whole numbers.

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <unordered_map>

#include "core/ScribewrenDoc.h"
#include "macro/EditorDocumentCommands.h"
#include "macro/EditorMethodTable.h"
#include "macro/EditorMethods.h"
#include "macro/EditorObject.h"
#include "view/ScribewrenView.h"
#include "view/TextSource.h"
#include "view/WordSelect.h"

namespace {

using Args = std::vector<ScriptValue>;

// The result of every command that succeeds without a value; each return copies it.
const ScriptCallResult kDone = ScriptCallResult::Value({});

// The error text starts with the command's name, so "Jump: the line must be a number" tells the
// script's author which call failed.
ScriptCallResult Fail(const QString& name, const QString& why) {
  return ScriptCallResult::Fail(name + QStringLiteral(": ") + why);
}

std::u16string U16(const QString& s) { return s.toStdU16String(); }
// The length is passed explicitly, so the view does not need to end with a NUL.
QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// A command's numeric argument, read from its text ("12", " 3 "); `absent` when not given.
std::optional<int32_t> Number(const Args& args, size_t i, int32_t absent) {
  if (i >= args.size() || args[i].type == ScriptValue::Type::Empty) return absent;
  return args[i].ToInt();
}

// Both helpers ask e.View() on every call rather than keeping the view, so a command always acts
// on the view the editor object names at that moment.
CEditModel& Model(CEditorObject& e) { return e.View().Edit(); }
const ITextSource& Text(CEditorObject& e) { return e.View().Text(); }

// The position just before the next line's start, i.e. that line break's last unit; the text's
// length on the last line. In "ab\ncd", LineEnd(0) is 2. In CR LF mode the CR stays inside the
// range.
int32_t LineEnd(const ITextSource& text, int32_t line) {
  return line + 1 < text.LineCount() ? text.LineStart(line + 1) - 1 : text.Length();
}

// --- moves -----------------------------------------------------------------------------------

template <CaretKey key, bool extend>
ScriptCallResult Key(CEditorObject& e, const Args&, const QString&) {
  // Each move leaves box mode first, so a script's key moves always work on a stream selection.
  // The table instantiates this once per key and flag, e.g. Up_Sel is Key<Up, true>.
  Model(e).sel.boxMode = false;
  Model(e).KeyMove(key, extend);
  e.Touched();
  return kDone;
}

template <bool end, bool extend>
ScriptCallResult FileEdge(CEditorObject& e, const Args&, const QString&) {
  Model(e).sel.boxMode = false;
  // Moves to 0 or to the text's length; with extend, the anchor stays put and the selection grows
  // to the edge.
  Model(e).MoveCaret(end ? Text(e).Length() : 0, extend);
  e.Touched();
  return kDone;
}

// Up or down by a page (or half of one) of the window's lines.
template <bool down, bool half, bool extend>
ScriptCallResult Page(CEditorObject& e, const Args&, const QString&) {
  // A pageLines below 1 is raised to 1, so a command always moves at least one line. A half page
  // of 25 lines is 12, and of 1 line still 1.
  int32_t lines = std::max(e.View().Layout().pageLines, 1);
  if (half) lines = std::max(lines / 2, 1);
  Model(e).sel.boxMode = false;
  // The page is walked as single Up or Down moves, so each step follows KeyMove's own caret rules.
  for (int32_t i = 0; i < lines; ++i) Model(e).KeyMove(down ? CaretKey::Down : CaretKey::Up, extend);
  e.Touched();
  return kDone;
}

// Jump(line): the caret to the start of the line, counted from 1 (the last line at most).
ScriptCallResult Jump(CEditorObject& e, const Args& args, const QString& name) {
  const std::optional<int32_t> line = Number(args, 0, 1);
  if (!line) return Fail(name, QStringLiteral("the line must be a number"));
  const ITextSource& text = Text(e);
  const int32_t index = std::clamp(*line - 1, 0, text.LineCount() - 1);
  Model(e).sel.boxMode = false;
  Model(e).MoveCaret(text.LineStart(index), false);
  e.Touched();
  return kDone;
}

// MoveCursor(line, column): both counted from 1, the column in code units, kept inside the line.
ScriptCallResult MoveCursor(CEditorObject& e, const Args& args, const QString& name) {
  const std::optional<int32_t> line = Number(args, 0, 1);
  const std::optional<int32_t> column = Number(args, 1, 1);
  if (!line || !column) return Fail(name, QStringLiteral("the line and the column must be numbers"));
  const ITextSource& text = Text(e);
  const int32_t index = std::clamp(*line - 1, 0, text.LineCount() - 1);
  const int32_t start = text.LineStart(index);
  // The column is clamped to LineEnd, so in "abc\n", MoveCursor(1, 9) puts the caret at 3, just
  // before the line feed.
  const int32_t pos = start + std::clamp(*column - 1, 0, LineEnd(text, index) - start);
  Model(e).sel.boxMode = false;
  Model(e).MoveCaret(SnapCaret(text.Text(), pos, e.View().Layout().crlfMode), false);
  e.Touched();
  return kDone;
}

// Space, TAB and the ideographic space U+3000 are the blanks that word moves skip.
bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\x3000'; }

// The start of the next word, or of the next line when the line ends first; words are runs of
// letters, digits and underscores, and any other character not blank stands alone.
int32_t NextWordStart(std::u16string_view text, int32_t p) {
  const auto n = static_cast<int32_t>(text.size());
  if (p >= n) return n;
  // When WordAt's word ends past p, the move jumps to its end; otherwise one non-blank unit, such
  // as punctuation or a line feed, is passed alone. Blanks are then skipped. In "foo, bar", from 0
  // this gives 3 (the comma); from 3 it passes the comma and the blank and gives 5.
  if (const std::optional<WordRange> word = WordAt(text, p, true); word && word->to > p)
    p = word->to;
  else if (!Blank(text[static_cast<size_t>(p)]))
    ++p;
  while (p < n && Blank(text[static_cast<size_t>(p)])) ++p;
  return p;
}

// Blanks before p are skipped first. Then the start of the word holding p - 1 is taken, or else p
// - 1 alone. In "foo, bar", from 5 the blank is skipped to 4; the comma at 3 belongs to no word,
// so the result is 3. From 3 the word "foo" holds 2, so the result is 0.
int32_t PreviousWordStart(std::u16string_view text, int32_t p) {
  while (p > 0 && Blank(text[static_cast<size_t>(p - 1)])) --p;
  if (p == 0) return 0;
  const std::optional<WordRange> word = WordAt(text, p - 1, true);
  // WordAt on punctuation answers the word before it: only a word holding p - 1 counts.
  return word && word->to >= p ? word->from : p - 1;
}

template <bool right, bool extend>
ScriptCallResult WordMove(CEditorObject& e, const Args&, const QString&) {
  const ITextSource& text = Text(e);
  // The target is worked out from the view's caret, not from the selection's anchor, so an
  // extending move grows from the caret's end.
  const int32_t caret = e.View().Caret();
  const int32_t target = right ? NextWordStart(text.Text(), caret) : PreviousWordStart(text.Text(), caret);
  Model(e).sel.boxMode = false;
  Model(e).MoveCaret(SnapCaret(text.Text(), target, e.View().Layout().crlfMode), extend);
  e.Touched();
  return kDone;
}

// The word at the caret (or just before it), as a double-click on it would take it.
ScriptCallResult SelectWord(CEditorObject& e, const Args&, const QString&) {
  const ITextSource& text = Text(e);
  const int32_t caret = e.View().Caret();
  std::optional<WordRange> word = WordAt(text.Text(), caret, true);
  // When no word is at the caret, the unit before it is tried, so a caret just after a word's last
  // letter still selects that word.
  if (!word && caret > 0) word = WordAt(text.Text(), caret - 1, true);
  if (!word) return kDone;
  Model(e).sel.boxMode = false;
  // Two moves, the second one extending, leave the anchor at the word's start and the caret at its
  // end.
  Model(e).MoveCaret(word->from, false);
  Model(e).MoveCaret(word->to, true);
  e.Touched();
  return kDone;
}

ScriptCallResult SelectAll(CEditorObject& e, const Args&, const QString&) {
  Model(e).SelectAll();
  e.Touched();
  return kDone;
}

// The caret's line with its line feed.
ScriptCallResult SelectLine(CEditorObject& e, const Args&, const QString&) {
  const ITextSource& text = Text(e);
  const int32_t line = text.LineFromPos(e.View().Caret());
  // The end is the next line's start, so the break is selected too; on the last line the selection
  // runs to the text's end.
  const int32_t end = line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Length();
  Model(e).sel.boxMode = false;
  Model(e).MoveCaret(text.LineStart(line), false);
  Model(e).MoveCaret(end, true);
  e.Touched();
  return kDone;
}

// Leaves box mode and collapses the selection onto the caret; the caret itself does not move.
ScriptCallResult CancelMode(CEditorObject& e, const Args&, const QString&) {
  Model(e).sel.boxMode = false;
  Model(e).sel.Collapse(e.View().Caret());
  e.Touched();
  return kDone;
}

// --- editing ---------------------------------------------------------------------------------

// Removes a stream selection and puts `text` at the caret, which ends up after it. A box
// selection is given up, not removed: the text goes in at the caret.
bool InsertAtCaret(CEditorObject& e, std::u16string_view input) {
  CEditModel& m = Model(e);
  // NUL units are removed before anything is measured, so the size check counts the text that is
  // really inserted.
  const std::u16string text = WithoutNuls(input);
  if (m.sel.boxMode) {
    m.sel.boxMode = false;
    m.sel.Collapse(m.Caret());
  }
  // After Order, the code takes anchor as the selection's start and selEnd - anchor as its length.
  m.sel.Order();
  const int32_t from = m.sel.anchor;
  const int32_t removed = m.sel.selEnd - m.sel.anchor;
  // Fits is asked about the net growth before anything changes: replacing a 5-unit selection with
  // 3 units asks Fits(-2). A text that does not fit leaves the document as it was.
  if (!m.Fits(static_cast<int64_t>(text.size()) - removed)) return false;
  if (removed > 0) {
    m.EraseText(from, removed);
    m.SetCaret(from);
  }
  const int32_t at = m.Caret();
  if (!m.InsertText(at, text)) return false;
  // The caret ends up after the inserted text, and the selection is collapsed there.
  m.SetCaret(at + static_cast<int32_t>(text.size()));
  m.sel.Collapse(m.Caret());
  m.MarkModified();
  e.Touched();
  return true;
}

// InsText, InsBoxText and AddTail all come here. With no argument, an error message box is shown
// and the command still returns success, so the script goes on.
ScriptCallResult InsText(CEditorObject& e, const Args& args, const QString& name) {
  if (args.empty()) {
    e.Dialogs().messageBox(QStringLiteral("STR_ERR_DLGMACRO02"), QStringLiteral("Scribewren"), ScriptDialogs::Error);
    return kDone;
  }
  if (!InsertAtCaret(e, U16(args[0].ToText()))) return Fail(name, QStringLiteral("the text does not fit in the document"));
  return kDone;
}

// Char(code): types the character with that UTF-16 code (a line feed for 13 or 10).
ScriptCallResult Char(CEditorObject& e, const Args& args, const QString& name) {
  // A missing code reads as -1 and fails the range check, as does 0 or anything above 0xFFFF.
  const std::optional<int32_t> code = Number(args, 0, -1);
  if (!code || *code <= 0 || *code > 0xFFFF) return Fail(name, QStringLiteral("needs a character code from 1 to 65535"));
  std::u16string text(1, static_cast<char16_t>(*code));
  // Both 13 and 10 insert the layout's line break: CR LF in CR LF mode, otherwise a lone LF.
  if (*code == 13 || *code == 10) text = e.View().Layout().crlfMode ? u"\r\n" : u"\n";
  if (!InsertAtCaret(e, text)) return Fail(name, QStringLiteral("the text does not fit in the document"));
  return kDone;
}

ScriptCallResult InsertDateOrTime(CEditorObject& e, const QString& text, const QString& name) {
  if (!InsertAtCaret(e, U16(text))) return Fail(name, QStringLiteral("the text does not fit in the document"));
  return kDone;
}
// Date and time both use the current locale's short format and are inserted like typed text.
ScriptCallResult InsertDate(CEditorObject& e, const Args&, const QString& name) {
  return InsertDateOrTime(e, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), name);
}
ScriptCallResult InsertTime(CEditorObject& e, const Args&, const QString& name) {
  return InsertDateOrTime(e, QLocale().toString(QTime::currentTime(), QLocale::ShortFormat), name);
}

ScriptCallResult Delete(CEditorObject& e, const Args&, const QString&) {
  Model(e).Delete();
  e.Touched();
  return kDone;
}
ScriptCallResult DeleteBack(CEditorObject& e, const Args&, const QString&) {
  Model(e).Backspace();
  e.Touched();
  return kDone;
}

// Parts of the caret's line: the whole line with its line feed, or from its start (to its
// end) up to the caret. `cut` puts the part on the clipboard first.
enum class LinePart { Whole, ToStart, ToEnd };
template <LinePart part, bool cut>
ScriptCallResult RemoveLinePart(CEditorObject& e, const Args&, const QString&) {
  const ITextSource& text = Text(e);
  const int32_t caret = e.View().Caret();
  const int32_t line = text.LineFromPos(caret);
  int32_t from = text.LineStart(line);
  // Whole takes the line from its start to the next line's start, so its break goes too. ToStart
  // stops at the caret, and ToEnd starts there and stops at LineEnd.
  int32_t to = line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Length();
  if (part == LinePart::ToStart) to = caret;
  if (part == LinePart::ToEnd) {
    from = caret;
    to = LineEnd(text, line);
    // In CR LF mode the CR belongs to the line end.
    if (e.View().Layout().crlfMode && to > from && text.Text()[static_cast<size_t>(to - 1)] == u'\r') --to;
  }
  // An empty or reversed range does nothing, so ToStart at a line's start or ToEnd at a line's end
  // leaves both the text and the clipboard alone.
  if (to <= from) return kDone;
  // The text goes to the clipboard before ReplaceRange removes it, since the range is read from
  // the current text.
  if (cut) QApplication::clipboard()->setText(Q(text.Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
  Model(e).sel.boxMode = false;
  Model(e).ReplaceRange(from, to - from, u"");
  Model(e).MoveCaret(from, false);
  e.Touched();
  return kDone;
}

ScriptCallResult DuplicateLine(CEditorObject& e, const Args&, const QString& name) {
  const ITextSource& text = Text(e);
  const int32_t line = text.LineFromPos(e.View().Caret());
  const int32_t start = text.LineStart(line);
  const bool last = line + 1 >= text.LineCount();
  // The copy is inserted at the next line's start, so it lands below the original with its own
  // break.
  const int32_t next = last ? text.Length() : text.LineStart(line + 1);
  std::u16string copy(text.Text().substr(static_cast<size_t>(start), static_cast<size_t>(next - start)));
  const int32_t caret = e.View().Caret();
  // The last line has no break of its own, so one is put in front of its copy: "ab" becomes
  // "ab\nab" in LF mode.
  if (last) copy.insert(0, e.View().Layout().crlfMode ? u"\r\n" : u"\n");
  if (!Model(e).Fits(static_cast<int64_t>(copy.size()))) return Fail(name, QStringLiteral("the text does not fit in the document"));
  Model(e).ReplaceRange(next, 0, copy);
  // The caret was read before the insert and is put back afterwards, so it stays on the original
  // line.
  Model(e).MoveCaret(caret, false);
  e.Touched();
  return kDone;
}

template <bool unindent>
ScriptCallResult Indent(CEditorObject& e, const Args&, const QString&) {
  // BlockIndent does the work; the flag selects unindenting (UnindentTab) or indenting
  // (IndentTab).
  Model(e).BlockIndent(unindent);
  e.Touched();
  return kDone;
}

template <bool upper>
ScriptCallResult Case(CEditorObject& e, const Args&, const QString&) {
  e.View().ConvertCase(upper);
  e.Touched();
  return kDone;
}

// --- clipboard -------------------------------------------------------------------------------

ScriptCallResult Cut(CEditorObject& e, const Args&, const QString&) { e.View().Cut(); return kDone; }
// The clipboard commands go straight to the view and, unlike the moves, do not call Touched.
ScriptCallResult Copy(CEditorObject& e, const Args&, const QString&) { e.View().Copy(); return kDone; }
ScriptCallResult Paste(CEditorObject& e, const Args&, const QString&) { e.View().Paste(); return kDone; }
ScriptCallResult CopyPath(CEditorObject& e, const Args&, const QString&) {
  // The document's full path goes to the clipboard; CopyFilename puts only its last component
  // there.
  QApplication::clipboard()->setText(QString::fromStdU16String(e.Document().GetPathName().u16string()));
  return kDone;
}
ScriptCallResult CopyFilename(CEditorObject& e, const Args&, const QString&) {
  QApplication::clipboard()->setText(QString::fromStdU16String(e.Document().GetPathName().filename().u16string()));
  return kDone;
}
ScriptCallResult ClipboardEmpty(CEditorObject&, const Args&, const QString&) {
  // Clears only the main clipboard (QClipboard::Clipboard), not the selection or find buffers.
  QApplication::clipboard()->clear(QClipboard::Clipboard);
  return kDone;
}

// --- undo and files --------------------------------------------------------------------------

ScriptCallResult Undo(CEditorObject& e, const Args&, const QString&) {
  // FlushUndo runs before the view's Undo and TakeRecordedText after it; Redo keeps the same
  // order.
  e.FlushUndo();
  e.View().Undo();
  e.TakeRecordedText();
  return kDone;
}
ScriptCallResult Redo(CEditorObject& e, const Args&, const QString&) {
  e.FlushUndo();
  e.View().Redo();
  e.TakeRecordedText();
  return kDone;
}

ScriptCallResult FileSave(CEditorObject& e, const Args&, const QString& name) {
  // save is a callable that may be empty; an empty one and a false answer both stop the script
  // with an error.
  if (!e.Frame().save) return Fail(name, QStringLiteral("the document cannot be saved from here"));
  if (!e.Frame().save(e.View())) return Fail(name, QStringLiteral("the document was not saved"));
  return kDone;
}

// The script goes on in the new window.
ScriptCallResult FileNew(CEditorObject& e, const Args&, const QString& name) {
  if (!e.Frame().newDocument) return Fail(name, QStringLiteral("no document can be made from here"));
  CScribewrenView* view = e.Frame().newDocument();
  if (!view) return Fail(name, QStringLiteral("the new document could not be made"));
  // From here on, the editor object works on the new view, so later commands act on the new
  // document.
  e.Retarget(*view);
  return kDone;
}

// FileOpen(path), or a file chosen in the open dialog; the script goes on in its window.
// Cancelling the dialog leaves everything as it was.
ScriptCallResult FileOpen(CEditorObject& e, const Args& args, const QString& name) {
  if (!e.Frame().open) return Fail(name, QStringLiteral("no file can be opened from here"));
  QString path = args.empty() ? QString() : args[0].ToText();
  // A missing or empty path opens the file dialog. An empty answer from the dialog means it was
  // cancelled, and the command succeeds with nothing changed.
  if (path.isEmpty()) path = e.Dialogs().openFile(QString(), QString());
  if (path.isEmpty()) return kDone;
  CScribewrenView* view = e.Frame().open(path);
  if (!view) return Fail(name, path + QStringLiteral(" could not be opened"));
  e.Retarget(*view);
  return kDone;
}
ScriptCallResult FileSaveAs(CEditorObject& e, const Args& args, const QString& name) {
  const QString path = args.empty() ? QString() : args[0].ToText();
  // Unlike FileOpen, FileSaveAs never asks: without a path it fails.
  if (path.isEmpty()) return Fail(name, QStringLiteral("needs the path of the file"));
  if (!e.Frame().saveAs) return Fail(name, QStringLiteral("the document cannot be saved from here"));
  if (!e.Frame().saveAs(e.View(), path)) return Fail(name, QStringLiteral("the document was not saved as ") + path);
  return kDone;
}

// --- find, replace, bookmarks ----------------------------------------------------------------

// Replace(pattern, replacement, option): a regular expression when the option is not 0, else
// plain text; the selection or, with none, the whole text.
ScriptCallResult Replace(CEditorObject& e, const Args& args, const QString& name) {
  if (!e.View().ReplaceHost()) return Fail(name, QStringLiteral("replacing is not available here"));
  // A missing pattern or replacement becomes an empty text; only the option is checked for being a
  // number. ReplaceAll comes here too.
  const std::u16string pattern = U16(args.size() > 0 ? args[0].ToText() : QString());
  const std::u16string replacement = U16(args.size() > 1 ? args[1].ToText() : QString());
  const std::optional<int32_t> option = Number(args, 2, 0);
  if (!option) return Fail(name, QStringLiteral("the option must be a number"));
  // After a regular-expression replace, hits are marked in mode 1 with an empty text. After a
  // plain one, mode 2 marks the replacement text. These are the searchMode values SearchHitMarker
  // uses: 1 for a regular expression, 2 for plain text.
  if (*option != 0) {
    e.View().doQuillmorph(pattern, replacement);
    e.View().MarkSearchHits(1, u"");
  } else {
    e.View().doReplace(pattern, replacement);
    e.View().MarkSearchHits(2, replacement);
  }
  e.Touched();
  return kDone;
}

// SearchNext(text, option) and SearchPrev: the option as for Replace.
template <bool backward>
ScriptCallResult Search(CEditorObject& e, const Args& args, const QString& name) {
  const std::u16string text = U16(args.empty() ? QString() : args[0].ToText());
  const std::optional<int32_t> option = Number(args, 1, 0);
  // Any non-zero option asks Find for a regular-expression search.
  if (text.empty() || !option) return Fail(name, QStringLiteral("needs a text to find and a number for the option"));
  // Only a Refused answer from Find is an error; not finding the text lets the script go on.
  if (e.View().Find(text, *option != 0, backward) == CScribewrenView::FindResult::Refused)
    return Fail(name, QStringLiteral("the pattern was refused"));
  e.Touched();
  return kDone;
}

ScriptCallResult SearchClearMark(CEditorObject& e, const Args&, const QString&) {
  // Mode 0 with an empty text removes the hit marks.
  e.View().MarkSearchHits(0, u"");
  return kDone;
}

// BookmarkSet toggles the mark on the caret's line rather than only setting it.
ScriptCallResult BookmarkSet(CEditorObject& e, const Args&, const QString&) { e.View().ToggleBookmark(); return kDone; }
ScriptCallResult BookmarkNext(CEditorObject& e, const Args&, const QString&) { e.View().NextBookmark(); e.Touched(); return kDone; }
ScriptCallResult BookmarkPrev(CEditorObject& e, const Args&, const QString&) { e.View().PrevBookmark(); e.Touched(); return kDone; }
ScriptCallResult BookmarkReset(CEditorObject& e, const Args&, const QString&) {
  // Every line state in the document's text store is cleared, then a repaint of the viewport is
  // scheduled.
  e.Document().text.ClearLineStates();
  e.View().viewport()->update();
  return kDone;
}

// --- the window ------------------------------------------------------------------------------

ScriptCallResult ReDraw(CEditorObject& e, const Args&, const QString&) {
  // update() only schedules a repaint; the drawing happens later, in the event loop.
  e.View().viewport()->update();
  return kDone;
}
ScriptCallResult MsgBeep(CEditorObject&, const Args&, const QString&) {
  QApplication::beep();
  return kDone;
}
ScriptCallResult StatusMsg(CEditorObject& e, const Args& args, const QString& name) {
  // status is a callable that may be empty. With no argument, an empty text is passed, which shows
  // nothing.
  if (!e.Frame().status) return Fail(name, QStringLiteral("there is no status bar here"));
  e.Frame().status(args.empty() ? QString() : args[0].ToText());
  return kDone;
}

using K = CaretKey;
const std::unordered_map<std::u16string_view, EditorCommand>& Commands() {
  // Built once on first use and shared by every call. The keys are views of string literals, which
  // live for the whole run, and names are compared exactly, case included. Several names share one
  // handler, e.g. PageUp and 1PageUp, or Replace and ReplaceAll.
  static const std::unordered_map<std::u16string_view, EditorCommand> table = {
      {u"FileNew", FileNew}, {u"FileOpen", FileOpen},
      {u"FileSave", FileSave}, {u"FileSaveAs", FileSaveAs}, {u"FileClose", FileCloseCommand},
      {u"FileReopen", FileReopenCommand<Auto>}, {u"FileReopenSJIS", FileReopenCommand<Ansi>},
      {u"FileReopenJIS", FileReopenCommand<Jis>}, {u"FileReopenEUC", FileReopenCommand<Euc>},
      {u"FileReopenUNICODE", FileReopenCommand<Utf16Le>}, {u"FileReopenUNICODEBE", FileReopenCommand<Utf16Be>},
      {u"FileReopenUTF8", FileReopenCommand<Utf8>},
      {u"Char", Char}, {u"Undo", Undo}, {u"Redo", Redo},
      {u"Delete", Delete}, {u"DeleteBack", DeleteBack},
      {u"LineCutToStart", RemoveLinePart<LinePart::ToStart, true>},
      {u"LineCutToEnd", RemoveLinePart<LinePart::ToEnd, true>},
      {u"LineDeleteToStart", RemoveLinePart<LinePart::ToStart, false>},
      {u"LineDeleteToEnd", RemoveLinePart<LinePart::ToEnd, false>},
      {u"CutLine", RemoveLinePart<LinePart::Whole, true>},
      {u"DeleteLine", RemoveLinePart<LinePart::Whole, false>},
      {u"DuplicateLine", DuplicateLine},
      {u"IndentTab", Indent<false>}, {u"UnindentTab", Indent<true>},
      {u"Up", Key<K::Up, false>}, {u"Down", Key<K::Down, false>},
      {u"Left", Key<K::Left, false>}, {u"Right", Key<K::Right, false>},
      {u"GoLineTop", Key<K::Home, false>}, {u"GoLineEnd", Key<K::End, false>},
      {u"HalfPageUp", Page<false, true, false>}, {u"HalfPageDown", Page<true, true, false>},
      {u"PageUp", Page<false, false, false>}, {u"1PageUp", Page<false, false, false>},
      {u"PageDown", Page<true, false, false>}, {u"1PageDown", Page<true, false, false>},
      {u"GoFileTop", FileEdge<false, false>}, {u"GoFileEnd", FileEdge<true, false>},
      {u"MoveCursor", MoveCursor},
      {u"WordLeft", WordMove<false, false>}, {u"WordRight", WordMove<true, false>},
      {u"WordLeft_Sel", WordMove<false, true>}, {u"WordRight_Sel", WordMove<true, true>},
      {u"SelectAll", SelectAll}, {u"SelectLine", SelectLine}, {u"SelectWord", SelectWord},
      {u"Up_Sel", Key<K::Up, true>}, {u"Down_Sel", Key<K::Down, true>},
      {u"Left_Sel", Key<K::Left, true>}, {u"Right_Sel", Key<K::Right, true>},
      {u"GoLineTop_Sel", Key<K::Home, true>}, {u"GoLineEnd_Sel", Key<K::End, true>},
      {u"HalfPageUp_Sel", Page<false, true, true>}, {u"HalfPageDown_Sel", Page<true, true, true>},
      {u"PageUp_Sel", Page<false, false, true>}, {u"1PageUp_Sel", Page<false, false, true>},
      {u"PageDown_Sel", Page<true, false, true>}, {u"1PageDown_Sel", Page<true, false, true>},
      {u"GoFileTop_Sel", FileEdge<false, true>}, {u"GoFileEnd_Sel", FileEdge<true, true>},
      {u"Cut", Cut}, {u"Copy", Copy}, {u"Paste", Paste},
      {u"InsBoxText", InsText}, {u"InsText", InsText}, {u"AddTail", InsText},
      {u"CopyPath", CopyPath}, {u"CopyFilename", CopyFilename},
      {u"InsertDate", InsertDate}, {u"InsertTime", InsertTime},
      {u"ToLower", Case<false>}, {u"ToUpper", Case<true>},
      {u"SearchNext", Search<false>}, {u"SearchPrev", Search<true>},
      {u"Replace", Replace}, {u"ReplaceAll", Replace},
      {u"SearchClearMark", SearchClearMark}, {u"Jump", Jump},
      {u"BookmarkSet", BookmarkSet}, {u"BookmarkNext", BookmarkNext},
      {u"BookmarkPrev", BookmarkPrev}, {u"BookmarkReset", BookmarkReset},
      {u"ChgmodEOL", ChgmodEolCommand}, {u"CancelMode", CancelMode}, {u"ReDraw", ReDraw},
      {u"StatusMsg", StatusMsg}, {u"MsgBeep", MsgBeep},
      {u"ClipboardEmpty", ClipboardEmpty},
  };
  return table;
}

}  // namespace

EditorCommand FindEditorCommand(std::u16string_view name) {
  const auto it = Commands().find(name);
  // Returns nullptr for any name the table does not hold, and callers take that as a command this
  // editor does not carry out.
  return it == Commands().end() ? nullptr : it->second;
}

std::vector<std::u16string_view> CarriedOutCommands() {
  std::vector<std::u16string_view> names;
  for (const auto& [name, handler] : Commands()) names.push_back(name);
  // In table order; a name the table does not hold goes last.
  const auto place = [](std::u16string_view name) {
    const EditorMethod* method = FindEditorMethod(name);
    // A name counts as found only when FindEditorMethod returns a method with exactly that name;
    // any looser match is placed last as well.
    return method && method->name == name ? method - EditorMethods().data() : std::ssize(EditorMethods());
  };
  // std::sort is not stable, so names that share a key, such as all the names placed last, come
  // out in no fixed order among themselves.
  std::sort(names.begin(), names.end(), [&](auto a, auto b) { return place(a) < place(b); });
  return names;
}

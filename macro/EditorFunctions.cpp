// The functions of the Editor object: queries of the document, the selection and the
// clipboard, and the script's dialogs. Lines and columns are counted from 1, columns in UTF-16
// code units, as the functions' results are used to address text again.

#include <QClipboard>
#include <QGuiApplication>
#include <unordered_map>

#include "core/ScribewrenDoc.h"
#include "macro/EditorMethodTable.h"
#include "macro/EditorMethods.h"
#include "macro/EditorObject.h"
#include "view/ScribewrenView.h"
#include "view/TextSource.h"

namespace {

using Args = std::vector<ScriptValue>;

// Wraps a whole number as a script value that carries both a double and its decimal text, so 42
// becomes 42.0 with the text "42".
ScriptCallResult Int(long long n) { return ScriptCallResult::Value(ScriptValue::Number(static_cast<double>(n), QString::number(n))); }
ScriptCallResult Str(const QString& s) { return ScriptCallResult::Value(ScriptValue::Text(s)); }
ScriptCallResult Str(std::u16string_view s) {
  return Str(QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())));
}
ScriptCallResult BadArgs(const QString& name, const char* what) {
  return ScriptCallResult::Fail(name + QStringLiteral(": ") + QString::fromUtf8(what));
}
// A missing argument reads as an empty string, so callers treat trailing text arguments as
// optional.
QString Arg(const Args& args, size_t i) { return i < args.size() ? args[i].ToText() : QString(); }
// An absent argument yields `absent`. A present argument that is not a number yields nullopt,
// which each caller rejects as bad arguments.
std::optional<int32_t> IntArg(const Args& args, size_t i, int32_t absent) {
  return i < args.size() ? args[i].ToInt() : std::optional<int32_t>(absent);
}

ScriptCallResult GetFilename(CEditorObject& e, const Args&, const QString&) {
  return Str(QString::fromStdU16String(e.Document().GetPathName().u16string()));
}

// The selection is put in order before anchor and selEnd are read as the range handed to GetText.
// Without a selection the result is an empty string.
ScriptCallResult GetSelectedString(CEditorObject& e, const Args&, const QString&) {
  CSelection& sel = e.View().Selection();
  sel.Order();
  if (sel.Empty()) return Str(QString());
  return Str(QString::fromStdU16String(e.Document().GetText(sel.anchor, sel.selEnd)));
}

// Script line numbers count from 1, but 0 is also taken as the first line: 0 and 1 both read index
// 0, and 5 reads index 4. An index at or past LineCount fails rather than returning empty.
ScriptCallResult GetLineStr(CEditorObject& e, const Args& args, const QString& name) {
  if (args.size() != 1) return BadArgs(name, "needs one line number");
  const std::optional<int32_t> n = args[0].ToInt();
  if (!n || *n < 0) return BadArgs(name, "the line number must be a number not below 0");
  const ITextSource& text = e.View().Text();
  const int32_t line = *n == 0 ? 0 : *n - 1;
  if (line >= text.LineCount()) return BadArgs(name, "the line number lies beyond the last line");
  return Str(text.Line(line));
}

ScriptCallResult GetLineCount(CEditorObject& e, const Args& args, const QString& name) {
  // ToInt gives an optional, and a nullopt compares unequal to 0, so a non-numeric argument also
  // fails here.
  if (args.size() != 1 || args[0].ToInt() != 0) return BadArgs(name, "takes the one argument 0");
  return Int(e.View().Text().LineCount());
}

// Returns 0 with no selection, 2 for a box selection and 1 for any other.
ScriptCallResult IsTextSelected(CEditorObject& e, const Args&, const QString&) {
  const CSelection& sel = e.View().Selection();
  if (sel.Empty()) return Int(0);
  return Int(sel.boxMode ? 2 : 1);
}

// Line (from 1) or column (from 1) of the selection's start or end; without a selection, of
// the caret.
ScriptCallResult SelectionPlace(CEditorObject& e, bool end, bool column) {
  const CSelection& sel = e.View().Selection();
  const int32_t pos = sel.Empty() ? e.View().Caret() : (end ? sel.To() : sel.From());
  const ITextSource& text = e.View().Text();
  const int32_t line = text.LineFromPos(pos);
  return Int(column ? pos - text.LineStart(line) + 1 : line + 1);
}
ScriptCallResult GetSelectLineFrom(CEditorObject& e, const Args&, const QString&) { return SelectionPlace(e, false, false); }
ScriptCallResult GetSelectColmFrom(CEditorObject& e, const Args&, const QString&) { return SelectionPlace(e, false, true); }
ScriptCallResult GetSelectLineTo(CEditorObject& e, const Args&, const QString&) { return SelectionPlace(e, true, false); }
ScriptCallResult GetSelectColmTo(CEditorObject& e, const Args&, const QString&) { return SelectionPlace(e, true, true); }

// This editor always inserts; it has no overwrite mode.
ScriptCallResult IsInsMode(CEditorObject&, const Args&, const QString&) { return Int(1); }

// Returns the single UTF-16 code unit at the caret, so a character outside the BMP reports only
// its first unit. A caret at or past the end of the text gives 0.
ScriptCallResult GetCharCode(CEditorObject& e, const Args&, const QString&) {
  const ITextSource& text = e.View().Text();
  const int32_t caret = e.View().Caret();
  return Int(caret < text.Length() ? text.Text()[static_cast<size_t>(caret)] : 0);
}

// Changes the run has not yet flushed count as undoable even when the view's own undo stack is
// empty.
ScriptCallResult IsPossibleUndo(CEditorObject& e, const Args&, const QString&) {
  return Int(e.ChangedSinceFlush() || e.View().CanUndo() ? 1 : 0);
}
// While unflushed changes are pending, redo is reported as impossible whatever the view says.
ScriptCallResult IsPossibleRedo(CEditorObject& e, const Args&, const QString&) {
  return Int(!e.ChangedSinceFlush() && e.View().CanRedo() ? 1 : 0);
}

// The third argument is a length limit that defaults to 0, and the second is passed to the dialog
// beside the prompt. A dismissed dialog (nullopt) returns an empty string, the same result as an
// empty entry.
ScriptCallResult InputBox(CEditorObject& e, const Args& args, const QString& name) {
  const std::optional<int32_t> max = IntArg(args, 2, 0);
  if (args.empty() || !max || *max < 0) return BadArgs(name, "needs a prompt, and a length limit not below 0");
  const std::optional<QString> text = e.Dialogs().inputBox(Arg(args, 0), Arg(args, 1), *max);
  return Str(text.value_or(QString()));
}

// The buttons-and-icon number defaults to 0, and the title is always the application name. The
// result is the dialog's own return number.
ScriptCallResult MessageBox(CEditorObject& e, const Args& args, const QString& name) {
  const std::optional<int32_t> style = IntArg(args, 1, 0);
  if (args.empty() || !style) return BadArgs(name, "needs a text, and a number for the buttons and icon");
  return Int(e.Dialogs().messageBox(Arg(args, 0), QStringLiteral("Scribewren"), *style));
}

// Shared body of the fixed-style boxes: only the text comes from the script, while the style is
// chosen by each wrapper below.
ScriptCallResult Box(CEditorObject& e, const Args& args, const QString& name, int style) {
  if (args.empty()) return BadArgs(name, "needs a text");
  return Int(e.Dialogs().messageBox(Arg(args, 0), QStringLiteral("Scribewren"), style));
}
ScriptCallResult ErrorMsg(CEditorObject& e, const Args& a, const QString& n) { return Box(e, a, n, ScriptDialogs::Error); }
ScriptCallResult WarnMsg(CEditorObject& e, const Args& a, const QString& n) { return Box(e, a, n, ScriptDialogs::Warning); }
ScriptCallResult InfoMsg(CEditorObject& e, const Args& a, const QString& n) { return Box(e, a, n, ScriptDialogs::Information); }
ScriptCallResult OkCancelBox(CEditorObject& e, const Args& a, const QString& n) {
  return Box(e, a, n, ScriptDialogs::OkCancel | ScriptDialogs::Question);
}
ScriptCallResult YesNoBox(CEditorObject& e, const Args& a, const QString& n) {
  return Box(e, a, n, ScriptDialogs::YesNo | ScriptDialogs::Question);
}

ScriptCallResult FileOpenDialog(CEditorObject& e, const Args& args, const QString&) {
  return Str(e.Dialogs().openFile(Arg(args, 0), Arg(args, 1)));
}
ScriptCallResult FileSaveDialog(CEditorObject& e, const Args& args, const QString&) {
  return Str(e.Dialogs().saveFile(Arg(args, 0), Arg(args, 1)));
}
// Unlike the file dialogs, the second script argument is passed first and the first second.
ScriptCallResult FolderDialog(CEditorObject& e, const Args& args, const QString&) {
  return Str(e.Dialogs().folder(Arg(args, 1), Arg(args, 0)));
}

// The argument chooses a clipboard format elsewhere; here there is only plain text.
ScriptCallResult GetClipboard(CEditorObject&, const Args&, const QString&) {
  return Str(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}
// The format number in args[0] is required but not read. The text always goes to the plain-text
// clipboard, and 1 is returned unconditionally.
ScriptCallResult SetClipboard(CEditorObject&, const Args& args, const QString& name) {
  if (args.size() < 2) return BadArgs(name, "needs a format number and a text");
  QGuiApplication::clipboard()->setText(args[1].ToText(), QClipboard::Clipboard);
  return Int(1);
}

// Both values come from the view's current layout, so they change as the window is resized.
ScriptCallResult GetViewLines(CEditorObject& e, const Args&, const QString&) { return Int(e.View().Layout().pageLines); }
ScriptCallResult GetViewColumns(CEditorObject& e, const Args&, const QString&) { return Int(e.View().Layout().pageColumns); }

}  // namespace

// Maps a function id to its handler. GetSaveFilename shares GetFilename's handler. Ids with no
// entry, such as Sleep, LineColumnToIndex and LineIndexToColumn, return null.
EditorFunction FindEditorFunction(int32_t id) {
  namespace f = editor_fn;
  // Built once on the first call as a function-local static, and then shared by every later
  // lookup.
  static const std::unordered_map<int32_t, EditorFunction> table = {
      {f::GetFilename, GetFilename},         {f::GetSaveFilename, GetFilename},
      {f::GetSelectedString, GetSelectedString}, {f::GetLineStr, GetLineStr},
      {f::GetLineCount, GetLineCount},       {f::IsTextSelected, IsTextSelected},
      {f::GetSelectLineFrom, GetSelectLineFrom}, {f::GetSelectColmFrom, GetSelectColmFrom},
      {f::GetSelectLineTo, GetSelectLineTo}, {f::GetSelectColmTo, GetSelectColmTo},
      {f::IsInsMode, IsInsMode},             {f::GetCharCode, GetCharCode},
      {f::IsPossibleUndo, IsPossibleUndo},   {f::IsPossibleRedo, IsPossibleRedo},
      {f::InputBox, InputBox},               {f::MessageBox, MessageBox},
      {f::ErrorMsg, ErrorMsg},               {f::WarnMsg, WarnMsg},
      {f::InfoMsg, InfoMsg},                 {f::OkCancelBox, OkCancelBox},
      {f::YesNoBox, YesNoBox},               {f::FileOpenDialog, FileOpenDialog},
      {f::FileSaveDialog, FileSaveDialog},   {f::FolderDialog, FolderDialog},
      {f::GetClipboard, GetClipboard},       {f::SetClipboard, SetClipboard},
      {f::GetViewLines, GetViewLines},       {f::GetViewColumns, GetViewColumns},
  };
  const auto it = table.find(id);
  return it == table.end() ? nullptr : it->second;
}

#include "macro/EditorDocumentCommands.h"

#include "core/ScribewrenDoc.h"
#include "macro/EditorObject.h"
#include "view/ScribewrenView.h"

// FileClose: as the File menu's Close, the save prompt included. The script goes on in the
// frame's current document; with none left, its later document calls stop it. Cancelling the
// prompt keeps the document open and stops the script, which cannot go on as it meant to.
ScriptCallResult FileCloseCommand(CEditorObject& e, const std::vector<ScriptValue>&, const QString& name) {
  if (!e.Frame().close) return ScriptCallResult::Fail(name + QStringLiteral(": the document cannot be closed from here"));
  CScribewrenView& view = e.View();
  // The script's changes so far are an undo step of their own before the prompt may save them.
  e.Detach();
  if (!e.Frame().close(view)) {
    e.Retarget(view);
    return ScriptCallResult::Fail(name + QStringLiteral(": the document was not closed"));
  }
  if (e.Frame().current) {
    if (CScribewrenView* next = e.Frame().current()) e.Retarget(*next);
  }
  return ScriptCallResult::Value({});
}

// The document read again from its file, as opening it in that encoding would, after the save
// prompt for its changes. Its undo history starts again from the text read.
template <TextEncoding encoding>
ScriptCallResult FileReopenCommand(CEditorObject& e, const std::vector<ScriptValue>&, const QString& name) {
  if (!e.Frame().reopen) return ScriptCallResult::Fail(name + QStringLiteral(": the document cannot be read again from here"));
  if (e.Document().GetPathName().empty())
    return ScriptCallResult::Fail(name + QStringLiteral(": the document has no file to read again"));
  CScribewrenView& view = e.View();
  // The script's changes so far become an undo step before the prompt may save them, and the
  // run takes up the text as read.
  e.Detach();
  const bool reopened = e.Frame().reopen(view, encoding);
  e.Retarget(view);
  if (!reopened) return ScriptCallResult::Fail(name + QStringLiteral(": the document was not read again"));
  return ScriptCallResult::Value({});
}
template ScriptCallResult FileReopenCommand<Auto>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Ansi>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Jis>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Euc>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Utf16Le>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Utf16Be>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);
template ScriptCallResult FileReopenCommand<Utf8>(CEditorObject&, const std::vector<ScriptValue>&, const QString&);

// ChgmodEOL(mode): the line end typed from now on, 0 for CR LF and 1 for LF as in the settings.
// Like the menu's CRLF and LF items it converts no line end already in the text.
ScriptCallResult ChgmodEolCommand(CEditorObject& e, const std::vector<ScriptValue>& args, const QString& name) {
  const std::optional<int32_t> mode = args.empty() ? std::nullopt : args[0].ToInt();
  if (!mode || (*mode != 0 && *mode != 1))
    return ScriptCallResult::Fail(name + QStringLiteral(": needs 0 (CR LF) or 1 (LF)"));
  e.View().SetCrlfMode(*mode == 0);
  return ScriptCallResult::Value({});
}

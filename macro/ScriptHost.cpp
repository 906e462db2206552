/*
 * RunFile refuses a new run while one is under way, checks the extension and reads the file. It
 * then builds the editor object, a paint throttle and the run on the stack and runs the script.
 * running_ points at the run only while Run is under way, so CurrentRun can interrupt it.
 * Afterwards it ends the editor's run, shows the outcome through the dialogs and emits runEnded.
 */
#include "macro/ScriptHost.h"

#include <filesystem>

#include "core/TextFileReader.h"
#include "macro/PaintThrottle.h"
#include "macro/ScriptEngines.h"
#include "macro/ScriptRun.h"
#include "view/ScribewrenView.h"

namespace {

QString Where(const ScriptOutcome& o) {
  QString text = QStringLiteral("[Line %1] ").arg(o.line);
  return text;
}

QString ErrorText(const ScriptOutcome& o) {
  QString text = o.description;
  if (o.line > 0) {
    text = QStringLiteral("[Line %1] %2").arg(o.line).arg(o.description);
    if (o.column > 0) text += QStringLiteral(" (column %1)").arg(o.column);
  }
  return text;
}

QString InterruptText(const ScriptOutcome& o) {
  QString text = QStringLiteral("STR_ERR_CWSH08\n");
  if (o.line > 0)
    text += Where(o) + QStringLiteral("The script was interrupted here.");
  else
    text += QStringLiteral("The script was interrupted.");
  if (o.calls > 0)
    text += QStringLiteral(" It had made %1 Editor calls, the last of them %2.").arg(o.calls).arg(o.lastCall);
  else
    text += QStringLiteral(" It had made no Editor call.");
  return text;
}

}  // namespace

CScriptHost::CScriptHost(QObject* parent) : QObject(parent) {}

CScriptHost::Result CScriptHost::RunFile(const QString& path, CScribewrenView& view) {
  // A second run started during a run returns Failed and shows nothing.
  if (running_) return Result::Failed;
  const QString extension = ScriptExtension(path);
  if (!HasScriptEngine(extension)) {
    const QString text = extension.isEmpty()
        ? QStringLiteral("No script engine can run %1: the file name has no extension.").arg(path)
        : QStringLiteral("No script engine runs files with the extension \"%1\" (%2).").arg(extension, path);
    dialogs.messageBox(text, QStringLiteral("Scribewren"), ScriptDialogs::Information);
    return Result::NoEngine;
  }
  TextFileReader reader(std::filesystem::path(path.toStdU16String()));
  const int read = reader.ReadAll(0);
  if (read == -1) {
    dialogs.messageBox(QStringLiteral("the [%1] not exist").arg(path), QStringLiteral("Scribewren"), ScriptDialogs::Information);
    return Result::Unreadable;
  }
  // -3 has shown its own message; -2 (no size) shows nothing.
  if (read != 0) return Result::Unreadable;
  const QString source = QString::fromStdU16String(reader.text());

  // These three live only for this call and are destroyed in reverse order: the run, then the
  // throttle (with its final repaint), then the editor, whose destructor then finds the run
  // already ended.
  CEditorObject editor(view, dialogs, frame);
  // Painting after every one of a script's calls would cost more than the calls themselves:
  // the window shows the script's progress a few times a second instead.
  CPaintThrottle throttle(view);
  CScriptRun run(editor);
  run.abortDialogAfterMs = abortDialogAfterMs;
  run.scriptPath = path;
  running_ = &run;
  emit runStarted();
  outcome_ = run.Run(source);
  running_ = nullptr;
  // Ending the run here turns the changes into one undo step and brings the caret into view before
  // any message box is shown.
  editor.EndRun();
  Report(outcome_, editor, path);
  emit runEnded();
  switch (outcome_.kind) {
    case ScriptOutcome::Kind::Finished: return Result::Finished;
    case ScriptOutcome::Kind::Error: return Result::Failed;
    case ScriptOutcome::Kind::Interrupted: return Result::Interrupted;
  }
  return Result::Failed;
}

void CScriptHost::Report(const ScriptOutcome& outcome, const CEditorObject& editor, const QString& path) {
  if (outcome.kind == ScriptOutcome::Kind::Error)
    dialogs.messageBox(ErrorText(outcome), outcome.errorName, ScriptDialogs::Error);
  else if (outcome.kind == ScriptOutcome::Kind::Interrupted)
    dialogs.messageBox(InterruptText(outcome), QStringLiteral("WSH"), ScriptDialogs::Error);
  // The commands that were not carried out are reported after any error or interruption, and also
  // when the script finished.
  if (editor.NotCarriedOut().empty()) return;
  QStringList names;
  for (const CEditorObject::Skipped& s : editor.NotCarriedOut())
    names << (s.count > 1 ? QStringLiteral("%1 (%2 times)").arg(s.name).arg(s.count) : s.name);
  dialogs.messageBox(QStringLiteral("%1 called commands this editor does not have; they were not carried out:\n%2")
                         .arg(path, names.join(QStringLiteral(", "))),
                     QStringLiteral("Scribewren"), ScriptDialogs::Information);
}

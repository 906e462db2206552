#pragma once
// Runs a script file on a document view: picks the engine by the file's extension, reads and
// decodes the file, runs it (ScriptRun.h) with the Editor object (EditorObject.h) and tells the
// user how it ended: the script's error with its line and column, an interruption with where
// it stopped, and the commands that were not carried out.

#include <QObject>
#include <QString>
#include <functional>

#include "macro/EditorObject.h"
#include "macro/ScriptDialogs.h"
#include "macro/ScriptOutcome.h"

class CScribewrenView;
class CScriptRun;

class CScriptHost : public QObject {
  Q_OBJECT
public:
  explicit CScriptHost(QObject* parent = nullptr);

  // The dialogs the script and the reports use, and the frame's services.
  ScriptDialogs dialogs;
  CEditorObject::FrameHooks frame;
  int abortDialogAfterMs = 10000;

  enum class Result { NoEngine, Unreadable, Finished, Failed, Interrupted };
  // Runs the script at `path` on `view` and returns how it went; the messages are shown.
  Result RunFile(const QString& path, CScribewrenView& view);
  bool Running() const { return running_ != nullptr; }
  // The run under way, if any (the abort dialog and tests interrupt it).
  CScriptRun* CurrentRun() const { return running_; }
  // How the last run ended.
  const ScriptOutcome& LastOutcome() const { return outcome_; }

signals:
  // A run is about to start, and has ended.
  void runStarted();
  void runEnded();

private:
  void Report(const ScriptOutcome& outcome, const CEditorObject& editor, const QString& path);

  CScriptRun* running_ = nullptr;
  ScriptOutcome outcome_;
};

#pragma once
// One run of a script on QJSEngine. The engine and the script live on a worker thread of their
// own; every Editor call is carried out on the GUI thread through a blocking queued call, so
// the widgets are only ever touched by their own thread. Meanwhile the GUI thread waits in a
// local event loop: it paints, carries out the calls, keeps the user's input away from the
// windows (InputBlocker.h) and, after abortDialogAfterMs, shows the abort dialog, whose Cancel
// interrupts the script.
//
// The script sees "Editor" and, inside a `with` block that shares the first line with the
// script, every method as a bare name; so line numbers in errors are the file's own, and only
// columns on line 1 are shifted, which Run takes back out.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "macro/AbortMacroDlg.h"
#include "macro/EditorCalls.h"
#include "macro/ScriptOutcome.h"

class QJSEngine;


class CScriptRun : public QObject {
  Q_OBJECT
public:
  explicit CScriptRun(IEditorCalls& calls, QObject* parent = nullptr);
  ~CScriptRun() override;

  // When the abort dialog shows, and the path it names.
  int abortDialogAfterMs = 10000;
  QString scriptPath;

  // Runs `source` to its end, its failure or its interruption. Call on the GUI thread.
  ScriptOutcome Run(const QString& source);

  // Stops the script as soon as it can: at once in plain script code, after the Editor call
  // under way otherwise (a Sleep is cut short). Safe from any thread.
  void RequestInterrupt();
  bool InterruptRequested() const { return interrupted_.load(); }

  // Waits `ms` milliseconds on the script's thread, or less when interrupted; false then.
  bool SleepFor(int ms);

  CAbortMacroDlg* AbortDialog() const { return abortDialog_; }

signals:
  void abortDialogShown();

private:
  ScriptOutcome Evaluate(const QString& source);
  ScriptCallResult CarryToGui(const EditorMethod& method, std::vector<ScriptValue>& args);
  void ShowAbortDialog();

  IEditorCalls& calls_;
  QObject* guiContext_;
  std::atomic<bool> interrupted_{false};
  std::mutex mutex_;  // guards engine_ and the sleep's wake-up
  std::condition_variable wake_;
  QJSEngine* engine_ = nullptr;
  QPointer<CAbortMacroDlg> abortDialog_;
};

#pragma once
// Runs a piece of work on a worker thread while the GUI stays alive, and returns when it is
// done. After a short moment a progress dialog shows the status line; when the work can be
// cancelled it has a Cancel button that raises the flag the work watches.

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

struct BusyTask {
  QString label;                                         // what the dialog says
  std::function<void(const std::atomic<bool>& cancel)> work;  // runs on the worker
  std::function<QString()> status;                       // polled for the dialog's label; may be empty
  bool cancellable = true;
  int showAfterMs = 400;  // how long the work runs before the dialog shows
};

// Returns true when the work ran to its end, false when it was cancelled.
bool RunBusyTask(QWidget* parent, const BusyTask& task);

#include "app/BusyTask.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

bool RunBusyTask(QWidget* parent, const BusyTask& task) {
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  QProgressDialog dialog(task.label, task.cancellable ? QStringLiteral("Cancel") : QString(), 0, 0, parent);
  dialog.setObjectName(QStringLiteral("busyDialog"));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(400);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  if (!task.cancellable) dialog.setCancelButton(nullptr);

  std::thread worker([&] {
    task.work(cancel);
    done = true;
  });
  // Until the dialog shows, user input waits in the queue: a second click on the window
  // behind must not start a second piece of work on the same data. Once it shows, it is modal.
  bool shown = false;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(30);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done || (!shown && dialog.isVisible())) {
      loop.quit();
      return;
    }
    if (dialog.wasCanceled()) cancel = true;
    if (task.status) dialog.setLabelText(task.label + u'\n' + task.status());
  });
  poll.start();
  while (!done) {
    loop.exec(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    shown = shown || dialog.isVisible();
  }
  worker.join();
  return !cancel.load();
}

#include "app/BusyTask.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

namespace {

// Keeps the window open while the work runs: the work may be reading what the window owns.
// A close asked for meanwhile is dropped; the user can ask again once the work is done.
class CloseBlocker : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

bool RunBusyTask(QWidget* parent, const BusyTask& task) {
  CloseBlocker blocker;
  if (parent) parent->window()->installEventFilter(&blocker);
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  QProgressDialog dialog(task.label, task.cancellable ? QStringLiteral("Cancel") : QString(), 0, 0, parent);
  dialog.setObjectName(QStringLiteral("busyDialog"));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(task.showAfterMs);
  // Starts the dialog's show timer with that duration; without a first value the dialog keeps
  // the timer its constructor started with the four-second default.
  dialog.setValue(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  if (!task.cancellable) dialog.setCancelButton(nullptr);
  // Esc rejects the dialog, which hides it without raising its canceled signal: the user asked
  // to stop. Work that cannot stop keeps its dialog up, so the window stays closed to input.
  if (task.cancellable) {
    QObject::connect(&dialog, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    QObject::connect(&dialog, &QDialog::rejected, [&cancel] { cancel = true; });
  } else {
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&dialog] { dialog.show(); }, Qt::QueuedConnection);
  }

  QEventLoop loop;
  std::thread worker([&] {
    task.work(cancel);
    done = true;
    // Wakes the loop at once: short work (a find, a small list run) is not held up until the
    // next poll.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Until the dialog shows, user input waits in the queue: a second click on the window
  // behind must not start a second piece of work on the same data. Once it shows, it is modal.
  bool shown = false;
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

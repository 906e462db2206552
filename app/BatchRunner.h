#pragma once
// Runs a batch task on a worker thread for a window that stays responsive: the window polls
// the progress (done, total, the file being worked on), may cancel, and is told when the run
// has ended. Messages the lists raise during the run are kept for the end report.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/BatchRunTask.h"

class QThread;
class CThreadMessageCollector;

class CBatchRunner : public QObject {
  Q_OBJECT
public:
  explicit CBatchRunner(QObject* parent = nullptr);
  // Cancels a run still going and waits for it: no file is left half-written either way.
  ~CBatchRunner() override;

  // Starts the run; false when one is still going.
  bool Start(BatchRunRequest request);
  bool Running() const { return thread_ != nullptr; }
  // Asks the run to stop at the next file boundary.
  void Cancel() { cancel_ = true; }
  bool CancelRequested() const { return cancel_.load(); }

  struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
    QString path;  // the file being worked on
  };
  Progress CurrentProgress() const;

  // Once finished: the outcome and the messages raised during the run.
  const BatchRunOutcome& Outcome() const { return outcome_; }
  const std::vector<std::u16string>& Messages() const { return messages_; }

signals:
  // About ten times a second while running.
  void progressChanged();
  void finished();

private:
  void OnThreadFinished();

  QThread* thread_ = nullptr;
  std::unique_ptr<CThreadMessageCollector> collector_;
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;
  Progress progress_;
  BatchRunOutcome outcome_;
  std::vector<std::u16string> messages_;
  QTimer poll_;
};

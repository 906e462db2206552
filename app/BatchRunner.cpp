/*
 * Runs RunBatchTask on one QThread at a time; a non-null thread_ means a run is going. The
 * progress callback writes progress_ under mutex_, and a 100 ms timer emits progressChanged so the
 * GUI thread can read CurrentProgress(). When the thread ends, OnThreadFinished runs on the GUI
 * thread: it stops the timer, deletes the thread, takes the collected messages and emits finished.
 */
#include "app/BatchRunner.h"

#include <QThread>

#include "app/ThreadMessageCollector.h"

CBatchRunner::CBatchRunner(QObject* parent) : QObject(parent) {
  poll_.setInterval(100);
  connect(&poll_, &QTimer::timeout, this, &CBatchRunner::progressChanged);
}

CBatchRunner::~CBatchRunner() {
  if (!thread_) return;
  cancel_ = true;
  // Waiting keeps `this`, captured by the worker, alive until the run has returned.
  thread_->wait();
  delete thread_;
}

bool CBatchRunner::Start(BatchRunRequest request) {
  if (thread_) return false;
  cancel_ = false;
  // Cleared before the thread starts, so a new run never shows the previous outcome or messages.
  outcome_ = {};
  messages_.clear();
  {
    std::lock_guard lock(mutex_);
    progress_ = {0, request.files.size(), {}};
  }
  collector_ = std::make_unique<CThreadMessageCollector>();
  CThreadMessageCollector* collector = collector_.get();
  thread_ = QThread::create([this, collector, request = std::move(request)] {
    CThreadMessageCollector::Capture capture(*collector);
    BatchRunOutcome outcome = RunBatchTask(
        request,
        [this](std::size_t done, std::size_t total, const std::filesystem::path& path) {
          std::lock_guard lock(mutex_);
          progress_ = {done, total, QString::fromStdU16String(path.u16string())};
        },
        cancel_);
    // Read by the GUI thread only after the thread has finished.
    outcome_ = std::move(outcome);
  });
  connect(thread_, &QThread::finished, this, &CBatchRunner::OnThreadFinished);
  thread_->start();
  poll_.start();
  return true;
}

CBatchRunner::Progress CBatchRunner::CurrentProgress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void CBatchRunner::OnThreadFinished() {
  poll_.stop();
  // Makes sure the thread has fully returned before it is deleted and outcome_ is read.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  messages_ = collector_->Messages();
  collector_.reset();
  // One last signal after the timer stops, so the window sees the final progress with done equal
  // to total.
  emit progressChanged();
  emit finished();
}

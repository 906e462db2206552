/*
 * Makes output from workers on many files appear in file-index order. A worker calls WaitForTurn
 * before file i, then Write any number of times, then Done. Writes for head_ go straight to Emit;
 * writes for later files wait in their Pending slot until Done moves head_ onto them. All state is
 * guarded by mutex_, and turn_ wakes waiters whenever head_ moves or Stop is called.
 */
#include "cli/OrderedOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

// The window is raised to at least 1 so the head file itself can always pass WaitForTurn.
OrderedOutput::OrderedOutput(std::size_t files, std::size_t window)
    : files_(files), window_(std::max<std::size_t>(window, 1)) {}

bool OrderedOutput::WaitForTurn(std::size_t i) {
  std::unique_lock lock(mutex_);
  // For example, with head_ 3 and window 2, files 3 and 4 run while file 5 waits until Done(3).
  turn_.wait(lock, [&] { return stopped_ || i < head_ + window_; });
  return !stopped_;
}

void OrderedOutput::Write(std::size_t i, Stream stream, std::string& text) {
  std::lock_guard lock(mutex_);
  if (stopped_ || text.empty()) {
    text.clear();
  } else if (i == head_) {
    Emit(stream, text);
    text.clear();
  } else {
    files_[i].pieces.emplace_back(stream, std::move(text));
    text.clear();
  }
}

void OrderedOutput::Done(std::size_t i) {
  std::lock_guard lock(mutex_);
  files_[i].done = true;
  // The files after the one printed may have finished already: print them, then whatever the
  // next file in progress has gathered so far (from now on it writes straight through).
  while (head_ < files_.size() && files_[head_].done) {
    ++head_;
    if (head_ < files_.size() && !stopped_) {
      for (const auto& [stream, text] : files_[head_].pieces) Emit(stream, text);
    }
    if (head_ < files_.size()) std::vector<std::pair<Stream, std::string>>().swap(files_[head_].pieces);
  }
  turn_.notify_all();
}

void OrderedOutput::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  turn_.notify_all();
}

int OrderedOutput::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void OrderedOutput::Emit(Stream stream, const std::string& text) {
  if (stream == Err) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return;
  }
  // After one failed write to standard output, later standard-output text is dropped, but standard
  // error is still written.
  if (failure_ != 0) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failure_ = errno ? errno : EIO;
}

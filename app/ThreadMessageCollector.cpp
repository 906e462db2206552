/*
 * A message sink that installs itself process-wide in its constructor and puts the previous sink
 * back in its destructor. A Capture sets a thread-local pointer, so only the messages of threads
 * that made one are kept. All other messages go to the previous sink, or to standard error when
 * there was none. Capture saves and restores the previous pointer, so captures nest.
 */
#include "app/ThreadMessageCollector.h"

#include <algorithm>
#include <cstdio>

#include "core/Utf.h"

namespace {
// Per thread, so a worker's Capture has no effect on messages raised by other threads.
thread_local CThreadMessageCollector* capturing = nullptr;
}  // namespace

CThreadMessageCollector::CThreadMessageCollector() : previous_(SetMessageSink(this)) {}

CThreadMessageCollector::~CThreadMessageCollector() { SetMessageSink(previous_); }

void CThreadMessageCollector::Message(std::u16string_view text, MessageIcon icon) {
  if (capturing == this) {
    std::lock_guard lock(mutex_);
    // A text already kept is dropped, which keeps the order in which texts were first raised; the
    // icon is not stored.
    if (std::find(messages_.begin(), messages_.end(), text) == messages_.end()) messages_.emplace_back(text);
    return;
  }
  if (previous_) {
    previous_->Message(text, icon);
    return;
  }
  // No sink was installed before: the default one writes to standard error.
  std::string bytes = Utf16ToUtf8(text) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

std::vector<std::u16string> CThreadMessageCollector::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

CThreadMessageCollector::Capture::Capture(CThreadMessageCollector& collector) : previous_(capturing) {
  capturing = &collector;
}

CThreadMessageCollector::Capture::~Capture() { capturing = previous_; }

#pragma once
// Keeps the messages raised on a worker thread instead of showing them: a message box can only
// be shown by the GUI thread, and a run over many files should report a problem once, at its
// end, not stop at every file. Messages of every other thread go on to the sink that was
// installed before.
//
// Installed for its lifetime as the process-wide sink; a worker marks itself with a Capture
// for as long as its messages are to be kept.

#include <mutex>
#include <string>
#include <vector>

#include "core/MessageSink.h"

class CThreadMessageCollector : public IMessageSink {
public:
  CThreadMessageCollector();
  ~CThreadMessageCollector() override;
  CThreadMessageCollector(const CThreadMessageCollector&) = delete;
  CThreadMessageCollector& operator=(const CThreadMessageCollector&) = delete;

  void Message(std::u16string_view text, MessageIcon icon) override;

  // The texts kept, each once, in the order first raised.
  std::vector<std::u16string> Messages() const;

  // While alive, the messages of the thread that made it go to `collector`.
  class Capture {
  public:
    explicit Capture(CThreadMessageCollector& collector);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

  private:
    CThreadMessageCollector* previous_;
  };

private:
  IMessageSink* previous_;
  mutable std::mutex mutex_;
  std::vector<std::u16string> messages_;
};

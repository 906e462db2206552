#pragma once
// Where the core's user-facing messages go. The core never shows a window: it raises the
// message text here; the editor shows a message box, qmorph prints to standard error and
// tests record what was raised.

#include <string>
#include <string_view>
#include <vector>

enum class MessageIcon { Information, Warning, Error, Question };

class IMessageSink {
public:
  virtual ~IMessageSink() = default;
  virtual void Message(std::u16string_view text, MessageIcon icon) = 0;
};

// Installs the process-wide sink and returns the previous one; nullptr restores the default
// sink, which writes the text as UTF-8 to standard error.
IMessageSink* SetMessageSink(IMessageSink* sink);

// Raises a message through the current sink.
void ShowMessage(std::u16string_view text, MessageIcon icon = MessageIcon::Information);

// A sink that keeps every message, for tests; installs itself for its lifetime.
class RecordingMessageSink : public IMessageSink {
public:
  struct Entry {
    std::u16string text;
    MessageIcon icon;
  };
  RecordingMessageSink() : previous_(SetMessageSink(this)) {}
  ~RecordingMessageSink() override { SetMessageSink(previous_); }
  RecordingMessageSink(const RecordingMessageSink&) = delete;
  RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

  void Message(std::u16string_view text, MessageIcon icon) override {
    entries.push_back({std::u16string(text), icon});
  }
  std::vector<Entry> entries;

private:
  IMessageSink* previous_;
};

/*
 * Routes ShowMessage to the sink last installed by SetMessageSink, held in an atomic pointer;
 * while it is null, a built-in sink writes the text as UTF-8 to standard error.
 */
#include "core/MessageSink.h"

#include <atomic>
#include <cstdio>

#include "core/Utf.h"

namespace {

class StderrMessageSink : public IMessageSink {
public:
  void Message(std::u16string_view text, MessageIcon) override {
    std::string bytes = Utf16ToUtf8(text);
    // Text already ending in a newline gets no second one.
    if (bytes.empty() || bytes.back() != '\n') bytes.push_back('\n');
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
};

StderrMessageSink defaultSink;
std::atomic<IMessageSink*> currentSink{nullptr};

}  // namespace

IMessageSink* SetMessageSink(IMessageSink* sink) { return currentSink.exchange(sink); }

void ShowMessage(std::u16string_view text, MessageIcon icon) {
  IMessageSink* sink = currentSink.load();
  (sink ? *sink : static_cast<IMessageSink&>(defaultSink)).Message(text, icon);
}

// The regular-expression engine under arbitrary patterns, templates and subjects.
//
// Input: PATTERN NUL TEMPLATE NUL SUBJECT, each read as UTF-8 (invalid bytes become U+FFFD),
// or, when the input starts with the mark FF FE, as UTF-16LE code units (so unpaired
// surrogates and any other unit reach the engine too). A missing part is empty.
//
// Each input is compiled (after the user-facing pre-check), searched forwards and backwards
// and run through ReplaceAll in its counting, writing and one-pass forms. Besides crashes the
// target stops on results that contradict each other: a match outside the subject, a
// backward search that disagrees with the forward one, or two ReplaceAll forms giving
// different texts.
//
// Hangs: some patterns take exponential time. Each search has a step budget, and a watchdog
// thread raises the engine's cancellation flag once an input has run for a second, so no
// input comes near libFuzzer's -timeout.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/MessageSink.h"
#include "core/Utf.h"
#include "regex/CheckPattern.h"
#include "regex/RegEngine.h"
#include "regex/RegError.h"

namespace {

constexpr std::uint64_t kStepLimit = std::uint64_t{1} << 17;
constexpr auto kInputTimeLimit = std::chrono::milliseconds(1000);

// The pre-check reports a bad pattern through the sink: keep the fuzzer's output quiet.
class SilentSink : public IMessageSink {
public:
  void Message(std::u16string_view, MessageIcon) override {}
};

// Raises cancel once the running input has used up its time.
class Watchdog {
public:
  Watchdog() : thread_([this] { Run(); }) { thread_.detach(); }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel.store(false);
    deadline_ = std::chrono::steady_clock::now() + kInputTimeLimit;
    armed_ = true;
    wake_.notify_one();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

  std::atomic<bool> cancel{false};

private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      // Set under the lock, so a raise never reaches the input after the one it was meant for.
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        cancel.store(true);
        armed_ = false;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_{};
  bool armed_ = false;
  std::thread thread_;
};

struct Parts {
  std::u16string pattern, tmpl, subject;
};

Parts Split(const std::uint8_t* data, std::size_t size) {
  std::u16string all;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    for (std::size_t i = 2; i + 1 < size; i += 2) {
      all.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
  } else {
    all = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  Parts parts;
  std::u16string* fields[] = {&parts.pattern, &parts.tmpl, &parts.subject};
  std::size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    const std::size_t end = f < 2 ? all.find(u'\0', start) : std::u16string::npos;
    *fields[f] = all.substr(std::min(start, all.size()), end == std::u16string::npos ? std::u16string::npos : end - start);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return parts;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_regex: %s\n", what);
  std::abort();
}

bool Stopped(const CRegEngine& engine) { return qmregex::IsAbortError(engine.ErrorCode()); }

// Every reported group lies inside the subject, with its end not before its start.
void CheckGroups(const CRegEngine& engine, const char16_t* subject, std::size_t length) {
  const char16_t* end = subject + length;
  for (int g = 0; g < CRegEngine::kGroupSlots; ++g) {
    const char16_t* s = engine.GroupStart(g);
    const char16_t* e = engine.GroupEnd(g);
    if ((s == nullptr) != (e == nullptr)) Fail("a group with only one end");
    if (s == nullptr) {
      if (g == 0) Fail("a match without a position");
      continue;
    }
    if (s < subject || e > end || s > e) Fail("a group outside the subject");
    if (g > engine.GroupCount()) Fail("a group the pattern does not have");
  }
}

struct Match {
  const char16_t* start;
  const char16_t* end;
};

// Forward and backward searches over one subject must tell the same story.
void Search(CRegEngine& engine, const std::u16string& text, std::size_t from) {
  const char16_t* subject = text.c_str() + from;
  const std::size_t length = std::char_traits<char16_t>::length(subject);

  engine.ClearError();
  const bool forward = engine.Exec(subject);
  if (Stopped(engine)) return;
  Match first{};
  if (forward) {
    CheckGroups(engine, subject, length);
    first = {engine.GroupStart(0), engine.GroupEnd(0)};
    std::u16string group1 = engine.GroupText(1);
    // The first match found forwards is also the first one tried backwards from its start.
    engine.ClearError();
    const bool again = engine.ExecBackward(subject, first.start - subject);
    if (Stopped(engine)) return;
    if (!again || engine.GroupStart(0) != first.start || engine.GroupEnd(0) != first.end ||
        engine.GroupText(1) != group1) {
      Fail("the backward search from the forward match's start disagrees");
    }
    // Nothing starts before the forward match: its search skipped no place it should have tried.
    if (first.start > subject) {
      engine.ClearError();
      const bool earlier = engine.ExecBackward(subject, first.start - subject - 1);
      if (Stopped(engine)) return;
      if (earlier) Fail("the forward search passed over an earlier match");
    }
  }
  engine.ClearError();
  const bool backward = engine.ExecBackward(subject, static_cast<std::ptrdiff_t>(length));
  if (Stopped(engine)) return;
  if (backward != forward) Fail("forward and backward searches disagree on a match");
  if (backward) {
    CheckGroups(engine, subject, length);
    if (engine.GroupStart(0) < first.start) Fail("the backward search found an earlier match");
  }
  // An index past the end counts as the end; a negative one finds nothing.
  engine.ClearError();
  if (engine.ExecBackward(subject, -1)) Fail("a negative index found a match");
}

void Replace(CRegEngine& engine, const Parts& parts) {
  const char16_t* text = parts.subject.c_str();
  engine.ClearError();
  const std::int64_t counted = engine.ReplaceAll(text, nullptr, parts.pattern.c_str(), parts.tmpl.c_str());
  if (counted == CRegEngine::kReplaceRejected || counted == CRegEngine::kReplaceAborted) return;
  if (counted < 0) Fail("ReplaceAll returned an unknown status");
  const auto size = static_cast<std::size_t>(counted);
  std::vector<char16_t> out(size + 1, u'\xAAAA');
  const std::int64_t written =
      engine.ReplaceAll(text, out.data(), out.size(), parts.pattern.c_str(), parts.tmpl.c_str());
  if (written == CRegEngine::kReplaceAborted) {
    // Only an interruption may stop a run the counting run got through.
    if (!Stopped(engine)) Fail("the writing run refused a buffer of the counted size");
    return;
  }
  if (written != counted) Fail("the counting and writing runs disagree on the length");
  if (out[size] != 0) Fail("the writing run did not end the text");

  // One unit short: the run must refuse rather than write past the buffer.
  if (size > 0) {
    std::vector<char16_t> shorter(size, u'\xAAAA');
    const std::int64_t cut =
        engine.ReplaceAll(text, shorter.data(), shorter.size(), parts.pattern.c_str(), parts.tmpl.c_str());
    if (cut >= 0) Fail("a writing run into too small a buffer reported success");
  }

  const CRegEngine::ReplaceResult one = engine.ReplaceAllText(parts.subject, parts.pattern, parts.tmpl);
  if (one.status == CRegEngine::kReplaceAborted) return;
  if (one.status != counted || one.text != std::u16string_view(out.data(), size)) {
    Fail("ReplaceAllText and the two-run ReplaceAll disagree");
  }
}

void SetUpTables(CRegEngine& engine) {
  engine.InsertPair(1, u"cat", u"chat");
  engine.InsertPair(1, u"ねこ", u"猫");
  engine.InsertPair(1, u"a", u"");
  engine.InsertPair(2, u"dog", u"chien");
  engine.InsertPair(2, u"do", u"faire");
  engine.SetFilter(2, u"(.)(.*)", u"[\\2\\1&]\\N", u"<&\\3\\>");
  engine.InsertPair(3, u"x", u"y");
  engine.SetFilter(3, u"", u"", u"?&");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SilentSink sink;
  static IMessageSink* const previous = SetMessageSink(&sink);
  static Watchdog* const watchdog = new Watchdog;  // lives as long as its detached thread
  (void)previous;

  const Parts parts = Split(data, size);
  watchdog->Start();
  CRegEngine engine;
  engine.SetCancelFlag(&watchdog->cancel);
  engine.SetStepLimit(kStepLimit);
  int direction = size > 0 ? data[size - 1] & 1 : 0;
  engine.SetDirectionSetting(&direction);
  SetUpTables(engine);

  CheckPattern(parts.pattern.c_str());
  if (engine.Compile(parts.pattern)) {
    if (engine.CompileErrorCode() != qmregex::kRegOk) Fail("a compiled pattern with an error code");
    engine.SetMatchBase(parts.subject.c_str());
    Search(engine, parts.subject, 0);
    // A subject starting inside the text: line and word starts look back to the base.
    Search(engine, parts.subject, parts.subject.size() / 2);
    if (engine.CompileTemplate(parts.tmpl) && engine.Exec(parts.subject.c_str())) {
      engine.ExpandTemplate();
      // Expand takes any index: every word of the program, and some past it, must be safe.
      const int words = static_cast<int>(engine.TemplateProgram().size());
      for (int node = -1; node <= words + 1; ++node) engine.Expand(node);
    }
  } else if (engine.CompileErrorCode() == qmregex::kRegOk) {
    Fail("a failed compile without an error code");
  } else if (engine.Exec(parts.subject.c_str())) {
    Fail("a search matched after a failed compile");
  }
  Replace(engine, parts);
  watchdog->Stop();
  return 0;
}

// CRegEngine::ReplaceAll: one rule (pattern, template) applied to a whole text, in a counting
// run and a writing run that make the same decisions.
//
// Matches are taken left to right without overlap; an empty match is refused where the
// previous match ended and the scan moves on by one code unit. \b takes back the line end
// (or single unit) just before a match, \d skips the one just after it.
// A search that stops early (cancelled, out of budget) or a template that failed to compile
// ends the run with kReplaceAborted: nothing is produced and the caller keeps its text.
// Tests: tests/regex/ReplaceAllTest.cpp, tests/regex/MatchLimitsTest.cpp.

#include <cstring>

#include "regex/CheckPattern.h"
#include "regex/RegEngine.h"

using namespace qmregex;

// Where a run's output goes: nowhere (counting), a caller's buffer, or a string.
struct CRegEngine::ReplaceSink {
  char16_t* buffer = nullptr;
  std::size_t capacity = 0;  // units the buffer holds, its NUL included
  std::u16string* text = nullptr;
  std::int64_t length = 0;
  bool overflow = false;

  void Write(const char16_t* s, std::size_t n) {
    if (text != nullptr) {
      text->append(s, n);
    } else if (buffer != nullptr) {
      if (static_cast<std::size_t>(length) + n + 1 > capacity) {
        overflow = true;
        return;
      }
      std::memcpy(buffer + length, s, n * sizeof(char16_t));
    }
    length += static_cast<std::int64_t>(n);
  }
};

std::int64_t CRegEngine::ReplaceAll(const char16_t* text, char16_t* out, const char16_t* pattern,
                                    const char16_t* tmpl) {
  return ReplaceAll(text, out, out == nullptr ? 0 : SIZE_MAX / sizeof(char16_t), pattern, tmpl);
}

std::int64_t CRegEngine::ReplaceAll(const char16_t* text, char16_t* out, std::size_t outSize,
                                    const char16_t* pattern, const char16_t* tmpl) {
  if (out == nullptr && !CheckPattern(pattern)) return kReplaceRejected;
  if (out != nullptr && outSize > 0) out[0] = 0;
  if (text == nullptr || pattern == nullptr) {
    RaiseError(text == nullptr ? kRegNullSubject : kRegNullArgument);
    return kReplaceAborted;
  }
  Compile(pattern);
  if (!CompileTemplate(tmpl)) return kReplaceAborted;
  ReplaceSink sink;
  sink.buffer = out;
  sink.capacity = outSize;
  const std::int64_t replaced = RunReplace(text, sink);
  if (replaced < 0 || sink.overflow) {
    if (sink.overflow) RaiseError(kRegDamagedMatch);
    if (out != nullptr && outSize > 0) out[0] = 0;
    return kReplaceAborted;
  }
  if (out != nullptr) out[sink.length] = 0;
  return sink.length;
}

CRegEngine::ReplaceResult CRegEngine::ReplaceAllText(const std::u16string& text,
                                                     const std::u16string& pattern,
                                                     const std::u16string& tmpl) {
  ReplaceResult result;
  if (!CheckPattern(pattern.c_str())) {
    result.status = kReplaceRejected;
    return result;
  }
  Compile(pattern);
  if (!CompileTemplate(tmpl)) {
    result.status = kReplaceAborted;
    return result;
  }
  ReplaceSink sink;
  sink.text = &result.text;
  // Room for the new text to grow by half: pages never written are never backed, while a
  // string outgrowing its room is copied whole into fresh memory (a third text at once).
  result.text.reserve(text.size() + text.size() / 2);
  result.replaced = RunReplace(text.c_str(), sink);
  if (result.replaced < 0) {
    result.text.clear();
    result.replaced = 0;
    result.status = kReplaceAborted;
    return result;
  }
  result.status = sink.length;
  return result;
}

// RunReplace - one run over text into sink; the number of matches replaced, or -1 when the
// run stopped early (the reason is in ErrorCode()).
std::int64_t CRegEngine::RunReplace(const char16_t* text, ReplaceSink& sink) {
  matchBase_ = text;
  const char16_t* p = text;
  const char16_t* previousEnd = nullptr;  // none yet: before the text
  bool skip = false;
  std::int64_t replaced = 0;
  std::u16string expansion;
  ClearError();
  for (;;) {
    ClearDeleteFlags();
    const bool found = Exec(p);
    if (!found && IsAbortError(errorCode_)) return -1;
    const char16_t* s = skip ? p - 1 : p;
    if (!found) break;
    const char16_t* matchStart = startp_[0];
    const char16_t* matchEnd = endp_[0];
    if (matchStart == matchEnd && matchEnd == previousEnd) {
      skip = true;
      p = s + 1;
    } else {
      skip = false;
      expansion.clear();
      ExpandInto(1, expansion);
      if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
        RaiseError(kRegInterrupted);
        return -1;
      }
      // \b takes back what the copy just before the match would end with. It is left out of
      // the copy rather than written and taken back, so the writing run never holds more
      // than the counting run measured.
      std::size_t copy = static_cast<std::size_t>(matchStart - s);
      if (deleteBefore_ && copy > 0) {
        copy -= (copy >= 2 && matchStart[-2] == u'\r' && matchStart[-1] == u'\n') ? 2 : 1;
      }
      sink.Write(s, copy);
      sink.Write(expansion.data(), expansion.size());
      ++replaced;
      const char16_t* q = matchEnd;
      if (deleteAfter_ && *q != 0) q += (q[0] == u'\r' && q[1] == u'\n') ? 2 : 1;
      if (q == previousEnd && *q != 0) {
        skip = true;
        p = q + 1;
      } else {
        p = q;
        if (!deleteAfter_) previousEnd = q;
      }
    }
    if (*p == 0) break;
  }
  const char16_t* rest = skip ? p - 1 : p;
  sink.Write(rest, std::char_traits<char16_t>::length(rest));
  return replaced;
}

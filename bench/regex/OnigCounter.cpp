// Oniguruma on UTF-16LE with its default (Ruby) syntax, where ^ and $ are line anchors and
// "." stops at LF, as in the engine under test.

#include <oniguruma.h>

#include <memory>

#include "bench/regex/MatchCounter.h"

namespace qmbench {
namespace {

// Oniguruma takes byte pointers, so the UTF-16LE pattern and subject pass as bytes, and region
// offsets are byte offsets.
const UChar* Bytes(const char16_t* p) { return reinterpret_cast<const UChar*>(p); }

std::string OnigMessage(int code, OnigErrorInfo* info) {
  UChar buffer[ONIG_MAX_ERROR_MESSAGE_LEN];
  const int n = onig_error_code_to_str(buffer, code, info);
  // n is the message length; a negative n gives an empty string.
  return std::string(reinterpret_cast<const char*>(buffer), n > 0 ? static_cast<std::size_t>(n) : 0);
}

class OnigCounter final : public MatchCounter {
public:
  OnigCounter() {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
    // Registers UTF-16LE before any onig_new. The region is allocated once and reused by every
    // search.
    onig_initialize(encodings, 1);
    region_ = onig_region_new();
  }
  ~OnigCounter() override {
    // The second argument 1 frees the region structure itself, not only its contents.
    onig_region_free(region_, 1);
    if (regex_ != nullptr) onig_free(regex_);
  }
  OnigCounter(const OnigCounter&) = delete;
  OnigCounter& operator=(const OnigCounter&) = delete;

  std::string Name() const override { return "Oniguruma"; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    text_ = text;
    length_ = length;
    return length;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    // The previous regex is freed and nulled, so a failed compile leaves no stale pattern behind.
    if (regex_ != nullptr) onig_free(regex_);
    regex_ = nullptr;
    OnigErrorInfo info{};
    const int rc = onig_new(&regex_, Bytes(pattern.data()), Bytes(pattern.data() + pattern.size()),
                            ONIG_OPTION_NONE, ONIG_ENCODING_UTF16_LE, ONIG_SYNTAX_RUBY, &info);
    if (rc == ONIG_NORMAL) return true;
    error = OnigMessage(rc, &info);
    regex_ = nullptr;
    return false;
  }

  std::int64_t CountMatches(std::string& error) override {
    const UChar* start = Bytes(text_);
    const UChar* end = Bytes(text_ + length_);
    std::int64_t count = 0;
    const UChar* at = start;
    // Using <= lets a search start exactly at the end, so an empty match at the end is counted.
    while (at <= end) {
      // The string start stays at the text's beginning while the range begins at at, so ^ and
      // look-behind still see the text before the search position.
      const int rc = onig_search(regex_, start, end, at, end, region_, ONIG_OPTION_NONE);
      if (rc == ONIG_MISMATCH) break;
      if (rc < 0) {
        error = OnigMessage(rc, nullptr);
        return -1;
      }
      ++count;
      const auto matchStart = static_cast<std::ptrdiff_t>(region_->beg[0]);
      const auto matchEnd = static_cast<std::ptrdiff_t>(region_->end[0]);
      // Offsets count bytes from start. After an empty match at byte 10 the next search begins at
      // byte 12, one unit on. Once at passes end, the loop stops.
      at = start + (matchEnd > matchStart ? matchEnd : matchEnd + 2);  // 2 bytes: one unit
    }
    return count;
  }

private:
  OnigRegex regex_ = nullptr;
  OnigRegion* region_ = nullptr;
  const char16_t* text_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace

std::unique_ptr<MatchCounter> MakeOnigCounter() { return std::make_unique<OnigCounter>(); }

}  // namespace qmbench

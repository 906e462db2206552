// ICU's RegexMatcher over the subject through a read-only UText (no copy), in multi-line
// mode so that ^ and $ are line anchors.

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <memory>

#include "bench/regex/MatchCounter.h"

namespace qmbench {
namespace {

// Owns a compiled pattern, its matcher and a UText over the caller's subject; the three are
// created in separate calls, so SetSubject and Compile must both run before CountMatches.
class IcuCounter final : public MatchCounter {
public:
  // The matcher is reset before the pattern because pattern_->matcher created it from that
  // pattern; the UText is closed last, apart from both.
  ~IcuCounter() override {
    matcher_.reset();
    pattern_.reset();
    if (utext_ != nullptr) utext_close(utext_);
  }

  std::string Name() const override { return "ICU"; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    UErrorCode status = U_ZERO_ERROR;
    if (utext_ != nullptr) utext_close(utext_);
    // With a null first argument ICU allocates a new UText over the caller's buffer instead of
    // copying it; the explicit length means no NUL scan, and ICU searches the whole subject.
    utext_ = utext_openUChars(nullptr, text, static_cast<int64_t>(length), &status);
    return length;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    // The old matcher goes first, since it belongs to the pattern that the next line replaces.
    matcher_.reset();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(pattern.data(), static_cast<int32_t>(pattern.size()));
    pattern_.reset(icu::RegexPattern::compile(source, UREGEX_MULTILINE, parseError, status));
    if (U_SUCCESS(status)) matcher_.reset(pattern_->matcher(status));
    if (U_FAILURE(status)) {
      error = u_errorName(status);
      return false;
    }
    return true;
  }

  std::int64_t CountMatches(std::string& error) override {
    UErrorCode status = U_ZERO_ERROR;
    // Rewinds the matcher to the start of the subject, so every timed run counts from the
    // beginning; each find then resumes after the previous match.
    matcher_->reset(utext_);
    std::int64_t count = 0;
    while (matcher_->find(status)) ++count;
    if (U_FAILURE(status)) {
      error = u_errorName(status);
      return -1;
    }
    return count;
  }

private:
  std::unique_ptr<icu::RegexPattern> pattern_;
  std::unique_ptr<icu::RegexMatcher> matcher_;
  UText* utext_ = nullptr;
};

}  // namespace

std::unique_ptr<MatchCounter> MakeIcuCounter() { return std::make_unique<IcuCounter>(); }

}  // namespace qmbench

// std::regex (ECMAScript grammar, multi-line) on UTF-32 text: wchar_t is 32 bits here. It is
// far slower than the others, so it searches only a slice of the subject; the conversion
// to UTF-32 happens before the clock starts.

#include <regex>
#include <memory>

#include "bench/regex/MatchCounter.h"

static_assert(sizeof(wchar_t) == 4, "std::regex runs on UTF-32 text");

namespace qmbench {
namespace {

std::wstring Widen(const char16_t* text, std::size_t length) {
  std::wstring out;
  out.reserve(length);
  // The benchmark texts and patterns hold no surrogates: one unit is one character.
  for (std::size_t i = 0; i < length; ++i) out += static_cast<wchar_t>(text[i]);
  return out;
}

class StdRegexCounter final : public MatchCounter {
public:
  explicit StdRegexCounter(std::size_t maxUnits) : maxUnits_(maxUnits) {}

  std::string Name() const override { return "std::regex"; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    std::size_t units = length;
    if (units > maxUnits_) {
      units = maxUnits_;
      while (units > 0 && text[units - 1] != u'\n') --units;  // keep whole lines
    }
    text_ = Widen(text, units);
    return units;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    try {
      regex_.assign(Widen(pattern.data(), pattern.size()),
                    std::regex_constants::ECMAScript | std::regex_constants::multiline);
      return true;
    } catch (const std::regex_error& e) {
      error = e.what();
      return false;
    }
  }

  std::int64_t CountMatches(std::string& error) override {
    try {
      std::wsregex_iterator it(text_.begin(), text_.end(), regex_);
      const std::wsregex_iterator end;
      std::int64_t count = 0;
      for (; it != end; ++it) ++count;
      return count;
    } catch (const std::regex_error& e) {
      error = e.what();
      return -1;
    }
  }

private:
  std::size_t maxUnits_;
  std::wstring text_;
  std::wregex regex_;
};

}  // namespace

std::unique_ptr<MatchCounter> MakeStdRegexCounter(std::size_t maxUnits) {
  return std::make_unique<StdRegexCounter>(maxUnits);
}

}  // namespace qmbench

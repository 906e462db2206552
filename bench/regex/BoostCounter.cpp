// Boost.Regex on the UTF-16 subject through its ICU-backed u32regex (Perl syntax, where ^
// and $ are line anchors unless told otherwise); "." is kept off LF as in the other engines.

#include <boost/regex/icu.hpp>

#include <memory>

#include "bench/regex/MatchCounter.h"

namespace qmbench {
namespace {

class BoostCounter final : public MatchCounter {
public:
  std::string Name() const override { return "Boost"; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    text_ = text;
    length_ = length;
    return length;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    try {
      regex_ = boost::make_u32regex(pattern.data(), pattern.data() + pattern.size(),
                                    boost::regex_constants::perl);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  std::int64_t CountMatches(std::string& error) override {
    try {
      const UChar* begin = text_;
      boost::u32regex_iterator<const UChar*> it(begin, begin + length_, regex_,
                                                boost::regex_constants::match_not_dot_newline);
      const boost::u32regex_iterator<const UChar*> end;
      std::int64_t count = 0;
      for (; it != end; ++it) ++count;
      return count;
    } catch (const std::exception& e) {
      error = e.what();
      return -1;
    }
  }

private:
  boost::u32regex regex_;
  const char16_t* text_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace

std::unique_ptr<MatchCounter> MakeBoostCounter() { return std::make_unique<BoostCounter>(); }

}  // namespace qmbench

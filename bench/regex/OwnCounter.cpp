// The engine under test, driven as a replace-all drives it: Exec from the end of the last
// match, with the match base at the start of the text so line and word tests see the
// text before the search position.

#include <memory>

#include "bench/regex/MatchCounter.h"
#include "regex/RegEngine.h"

namespace qmbench {
namespace {

class OwnCounter final : public MatchCounter {
public:
  std::string Name() const override { return "ours"; }
  bool OwnSyntax() const override { return true; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    text_ = text;
    return length;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    if (engine_.Compile(pattern)) return true;
    error = "compile error " + std::to_string(engine_.CompileErrorCode());
    return false;
  }

  std::int64_t CountMatches(std::string& error) override {
    engine_.SetMatchBase(text_);
    engine_.ClearError();
    std::int64_t count = 0;
    for (const char16_t* p = text_; engine_.Exec(p);) {
      ++count;
      const char16_t* end = engine_.GroupEnd(0);
      if (end == engine_.GroupStart(0)) {
        if (*end == 0) break;
        ++end;  // an empty match: search again one unit further
      }
      p = end;
    }
    if (engine_.ErrorCode() != 0) {
      error = "search error " + std::to_string(engine_.ErrorCode());
      return -1;
    }
    return count;
  }

private:
  CRegEngine engine_;
  const char16_t* text_ = nullptr;
};

}  // namespace

std::unique_ptr<MatchCounter> MakeOwnCounter() { return std::make_unique<OwnCounter>(); }

}  // namespace qmbench

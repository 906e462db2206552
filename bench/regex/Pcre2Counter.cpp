// PCRE2's 16-bit library, interpreted or JIT-compiled. It runs without PCRE2_UTF: it then
// compares code units, exactly as the engine under test does, and it skips the UTF checks,
// which makes it the fastest form of the peer.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

#include "bench/regex/MatchCounter.h"
#include "bench/regex/Pcre2Support.h"

namespace qmbench {
namespace {

class Pcre2Counter final : public MatchCounter {
public:
  explicit Pcre2Counter(bool jit) : jit_(jit) {}

  std::string Name() const override { return jit_ ? "PCRE2-JIT" : "PCRE2"; }

  std::size_t SetSubject(const char16_t* text, std::size_t length) override {
    text_ = text;
    length_ = length;
    return length;
  }

  bool Compile(const std::u16string& pattern, std::string& error) override {
    code_ = CompilePcre2(pattern, jit_, error);
    return code_.Valid();
  }

  std::int64_t CountMatches(std::string& error) override {
    const auto* subject = reinterpret_cast<PCRE2_SPTR16>(text_);
    std::int64_t count = 0;
    PCRE2_SIZE offset = 0;
    while (offset <= length_) {
      const int rc = jit_ ? pcre2_jit_match(code_.code, subject, length_, offset, 0,
                                            code_.data, code_.context)
                          : pcre2_match(code_.code, subject, length_, offset, 0, code_.data,
                                        code_.context);
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) {
        error = Pcre2Message(rc);
        return -1;
      }
      ++count;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(code_.data);
      offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return count;
  }

private:
  bool jit_;
  Pcre2Code code_;
  const char16_t* text_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace

std::unique_ptr<MatchCounter> MakePcre2Counter(bool jit) {
  return std::make_unique<Pcre2Counter>(jit);
}

}  // namespace qmbench

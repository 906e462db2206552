#pragma once
// One regular-expression engine under benchmark: compiles a pattern once, then counts every
// non-overlapping match in the subject, left to right, the way a replace-all walks a text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qmbench {

class MatchCounter {
public:
  virtual ~MatchCounter() = default;

  virtual std::string Name() const = 0;
  // True for the engine under test (the pattern column "ours"), false for a peer.
  virtual bool OwnSyntax() const { return false; }
  // Takes the subject, a NUL-terminated UTF-16 text that outlives the counter's use of it.
  // Conversions happen here, outside the timed part. Returns the units it will search:
  // all of them unless the engine is too slow for the whole text.
  virtual std::size_t SetSubject(const char16_t* text, std::size_t length) = 0;
  virtual bool Compile(const std::u16string& pattern, std::string& error) = 0;
  // The number of matches, or -1 when the engine gave up (error says why).
  virtual std::int64_t CountMatches(std::string& error) = 0;
};

std::unique_ptr<MatchCounter> MakeOwnCounter();
std::unique_ptr<MatchCounter> MakePcre2Counter(bool jit);
std::unique_ptr<MatchCounter> MakeOnigCounter();
std::unique_ptr<MatchCounter> MakeIcuCounter();
std::unique_ptr<MatchCounter> MakeBoostCounter();
// std::regex runs on UTF-32 text (wchar_t) and only on the first maxUnits units of the
// subject, cut at a line end.
std::unique_ptr<MatchCounter> MakeStdRegexCounter(std::size_t maxUnits);

}  // namespace qmbench

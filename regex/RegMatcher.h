#pragma once
// The matcher: runs a compiled pattern against a subject for one search call.

#include <array>
#include <cstdint>

#include "regex/RegEngine.h"

class RegMatcher {
public:
  enum class Outcome { kNoMatch, kMatch, kAbort };

  RegMatcher(CRegEngine& engine, const char16_t* subject);

  Outcome Forward();
  Outcome Backward(const char16_t* from);
  // The abort code after Outcome::kAbort; the last internal error (3, 4, 5) otherwise.
  int ErrorCode() const { return abortCode_ != 0 ? abortCode_ : internalError_; }
  // The steps charged so far, polled or not.
  std::uint64_t Steps() const { return steps_ + static_cast<std::uint64_t>(kPollSteps - countdown_); }

private:
  enum class Step { kContinue, kFail, kMatch, kAbort };
  static constexpr std::int64_t kPollSteps = 4096;  // steps between two polls

  Outcome TryAt(const char16_t* start);
  // The attempt of a straight-line pattern (RegMatcherLine.cpp).
  Outcome TryLine(const char16_t* start);
  Step PassItems(const qmregex::StraightLine::Item* first, const qmregex::StraightLine::Item* last);
  bool PassItem(const qmregex::StraightLine::Item& item);
  Step Backtrack(int& node);
  void CoverLeadRun(const char16_t* start, const char16_t* end);
  Step StartRepeat(int node, int next);
  bool PushRepeat(const char16_t* start, std::int64_t count, std::int64_t limit,
                  std::uint32_t tag);
  bool ResumeRepeat(std::size_t top, int& node);
  std::int64_t RepeatCount(int operand, int& unitLength, std::int64_t limit);
  bool IsBackRef(int operand) const;
  std::int64_t ReachHint(int operand, const char16_t* start, std::int64_t k, std::int64_t max,
                         char16_t hint);
  // Whether the one-unit operand takes c as one more repetition (never NUL).
  bool Takes(int operand, char16_t c) const;
  bool ClassStep(unsigned id);
  bool EmptyPass(int back) const;
  bool AtLineStart() const;
  bool AtLineEnd() const;
  bool BackRefText(unsigned group, const char16_t*& text, std::size_t& length) const;
  const char16_t* FindMust(const char16_t* from) const;
  bool MustAhead(const char16_t* p);
  const char16_t* NextWithFirst(const char16_t* p) const;
  const char16_t* NextCandidate(const char16_t* p, const qmregex::LiteralPrefixScan* literals,
                                const qmregex::FixedLead* lead) const;
  const char16_t* NextLineStart(const char16_t* p) const;
  const char16_t* NextRunStart(const char16_t* p);
  bool Poll();
  bool Push2(std::uint32_t a, std::uint32_t tag);
  void PushAlternative(int branch);
  std::uint32_t Offset(const char16_t* p) const { return static_cast<std::uint32_t>(p - subject_); }
  void Record(const char16_t* start);

  CRegEngine& e_;
  const qmregex::Word* prog_;
  const char16_t* subject_;
  const char16_t* base_;     // line and word tests never look before it
  const char16_t* pos_ = nullptr;
  std::vector<std::uint32_t>& stack_;
  // Tentative group positions. Left uninitialised on purpose (a search call is cheap only if
  // constructing its state is): the constructor clears the back-reference slots 1 to 9 of a
  // pattern that has back-references, and each attempt clears the pattern's own groups; no
  // other entry is ever read.
  std::array<const char16_t*, CRegEngine::kGroupSlots> capStart_;
  std::array<const char16_t*, CRegEngine::kGroupSlots> capEnd_;
  int groups_;
  int choices_ = 0;                        // alternative and repetition frames on the stack
  const char16_t* leadRunEnd_ = nullptr;   // starts up to here cannot match (CoverLeadRun)
  const char16_t* mustAt_ = nullptr;       // an occurrence of regmust (MustAhead), or null
  std::int64_t countdown_;
  std::uint64_t steps_ = 0;
  int abortCode_ = 0;
  int internalError_ = 0;
};

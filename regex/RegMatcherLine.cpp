// The attempt of a straight-line pattern (RegStraightLine.h): the items before the repetition
// once, then the repetition's counts in the walk's order, each followed by the items after it.
//
// The only choice is the count, so it lives in locals instead of a frame on the stack, and no
// group is ever written. Everything else is the walk's own: the same counts tried in the same
// order with the same helpers (RepeatCount, ReachHint, Takes), the same steps charged at the
// same points (one per node visited, one per return to the count, the runs by their length),
// the same stack budget for the frame the walk would push. Results, errors and the point where
// a budget or a cancellation stops the search therefore equal the walk's.
// Tests: tests/regex/DifferentialTest.cpp (StraightLines), tests/regex/StraightLineTest.cpp.

#include "regex/RegMatcher.h"

#include "regex/CharClass.h"
#include "regex/UnitMap.h"

using namespace qmregex;

namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFF0u;
constexpr std::size_t kRepeatFrameWords = 4;  // what the walk pushes for a count to come back to

}  // namespace

bool RegMatcher::PassItem(const StraightLine::Item& item) {
  switch (item.kind) {
    case StraightLine::Kind::kLiteral: {
      const char16_t* s = item.text;
      const char16_t* p = pos_;
      while (*s != 0 && *s == *p) ++s, ++p;
      if (*s != 0) return false;
      pos_ = p;
      return true;
    }
    case StraightLine::Kind::kUnit:
      if (!InUnitMap(item.bits, *pos_)) return false;  // NUL is in no map
      ++pos_;
      return true;
    case StraightLine::Kind::kLineStart: return AtLineStart();
    case StraightLine::Kind::kLineEnd: return AtLineEnd();
    case StraightLine::Kind::kWordStart:
      return IsWordChar(*pos_) && !(pos_ > base_ && IsWordChar(pos_[-1]));
    case StraightLine::Kind::kWordEnd: return !IsWordChar(*pos_);
    case StraightLine::Kind::kNothing:
    case StraightLine::Kind::kRun: return true;
  }
  return false;
}

// PassItems - the items from first up to last, one step each; kFail at the first that fails.
RegMatcher::Step RegMatcher::PassItems(const StraightLine::Item* first,
                                       const StraightLine::Item* last) {
  for (; first != last; ++first) {
    if (--countdown_ <= 0 && !Poll()) return Step::kAbort;
    if (!PassItem(*first)) return Step::kFail;
  }
  return Step::kContinue;
}

RegMatcher::Outcome RegMatcher::TryLine(const char16_t* start) {
  const StraightLine& line = e_.straightLine_;
  const StraightLine::Item* items = line.Items().data();
  const StraightLine::Item* end = items + line.Items().size();
  const StraightLine::Item* run = items + line.RunIndex();
  pos_ = start;
  if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;  // the alternative's BRANCH
  Step step = PassItems(items, run);
  if (step != Step::kContinue) return step == Step::kAbort ? Outcome::kAbort : Outcome::kNoMatch;
  if (run == end) {
    if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;  // END
    Record(start);
    return Outcome::kMatch;
  }

  // The repetition: the first count, as StartRepeat chooses it.
  if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;
  const StraightLine::Run& rep = line.Repetition();
  if (rep.min < 0 || rep.max < rep.min) return Outcome::kNoMatch;
  const char16_t* from = pos_;
  int unit = 1;
  std::int64_t k = 0;
  std::int64_t limit = 0;  // the last count: the maximum when lazy, the minimum when greedy
  bool more = false;       // whether the walk would keep a later count to come back to
  if (rep.lazy) {
    if (RepeatCount(rep.operand, unit, rep.min) < rep.min) return Outcome::kNoMatch;
    k = rep.hint != 0 ? ReachHint(rep.operand, from, rep.min, rep.max, rep.hint) : rep.min;
    if (k < 0) return Outcome::kNoMatch;
    limit = rep.max;
    more = k != limit && !rep.last && Takes(rep.operand, from[k]);
  } else {
    const std::int64_t n = RepeatCount(rep.operand, unit, rep.max);
    limit = rep.min;
    k = std::min(n, rep.max);
    if (k < limit) return Outcome::kNoMatch;
    if (rep.hint != 0) {
      while (from[k] != rep.hint) {
        if (k == limit) return Outcome::kNoMatch;
        --k;
      }
    }
    more = k != limit && !rep.last;
  }
  if (more && e_.backtrackLimit_ < kRepeatFrameWords) {
    abortCode_ = kRegBacktrackLimit;
    return Outcome::kAbort;
  }
  pos_ = from + k;
  if (Offset(pos_) >= kMaxOffset) {
    abortCode_ = kRegSubjectTooLong;
    return Outcome::kAbort;
  }

  // The items after it, and on their failure the next count, as ResumeRepeat takes it.
  for (;;) {
    step = PassItems(run + 1, end);
    if (step == Step::kAbort) return Outcome::kAbort;
    if (step == Step::kContinue) {
      if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;  // END
      Record(start);
      return Outcome::kMatch;
    }
    if (!more) return Outcome::kNoMatch;
    if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;  // back to the count
    if (rep.lazy) {
      if (k == limit || !Takes(rep.operand, from[k])) return Outcome::kNoMatch;
      k = rep.hint != 0 ? ReachHint(rep.operand, from, k + 1, limit, rep.hint) : k + 1;
      if (k < 0) return Outcome::kNoMatch;
      more = k != limit && Takes(rep.operand, from[k]);
    } else {
      do {
        if (k == limit) return Outcome::kNoMatch;
        --k;
      } while (rep.hint != 0 && from[k] != rep.hint);
      more = k != limit;
    }
    pos_ = from + k;
  }
}

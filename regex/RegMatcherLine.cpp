// The attempt of a straight-line pattern (RegStraightLine.h): the items before the repetition
// once, then the repetition's counts in the walk's order, each followed by the items after it.
//
// The only choice is the count, so it lives in locals instead of a frame on the stack, and no
// group is ever written. Everything else is the walk's own: the same counts tried in the same
// order (StartRepeat, ResumeRepeat), the same steps charged at the same points (one per node
// visited, one per return to the count, runs by their length as RepeatCount and ReachHint
// charge them), the same stack budget for the frame the walk would push. Results, errors and
// the point where a budget or a cancellation stops the search therefore equal the walk's.
// What differs is speed: the operand's units are read from one map, in this function.
// Tests: tests/regex/DifferentialTest.cpp (StraightLines), tests/regex/StraightLineTest.cpp.

#include "regex/RegMatcher.h"

#include "regex/CharClass.h"
#include "regex/UnitMap.h"
#include "regex/UnitScan.h"

using namespace qmregex;

namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFF0u;
constexpr std::size_t kRepeatFrameWords = 4;  // what the walk pushes for a count to come back to

}  // namespace

__attribute__((always_inline)) inline bool RegMatcher::PassItem(const StraightLine::Item& item) {
  // Literals and one-unit steps first: they are most items, and a chain of tests in that
  // order is predicted better than a jump by kind.
  if (item.kind == StraightLine::Kind::kLiteral) {
    const char16_t* s = item.text;
    const char16_t* p = pos_;
    while (*s != 0 && *s == *p) ++s, ++p;
    if (*s != 0) return false;
    pos_ = p;
    return true;
  }
  if (item.kind == StraightLine::Kind::kUnit) {
    if (!InUnitMap(item.bits, *pos_)) return false;  // NUL is in no map
    ++pos_;
    return true;
  }
  switch (item.kind) {
    case StraightLine::Kind::kLineStart: return AtLineStart();
    case StraightLine::Kind::kLineEnd: return AtLineEnd();
    case StraightLine::Kind::kWordStart:
      return IsWordChar(*pos_) && !(pos_ > base_ && IsWordChar(pos_[-1]));
    case StraightLine::Kind::kWordEnd: return !IsWordChar(*pos_);
    default: return true;  // NOTHING
  }
}

// PassItems - the items from first up to last, one step each; kFail at the first that fails.
// Forced inline, as is PassItem: an attempt runs them once or twice, and the call would cost
// as much as the few compares of a short line.
__attribute__((always_inline)) inline RegMatcher::Step RegMatcher::PassItems(const StraightLine::Item* first,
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
  const std::uint64_t* bits = rep.bits;
  auto takes = [&](char16_t c) { return rep.lineUnits ? IsLineUnit(c) : InUnitMap(bits, c); };
  // RepeatCount: the units taken in a row from the start, up to limit.
  auto count = [&](std::int64_t limit) {
    const char16_t* p = from;
    if (limit >= 0x7FFFFFFF) {
      while (takes(*p)) ++p;  // the NUL ends every run
    } else {
      while (p - from < limit && takes(*p)) ++p;
    }
    countdown_ -= (p - from) >> 5;
    return static_cast<std::int64_t>(p - from);
  };
  // ReachHint: the first count from k on, up to the maximum, that the hint follows; -1 when the
  // run ends first. The units before k are taken, so from[k] is inside the subject.
  auto reach = [&](std::int64_t k) -> std::int64_t {
    const std::int64_t first = k;
    if (rep.lineUnits) {  // the run ends at a line end: one scan finds both stops
      const char16_t* stop = FindUnitOrLineEndWithin(from + k, rep.hint, static_cast<std::size_t>(rep.max - k));
      if (stop == nullptr || *stop != rep.hint) return -1;
      k = stop - from;
    } else {
      for (;; ++k) {
        const char16_t c = from[k];
        if (c == rep.hint) break;
        if (k == rep.max || !takes(c)) return -1;
      }
    }
    countdown_ -= (k - first) >> 5;
    return k;
  };
  std::int64_t k = 0;
  std::int64_t limit = 0;  // the last count: the maximum when lazy, the minimum when greedy
  bool more = false;       // whether the walk would keep a later count to come back to
  if (rep.lazy) {
    if (count(rep.min) < rep.min) return Outcome::kNoMatch;
    k = rep.hint != 0 ? reach(rep.min) : rep.min;
    if (k < 0) return Outcome::kNoMatch;
    limit = rep.max;
    more = k != limit && !rep.last && takes(from[k]);
  } else {
    limit = rep.min;
    k = std::min(count(rep.max), rep.max);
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
      if (k == limit || !takes(from[k])) return Outcome::kNoMatch;
      k = rep.hint != 0 ? reach(k + 1) : k + 1;
      if (k < 0) return Outcome::kNoMatch;
      more = k != limit && takes(from[k]);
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

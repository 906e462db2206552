// Matcher: a backtracking interpreter of the node program (RegProgram.h).
//
// Algorithm: walks the node chain from word 1; every choice (a later alternative of a BRANCH,
// a further count of a repetition) is pushed on an explicit stack of 32-bit words on the
// heap, together with the old value of every group position it overwrites, and a failure
// pops back to the latest choice. The order of tries is that of a recursive walk (first
// alternative first, greedy counts from the longest, lazy ones from the shortest), so results
// equal those of the classic recursive design, but a repeated group costs stack words instead
// of machine stack: no subject can overflow the stack.
// Limits: the stack is bounded by CRegEngine::SetBacktrackLimit (kRegBacktrackLimit); the
// cancellation flag and the step limit are polled every kPollSteps steps, where long runs
// (repetition counts, long compares) are charged by their length (kRegInterrupted,
// kRegStepLimit). Positions are kept as 32-bit offsets from the subject.
// Tests: tests/regex/MatchTest.cpp, tests/regex/MatchLimitsTest.cpp, tests/regex/ConformanceTest.cpp.

#include "regex/RegMatcher.h"

#include <limits>

#include "regex/CharClass.h"
#include "regex/UnitScan.h"

using namespace qmregex;

namespace {

// Stack frames, top word last: the top word holds the kind (high half) and a node or slot.
//   capture     [old position + 1, or 0 for none] [kCapture | slot]  slot 0..99 start, 100.. end
//   alternative [position] [kAlternative | BRANCH node to try next]
//   repetition  [start] [count] [limit] [kRepeatDown or kRepeatUp | repetition node]
constexpr std::uint32_t kCapture = 1;
constexpr std::uint32_t kAlternative = 2;
constexpr std::uint32_t kRepeatDown = 3;
constexpr std::uint32_t kRepeatUp = 4;
constexpr std::uint32_t kMaxOffset = 0xFFFFFFF0u;

std::uint32_t Tag(std::uint32_t kind, int payload) {
  return (kind << 16) | static_cast<std::uint32_t>(payload);
}

}  // namespace

RegMatcher::RegMatcher(CRegEngine& engine, const char16_t* subject)
    : e_(engine),
      prog_(engine.program_.data()),
      subject_(subject),
      base_(engine.matchBase_ != nullptr && engine.matchBase_ <= subject ? engine.matchBase_
                                                                         : subject),
      stack_(engine.backtrack_),
      groups_(engine.groupCount_),
      countdown_(kPollSteps) {
  if (engine.hasBackRefs_) {
    for (std::size_t g = 0; g <= 9; ++g) capStart_[g] = capEnd_[g] = nullptr;
  }
}

// Poll - checks the cancellation flag and the step budget; false when the search must stop.
bool RegMatcher::Poll() {
  steps_ += static_cast<std::uint64_t>(kPollSteps - countdown_);
  countdown_ = kPollSteps;
  if (e_.cancel_ != nullptr && e_.cancel_->load(std::memory_order_relaxed)) {
    abortCode_ = kRegInterrupted;
    return false;
  }
  if (e_.stepLimit_ != 0 && steps_ >= e_.stepLimit_) {
    abortCode_ = kRegStepLimit;
    return false;
  }
  return true;
}

bool RegMatcher::Push2(std::uint32_t a, std::uint32_t tag) {
  if (stack_.size() + 2 > e_.backtrackLimit_) {
    abortCode_ = kRegBacktrackLimit;
    return false;
  }
  stack_.push_back(a);
  stack_.push_back(tag);
  return true;
}

// PushAlternative - remembers the BRANCH to try when the current alternative fails. Later
// alternatives whose literal cannot start at the position are passed over right away: they
// would fail at once without touching anything.
void RegMatcher::PushAlternative(int branch) {
  for (; branch != 0 && prog_[branch] == BRANCH; branch = NextNode(prog_, branch)) {
    const int operand = branch + kHeaderWords;
    if (prog_[operand] != EXACTLY || prog_[operand + kHeaderWords] == *pos_) {
      if (Push2(Offset(pos_), Tag(kAlternative, branch))) ++choices_;
      return;
    }
  }
}

bool RegMatcher::AtLineStart() const {
  if (pos_ == base_) return true;
  const char16_t before = pos_[-1];
  return before == u'\n' || (before == u'\r' && *pos_ != u'\n');
}

bool RegMatcher::AtLineEnd() const {
  const char16_t c = *pos_;
  if (c == 0) return true;
  if (c == u'\r') return pos_[1] == u'\n';
  if (c == u'\n') return pos_ == base_ || pos_[-1] != u'\r';
  return false;
}

// BackRefText - the text a back-reference to group compares with; false when the group has
// not been passed on this path (it then matches the empty string).
bool RegMatcher::BackRefText(unsigned group, const char16_t*& text, std::size_t& length) const {
  const char16_t* start = capStart_[group];
  const char16_t* end = capEnd_[group];
  if (start == nullptr || end == nullptr || end <= start) return false;
  text = start;
  length = static_cast<std::size_t>(end - start);
  return true;
}

// ClassStep - one CLASS node at the position; steps over what it matched.
bool RegMatcher::ClassStep(unsigned id) {
  const char16_t c = *pos_;
  if (id != kClassLineEnd) {
    if (const std::uint64_t* bits = ClassStepBits(id); bits != nullptr) {
      if (((bits[c >> 6] >> (c & 63)) & 1) == 0) return false;
      ++pos_;
      return true;
    }
  }
  switch (id) {
    case kClassLineEnd:
      if (c == u'\r') {
        pos_ += pos_[1] == u'\n' ? 2 : 1;
        return true;
      }
      if (c != u'\n') return false;
      ++pos_;
      return true;
    case kClassLf:
    case kClassCr:
      if (c != (id == kClassLf ? u'\n' : u'\r')) return false;
      ++pos_;
      return true;
    case kClassLineEnd + kClassNegate:
      if (c == 0 || c == u'\r' || c == u'\n') return false;
      ++pos_;
      return true;
    case kClassLf + kClassNegate:
    case kClassCr + kClassNegate:
      if (c == 0 || c == (id == kClassLf + kClassNegate ? u'\n' : u'\r')) return false;
      ++pos_;
      return true;
    default:
      break;
  }
  if (id > kClassBackRef && id <= kClassBackRef + 9) {
    const char16_t* text = nullptr;
    std::size_t length = 0;
    if (!BackRefText(id - kClassBackRef, text, length)) return true;
    countdown_ -= static_cast<std::int64_t>(length >> 5);
    for (std::size_t i = 0; i < length; ++i) {
      if (pos_[i] != text[i]) return false;  // the subject's NUL stops this in time
    }
    pos_ += length;
    return true;
  }
  if (c == 0) return false;
  if (id > kClassNegate * 2 && (c == u'\r' || c == u'\n')) return false;
  if (!ClassMatches(c, id)) return false;
  ++pos_;
  return true;
}

// RepeatCount - how many times in a row, up to limit, the simple operand matches from the
// position, without moving it. unitLength is the units one repetition takes (a
// back-reference's text length; 1 otherwise). Counting stops at the limit because a run can
// be as long as the text while the repetition wants a few dozen units of it.
std::int64_t RegMatcher::RepeatCount(int operand, int& unitLength, std::int64_t limit) {
  unitLength = 1;
  const char16_t* p = pos_;
  // The end of the run of units takes() accepts. A limit as large as a count can be needs no
  // test per unit: the caller caps the count itself, and the NUL ends every run in time.
  auto run = [&](auto takes) {
    if (limit >= 0x7FFFFFFF) {
      while (takes(*p)) ++p;
    } else {
      while (p - pos_ < limit && takes(*p)) ++p;
    }
  };
  const unsigned op = prog_[operand];
  switch (op) {
    case ANY:
      run([](char16_t c) { return c != 0 && c != u'\r' && c != u'\n'; });
      break;
    case ANYOF:
    case ANYBUT: {
      const auto& set = e_.classSets_[static_cast<std::size_t>(e_.classSetOfNode_[static_cast<std::size_t>(operand)])];
      const bool want = op == ANYOF;
      run([&set, want](char16_t c) { return c != 0 && set.Contains(c) == want; });
      break;
    }
    case EXACTLY: {
      const char16_t unit = prog_[operand + kHeaderWords];
      run([unit](char16_t c) { return c == unit && unit != 0; });
      break;
    }
    case CLASS: {
      const unsigned id = prog_[operand + 2];
      if (const std::uint64_t* bits = e_.runBits_[static_cast<std::size_t>(operand)]) {
        run([bits](char16_t c) { return ((bits[c >> 6] >> (c & 63)) & 1) != 0; });  // not NUL
        break;
      }
      if (id > kClassBackRef && id <= kClassBackRef + 9) {
        const char16_t* text = nullptr;
        std::size_t length = 0;
        if (!BackRefText(id - kClassBackRef, text, length)) {
          unitLength = 0;  // an empty text repeats without moving
          return 0;
        }
        unitLength = static_cast<int>(std::min<std::size_t>(length, 0x7FFFFFFF));
        std::int64_t count = 0;
        while (count < limit) {
          std::size_t i = 0;
          while (i < length && p[i] == text[i]) ++i;
          if (i < length) break;
          p += length;
          ++count;
        }
        countdown_ -= (p - pos_) >> 5;
        return count;
      }
      // Every one-unit class has a step map; an id without one comes from a damaged program.
      internalError_ = kRegRepeatInternal;
      return 0;
    }
    default:
      internalError_ = kRegRepeatInternal;
      return 0;
  }
  countdown_ -= (p - pos_) >> 5;
  return p - pos_;
}

// CoverLeadRun - widens the stretch of starts after the attempt's start that cannot match
// when the attempt fails, given a run of the leading repetition from start to end.
//
// The first run begins at the attempt's start p: a start inside it, or at its end, reaches no
// end of the repetition that p did not, and what follows depends only on that end. A later
// run comes from a loop around the repetition (a leading group repeated with +) and begins a
// new pass at q; the node, the position and all that follows are then the same as for an
// attempt at q (groups aside, and without back-references nothing reads them), so a failed
// attempt at p has tried everything an attempt at q, or inside q's run, would. Such a run
// widens the stretch only where it joins it: the passes of different paths leave gaps (the
// second pass of (a*bb)+d on bbbd starts at 2, and 1 must still be tried).
void RegMatcher::CoverLeadRun(const char16_t* start, const char16_t* end) {
  if (leadRunEnd_ == nullptr) {
    leadRunEnd_ = end;
  } else if (start <= leadRunEnd_ + 1 && end > leadRunEnd_) {
    leadRunEnd_ = end;
  }
}

// StartRepeat - a STAR, PLUS, BRACE or LAZYBRACE node: tries the counts in order (greedy from
// the longest, lazy from the shortest), skipping counts where the literal that follows cannot
// start. A greedy repetition counts the operand's run once, up to its maximum. A lazy one of a
// one-unit operand reads no further than the count it tries, and a later try takes one more
// unit (ResumeRepeat): before a literal that is near, it costs the units up to the literal,
// not the whole run.
RegMatcher::Step RegMatcher::StartRepeat(int node, int next) {
  const unsigned op = prog_[node];
  std::int64_t min = op == PLUS ? 1 : 0;
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  int operand = node + kHeaderWords;
  if (op == BRACE || op == LAZYBRACE) {
    min = ValueAt(prog_, node + kHeaderWords);
    max = ValueAt(prog_, node + kHeaderWords + kValueWords);
    operand = node + kBraceOperand;
  }
  if (next == 0) {
    internalError_ = kRegCorruptedPointers;
    return Step::kFail;
  }
  if (min < 0 || max < min) return Step::kFail;
  const char16_t hint = prog_[next] == EXACTLY ? prog_[next + kHeaderWords] : char16_t{0};
  const char16_t* start = pos_;
  const bool lazy = op == LAZYBRACE;
  int unit = 1;
  // The leading run of the pattern is counted whole: CoverLeadRun needs its end.
  if (lazy && !IsBackRef(operand) && !(e_.leadingRun_ && node == e_.leadNode_)) {
    if (RepeatCount(operand, unit, min) < min) return Step::kFail;
    const std::int64_t k = hint != 0 ? ReachHint(operand, start, min, max, hint) : min;
    if (k < 0) return Step::kFail;
    // Units before k are all taken, so start[k] is inside the subject.
    if (k != max && prog_[next] != END && Takes(operand, start[k]) &&
        !PushRepeat(start, k, max, Tag(kRepeatUp, node))) {
      return Step::kAbort;
    }
    pos_ = start + k;
    return Step::kContinue;
  }
  std::int64_t n = RepeatCount(operand, unit, max);
  if (unit == 0) n = min;  // an empty back-reference: every count ends where it started
  const std::int64_t top = std::min(n, max);
  if (top < min) return Step::kFail;
  std::int64_t k = lazy ? min : top;
  const std::int64_t limit = lazy ? top : min;
  if (hint != 0) {
    while (start[k * unit] != hint) {
      if (k == limit) return Step::kFail;
      k += lazy ? 1 : -1;
    }
  }
  // Before END the first count tried succeeds: no other count needs remembering.
  if (k != limit && prog_[next] != END &&
      !PushRepeat(start, k, limit, Tag(lazy ? kRepeatUp : kRepeatDown, node))) {
    return Step::kAbort;
  }
  if (node == e_.leadNode_) CoverLeadRun(start, start + n * unit);
  pos_ = start + k * unit;
  return Step::kContinue;
}

bool RegMatcher::PushRepeat(const char16_t* start, std::int64_t count, std::int64_t limit,
                            std::uint32_t tag) {
  if (stack_.size() + 4 > e_.backtrackLimit_) {
    abortCode_ = kRegBacktrackLimit;
    return false;
  }
  stack_.push_back(Offset(start));
  stack_.push_back(static_cast<std::uint32_t>(count));
  stack_.push_back(static_cast<std::uint32_t>(limit));
  stack_.push_back(tag);
  ++choices_;
  return true;
}

bool RegMatcher::IsBackRef(int operand) const {
  return prog_[operand] == CLASS && prog_[operand + 2] > kClassBackRef;
}

// ReachHint - the first count from k on, up to max, after which hint stands, taking one unit
// of the lazy repetition's run per count; -1 when the run ends or max is reached first. The
// units before k are taken already, so start[k] is inside the subject.
std::int64_t RegMatcher::ReachHint(int operand, const char16_t* start, std::int64_t k,
                                   std::int64_t max, char16_t hint) {
  const std::int64_t from = k;
  if (prog_[operand] == ANY) {  // the run ends at a line end: one scan finds both stops
    const char16_t* stop = FindUnitOrLineEndWithin(start + k, hint, static_cast<std::size_t>(max - k));
    if (stop == nullptr || *stop != hint) return -1;
    k = stop - start;
  } else if (const std::uint64_t* bits = e_.runBits_[static_cast<std::size_t>(operand)]) {
    for (;; ++k) {
      const char16_t c = start[k];
      if (c == hint) break;
      if (k == max || ((bits[c >> 6] >> (c & 63)) & 1) == 0) return -1;  // NUL is in no map
    }
  } else {
    for (;; ++k) {
      const char16_t c = start[k];
      if (c == hint) break;
      if (k == max || !Takes(operand, c)) return -1;
    }
  }
  countdown_ -= (k - from) >> 5;
  return k;
}

bool RegMatcher::Takes(int operand, char16_t c) const {
  if (const std::uint64_t* bits = e_.runBits_[static_cast<std::size_t>(operand)]) {
    return ((bits[c >> 6] >> (c & 63)) & 1) != 0;  // NUL is in no map
  }
  if (prog_[operand] == EXACTLY) return c != 0 && c == prog_[operand + kHeaderWords];
  return c != 0 && e_.OperandTakes(operand, c);
}

// ResumeRepeat - the next count of the repetition frame whose top word is at top; false
// when none is left (the frame is then popped).
bool RegMatcher::ResumeRepeat(std::size_t top, int& node) {
  const std::uint32_t tag = stack_[top];
  const int rep = static_cast<int>(tag & 0xFFFF);
  const bool lazy = (tag >> 16) == kRepeatUp;
  const char16_t* start = subject_ + stack_[top - 3];
  std::int64_t k = stack_[top - 2];
  const std::int64_t limit = stack_[top - 1];
  const int next = NextNode(prog_, rep);
  const int operand = rep + (prog_[rep] == BRACE || prog_[rep] == LAZYBRACE ? kBraceOperand
                                                                             : kHeaderWords);
  const char16_t hint = prog_[next] == EXACTLY ? prog_[next + kHeaderWords] : char16_t{0};
  auto pop = [&] {
    stack_.resize(top - 3);
    --choices_;
  };
  if (lazy && !IsBackRef(operand)) {
    // The limit is the maximum: whether the run goes on is read unit by unit. Every unit
    // before k is taken, so start[k] is inside the subject.
    if (k == limit || !Takes(operand, start[k])) {
      pop();
      return false;
    }
    k = hint != 0 ? ReachHint(operand, start, k + 1, limit, hint) : k + 1;
    if (k < 0) {
      pop();
      return false;
    }
    if (k == limit || !Takes(operand, start[k])) {
      pop();
    } else {
      stack_[top - 2] = static_cast<std::uint32_t>(k);
    }
    pos_ = start + k;
    node = next;
    return true;
  }
  std::int64_t unit = 1;
  if (IsBackRef(operand)) {
    const char16_t* text = nullptr;
    std::size_t length = 0;
    unit = BackRefText(prog_[operand + 2] - kClassBackRef, text, length)
               ? static_cast<std::int64_t>(length) : 0;
  }
  do {
    if (k == limit) {
      pop();
      return false;
    }
    k += lazy ? 1 : -1;
  } while (hint != 0 && start[k * unit] != hint);
  if (k == limit) {
    pop();
  } else {
    stack_[top - 2] = static_cast<std::uint32_t>(k);
  }
  pos_ = start + k * unit;
  node = next;
  return true;
}

// EmptyPass - whether the pass through the repeated group that ends at the BACK node took
// nothing: the group's start was set where the position still is. The loop's BACK leads to
// the group's OPEN, or (a star loop) to the BRANCH whose operand it is.
bool RegMatcher::EmptyPass(int back) const {
  int atom = NextNode(prog_, back);
  if (prog_[atom] == BRANCH) atom += kHeaderWords;
  return prog_[atom] == OPEN && capStart_[prog_[atom + 2]] == pos_;
}

// Backtrack - pops to the latest choice and takes it; kFail when none is left.
RegMatcher::Step RegMatcher::Backtrack(int& node) {
  while (!stack_.empty()) {
    if (--countdown_ <= 0 && !Poll()) return Step::kAbort;
    const std::size_t top = stack_.size() - 1;
    const std::uint32_t tag = stack_[top];
    const std::uint32_t kind = tag >> 16;
    const int payload = static_cast<int>(tag & 0xFFFF);
    if (kind == kCapture) {
      const std::uint32_t old = stack_[top - 1];
      const char16_t* value = old == 0 ? nullptr : subject_ + (old - 1);
      if (payload < CRegEngine::kGroupSlots) {
        capStart_[static_cast<std::size_t>(payload)] = value;
      } else {
        capEnd_[static_cast<std::size_t>(payload - CRegEngine::kGroupSlots)] = value;
      }
      stack_.resize(top - 1);
      continue;
    }
    if (kind == kAlternative) {
      pos_ = subject_ + stack_[top - 1];
      stack_.resize(top - 1);
      --choices_;
      const int branch = payload;
      PushAlternative(NextNode(prog_, branch));
      if (abortCode_ != 0) return Step::kAbort;
      node = branch + kHeaderWords;
      return Step::kContinue;
    }
    if (ResumeRepeat(top, node)) return Step::kContinue;
  }
  return Step::kFail;
}

// Record - the results of a successful attempt. Entries above the pattern's group count are
// null from Compile on and never written, so only the pattern's own groups are touched.
void RegMatcher::Record(const char16_t* start) {
  e_.startp_[0] = start;
  e_.endp_[0] = pos_;
  for (int g = 1; g <= groups_; ++g) {
    const auto i = static_cast<std::size_t>(g);
    const bool took = capStart_[i] != nullptr && capEnd_[i] != nullptr;
    e_.startp_[i] = took ? capStart_[i] : nullptr;
    e_.endp_[i] = took ? capEnd_[i] : nullptr;
  }
}

// TryAt - one attempt at start: the walk of the program with backtracking.
RegMatcher::Outcome RegMatcher::TryAt(const char16_t* start) {
  if (static_cast<std::uint64_t>(start - subject_) >= kMaxOffset) {
    abortCode_ = kRegSubjectTooLong;
    return Outcome::kAbort;
  }
  if (!e_.literalAlternatives_.empty()) {  // literals and nothing else: compare and be done
    // Steps are charged as the walk would: the attempt, and each literal whose first unit is
    // there (the walk passes over the others without a step).
    if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;
    for (const int literal : e_.literalAlternatives_) {
      const char16_t* s = StringAt(prog_, literal);
      if (*s != *start) continue;
      if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;
      const char16_t* p = start;
      while (*s != 0 && *s == *p) ++s, ++p;
      if (*s != 0) continue;
      pos_ = p;
      Record(start);
      return Outcome::kMatch;
    }
    return Outcome::kNoMatch;
  }
  if (e_.straightLines_ && e_.straightLine_.Applies()) return TryLine(start);
  pos_ = start;
  stack_.clear();
  choices_ = 0;
  leadRunEnd_ = nullptr;
  for (int g = 1; g <= groups_; ++g) {
    capStart_[static_cast<std::size_t>(g)] = nullptr;
    capEnd_[static_cast<std::size_t>(g)] = nullptr;
  }
  int node = 1;
  for (;;) {
    if (--countdown_ <= 0 && !Poll()) return Outcome::kAbort;
    const unsigned op = prog_[node];
    const int next = NextNode(prog_, node);
    bool ok = true;
    switch (op) {
      case END:
        Record(start);
        return Outcome::kMatch;
      case BOL:
        ok = AtLineStart();
        break;
      case EOL:
        ok = AtLineEnd();
        break;
      case ANY:
        ok = *pos_ != 0;
        pos_ += ok ? 1 : 0;
        break;
      case ANYOF:
      case ANYBUT: {
        const char16_t c = *pos_;
        const auto& set = e_.classSets_[static_cast<std::size_t>(e_.classSetOfNode_[static_cast<std::size_t>(node)])];
        ok = c != 0 && set.Contains(c) == (op == ANYOF);
        pos_ += ok ? 1 : 0;
        break;
      }
      case BRANCH:
        if (next != 0 && prog_[next] == BRANCH) {
          PushAlternative(next);
          if (abortCode_ != 0) return Outcome::kAbort;
        }
        node += kHeaderWords;
        continue;
      case BACK:
        // A pass through a repeated group that took nothing ends the loop: looping again
        // would take nothing for ever. Only a back-reference to an empty or unset group
        // makes such a pass; every other loop body takes something.
        if (e_.hasBackRefs_ && EmptyPass(node)) {
          const int exit = node + 2 * kHeaderWords;  // the NOTHING that leaves the loop
          if (prog_[NextNode(prog_, node)] == BRANCH && prog_[node + kHeaderWords] == BRANCH &&
              prog_[exit] == NOTHING) {
            node = exit;  // a star loop: leave it with this pass counted
            continue;
          }
          // A plus loop: leaving is the alternative its BRANCH has just pushed.
          ok = false;
        }
        break;
      case NOTHING:
        break;
      case EXACTLY: {
        const char16_t* s = StringAt(prog_, node + kHeaderWords);
        const char16_t* p = pos_;
        while (*s != 0 && *s == *p) ++s, ++p;
        ok = *s == 0;
        if (ok) pos_ = p;
        break;
      }
      case STAR:
      case PLUS:
      case BRACE:
      case LAZYBRACE: {
        const Step step = StartRepeat(node, next);
        if (step == Step::kAbort) return Outcome::kAbort;
        if (step == Step::kContinue && Offset(pos_) >= kMaxOffset) {
          abortCode_ = kRegSubjectTooLong;
          return Outcome::kAbort;
        }
        ok = step == Step::kContinue;
        break;
      }
      case BOW:
        ok = IsWordChar(*pos_) && !(pos_ > base_ && IsWordChar(pos_[-1]));
        break;
      case EOW:
        ok = !IsWordChar(*pos_);
        break;
      case CLASS:
        // A single \n also takes a CR LF pair: ClassStep knows the line ends.
        if (const std::uint64_t* bits = e_.runBits_[static_cast<std::size_t>(node)];
            bits != nullptr && prog_[node + 2] != kClassLineEnd) {
          const char16_t c = *pos_;
          ok = ((bits[c >> 6] >> (c & 63)) & 1) != 0;
          pos_ += ok ? 1 : 0;
          break;
        }
        ok = ClassStep(prog_[node + 2]);
        break;
      case OPEN:
      case CLOSE: {
        const auto group = static_cast<std::size_t>(prog_[node + 2]);
        auto& slot = op == OPEN ? capStart_[group] : capEnd_[group];
        const int tagSlot = static_cast<int>(group) + (op == OPEN ? 0 : CRegEngine::kGroupSlots);
        if (static_cast<std::uint64_t>(pos_ - subject_) >= kMaxOffset) {
          abortCode_ = kRegSubjectTooLong;
          return Outcome::kAbort;
        }
        // Without a choice on the stack a failure ends the attempt: nothing to restore.
        if (choices_ != 0 &&
            !Push2(slot == nullptr ? 0 : Offset(slot) + 1, Tag(kCapture, tagSlot))) {
          return Outcome::kAbort;
        }
        slot = pos_;
        break;
      }
      default:
        internalError_ = kRegCorruption;
        ok = false;
        break;
    }
    if (ok && next == 0) {
      internalError_ = kRegCorruptedPointers;
      ok = false;
    }
    if (ok) {
      node = next;
      continue;
    }
    const Step step = Backtrack(node);
    if (step == Step::kAbort) return Outcome::kAbort;
    if (step == Step::kFail) return Outcome::kNoMatch;
  }
}

// FindMust - the first occurrence of regmust that starts at or after from, or null.
// Knuth-Morris-Pratt keeps the scan linear whatever the literal.
const char16_t* RegMatcher::FindMust(const char16_t* from) const {
  const char16_t* must = StringAt(prog_, e_.regmust_);
  const auto m = static_cast<std::size_t>(e_.regmlen_);
  if (m == 0) return from;
  const std::vector<std::size_t>& fail = e_.mustFailure_;
  std::size_t k = 0;
  for (const char16_t* p = from;; ++p) {
    if (k == 0) {
      p = FindUnitOrNul(p, must[0]);
      if (*p == 0) return nullptr;
    } else if (*p == 0) {
      return nullptr;
    }
    while (k > 0 && *p != must[k]) k = fail[k - 1];
    if (*p == must[k]) ++k;
    if (k == m) return p + 1 - m;
  }
}

// MustAhead - whether regmust occurs at or after p, as it does inside every match that starts
// at p. The occurrence found is kept, so the scans of one search cover the subject at most
// once; and looking only from the attempt onwards, not from the subject's start, keeps the
// scan as short as the distance to the next candidate's own literal.
bool RegMatcher::MustAhead(const char16_t* p) {
  if (e_.regmust_ == 0 || (mustAt_ != nullptr && mustAt_ >= p)) return true;
  mustAt_ = FindMust(p);
  return mustAt_ != nullptr;
}

// NextLineStart - the first line start at or after p, where p follows a position that was
// tried: after a LF, or after a CR that no LF follows. Null when none is left.
const char16_t* RegMatcher::NextLineStart(const char16_t* p) const {
  if (p > base_ && (p[-1] == u'\n' || (p[-1] == u'\r' && *p != u'\n'))) return p;
  for (;;) {
    p = FindLineEndOrNul(p);
    if (*p == 0) return nullptr;
    ++p;
    if (p[-1] == u'\n' || *p != u'\n') return p;
  }
}

// NextRunStart - for a pattern with a run literal (CRegEngine::FindRunLiteral): the first
// start at or after p from which a run of at least the minimum reaches an occurrence of the
// literal's unit; null when there is none. The run cannot take that unit, so runs of
// different occurrences never overlap and the starts come in text order.
const char16_t* RegMatcher::NextRunStart(const char16_t* p) {
  for (;;) {
    const char16_t* hit = FindUnitOrNul(p, e_.runLiteral_);
    if (*hit == 0) return nullptr;
    const char16_t* start = hit;
    while (start > p && e_.OperandTakes(e_.runOperand_, start[-1])) --start;
    countdown_ -= (hit - start) >> 5;
    if (hit - start >= e_.runMin_) return start;
    p = hit + 1;
  }
}

// NextWithFirst - the first position at or after p where the leading literal, which begins
// with regstart, can begin; null when there is none.
const char16_t* RegMatcher::NextWithFirst(const char16_t* p) const {
  const char16_t first = e_.regstart_;
  if (e_.scanOffset_ == 0) {
    p = FindUnitOrNul(p, first);
    return *p == 0 ? nullptr : p;
  }
  // Look for a rarer unit of the leading literal and step back to where it would start.
  const std::ptrdiff_t offset = e_.scanOffset_;
  for (const char16_t* q = p;; ++q) {
    q = FindUnitOrNul(q, e_.scanUnit_);
    if (*q == 0) return nullptr;
    if (q - p >= offset && q[-offset] == first) return q - offset;
  }
}

// NextCandidate - the first position at or after p where the search hints allow a match to
// begin (the line and run hints aside, which Forward applies itself); null when none is left.
// Forced inline: the search calls it once per candidate, and the unit-set scan is its loop.
__attribute__((always_inline)) inline const char16_t* RegMatcher::NextCandidate(
    const char16_t* p, const LiteralPrefixScan* literals, const FixedLead* lead) const {
  const UnitSet& units = e_.firstUnits_;
  if (literals != nullptr) {
    p = literals->Find(p);
    return *p == 0 ? nullptr : p;
  }
  if (e_.regstart_ != 0) return NextWithFirst(p);
  if (lead != nullptr) return lead->Find(p);
  if (units.bits.empty()) return p;
  // No match can start at a unit outside the set; the end is still tried (a pattern with a
  // first-unit set cannot match there, but the attempt costs nothing).
  return FindUnitInSetOrNul(p, units);
}

RegMatcher::Outcome RegMatcher::Forward() {
  const UnitSet& units = e_.firstUnits_;
  // Every match begins with one of a few literals: only the places where one begins are
  // tried. No such pattern matches the empty string, so the end needs no attempt either.
  const LiteralPrefixScan* literals =
      e_.literalPrefilter_ && !e_.literalPrefixes_.Empty() ? &e_.literalPrefixes_ : nullptr;
  // Places the fixed lead rules out get no attempt; nor does the end, as a pattern with a
  // lead cannot match the empty string.
  const FixedLead* lead = e_.fixedLead_.Useful() ? &e_.fixedLead_ : nullptr;
  const char16_t* p = NextCandidate(subject_, literals, lead);
  if (p == nullptr) return Outcome::kNoMatch;
  for (;;) {
    if (lead == nullptr || lead->Fits(p)) {
      if (!MustAhead(p)) return Outcome::kNoMatch;  // nor at any later start
      const Outcome outcome = TryAt(p);
      if (outcome != Outcome::kNoMatch) return outcome;
    } else {
      leadRunEnd_ = nullptr;  // no attempt: nothing learnt about later starts
    }
    if (*p == 0) return Outcome::kNoMatch;
    if (e_.leadingRun_ && leadRunEnd_ > p) {
      // The pattern starts with an unbounded repetition, and no start up to leadRunEnd_ can
      // match where p did not (CoverLeadRun).
      p = leadRunEnd_;
      if (*p == 0) return Outcome::kNoMatch;
    }
    ++p;
    if (literals == nullptr && e_.runLiteral_ != 0) {
      p = NextRunStart(p);
    } else if (literals == nullptr && e_.lineAnchored_) {
      for (;;) {
        p = NextLineStart(p);
        if (p == nullptr || units.bits.empty() || *p == 0 || units.Has(*p)) break;
        ++p;
      }
    } else {
      p = NextCandidate(p, literals, lead);
    }
    if (p == nullptr) return Outcome::kNoMatch;
  }
}

RegMatcher::Outcome RegMatcher::Backward(const char16_t* from) {
  if (!MustAhead(subject_)) return Outcome::kNoMatch;
  const char16_t first = e_.regstart_;
  const UnitSet& units = e_.firstUnits_;
  const LiteralPrefixScan* literals =
      e_.literalPrefilter_ && !e_.literalPrefixes_.Empty() ? &e_.literalPrefixes_ : nullptr;
  const FixedLead* lead = e_.fixedLead_.Useful() ? &e_.fixedLead_ : nullptr;
  for (const char16_t* p = from;; --p) {
    const bool possible = (first != 0            ? *p == first
                           : literals != nullptr ? literals->StartsAt(p)
                                                 : units.bits.empty() || *p == 0 || units.Has(*p)) &&
                          (lead == nullptr || lead->Fits(p));
    if (possible) {
      const Outcome outcome = TryAt(p);
      if (outcome != Outcome::kNoMatch) return outcome;
    } else if (--countdown_ <= 0 && !Poll()) {
      return Outcome::kAbort;
    }
    if (p == subject_) return Outcome::kNoMatch;
  }
}

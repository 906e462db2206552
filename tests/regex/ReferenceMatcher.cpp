// The reference matcher: a recursive descent parser into a tree, and a walk of the tree in
// continuation-passing style. Every choice is a plain loop or an "||"; group positions are
// set on the way in and put back when the path fails.

#include "ReferenceMatcher.h"

namespace reference {
namespace {

// ---- Parser -------------------------------------------------------------------------------

class Parser {
 public:
  // Keeps a reference to the text, so the text must outlive the parser; Parse builds and discards
  // one within a single call.
  explicit Parser(const std::u16string& text) : t_(text) {}

  // The whole text must parse: a stray ")" stops both Sequence and Alternation without being
  // consumed, so "a)" leaves i_ short of the end and is refused here.
  std::optional<Pattern> Run() {
    Pattern pattern;
    pattern.root = Alternation();
    if (!ok_ || i_ != t_.size()) return std::nullopt;
    pattern.groups = groups_;
    return pattern;
  }

 private:
  // Past the end this yields 0, which is no letter, digit or syntax unit, so every loop and check
  // stops there.
  char16_t Peek() const { return i_ < t_.size() ? t_[i_] : char16_t{0}; }
  bool AtEnd() const { return i_ >= t_.size(); }
  // Lower-case letters and every unit beyond ASCII (kana, surrogate halves), which the
  // pattern language never reads as syntax.
  static bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || c >= 0x80; }
  // A line feed is a literal but a carriage return is not, so a CR in a pattern falls to Atom's
  // default case and fails.
  static bool IsLiteral(char16_t c) { return IsLetter(c) || c == u'\n'; }
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  NodePtr Make(Node::Kind kind) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    return n;
  }

  // Always wraps in an Alt, even for one alternative; an empty alternative such as the right side
  // of "a|" becomes an empty Seq that matches the empty string.
  NodePtr Alternation() {
    NodePtr alt = Make(Node::Alt);
    alt->kids.push_back(Sequence());
    while (ok_ && Peek() == u'|') {
      ++i_;
      alt->kids.push_back(Sequence());
    }
    return alt;
  }

  // Stops before "|" or ")" without consuming it, leaving it for Alternation or for the group case
  // in Atom.
  NodePtr Sequence() {
    NodePtr seq = Make(Node::Seq);
    while (ok_ && !AtEnd() && Peek() != u'|' && Peek() != u')') seq->kids.push_back(Piece());
    return seq;
  }

  NodePtr Piece() {
    NodePtr atom = Atom();
    if (!ok_) return atom;
    const char16_t q = Peek();
    const bool oneUnit = atom->kind == Node::Char || atom->kind == Node::Set ||
                         atom->kind == Node::Any || atom->kind == Node::BackRef;
    const bool anchor = atom->kind == Node::Bol || atom->kind == Node::Eol ||
                        atom->kind == Node::Bow || atom->kind == Node::Eow;
    // "x?" becomes an Alt of the operand then an empty Seq, so the operand is tried first and the
    // option is greedy.
    if (q == u'?' && !anchor) {
      ++i_;
      NodePtr alt = Make(Node::Alt);  // the operand once, else nothing
      alt->kids.push_back(std::move(atom));
      alt->kids.push_back(Make(Node::Seq));
      return alt;
    }
    if ((q == u'*' || q == u'+') && !anchor) {
      ++i_;
      NodePtr rep = Make(Node::Repeat);
      rep->min = q == u'+' ? 1 : 0;
      rep->max = Node::kUnbounded;
      rep->kids.push_back(std::move(atom));
      return rep;
    }
    // Counts apply only to one-unit atoms; "(a){2}" reaches the next line and is refused.
    if (q == u'{' && oneUnit) return Counted(std::move(atom));
    // Covers quantified anchors and the "{" after a group; "a**" and "a{2}{3}" instead fail in
    // Atom, which reads the second quantifier as an atom.
    if (q == u'*' || q == u'+' || q == u'?' || q == u'{') ok_ = false;
    return atom;
  }

  // Returns 0 when no digit follows, so callers check for a digit first.
  int Number() {
    int v = 0;
    while (IsDigit(Peek())) v = v * 10 + (t_[i_++] - u'0');
    return v;
  }

  // "{3}" gives min = max = 3, "{3,}" gives an unbounded max, and "{-2,5}" gives a lazy 2 to 5.
  NodePtr Counted(NodePtr atom) {
    ++i_;  // {
    NodePtr rep = Make(Node::Repeat);
    if (Peek() == u'-') {
      rep->lazy = true;
      ++i_;
    }
    if (!IsDigit(Peek())) ok_ = false;
    rep->min = Number();
    rep->max = rep->min;
    if (Peek() == u',') {
      ++i_;
      rep->max = IsDigit(Peek()) ? Number() : Node::kUnbounded;
    }
    if (Peek() != u'}') ok_ = false;
    ++i_;
    rep->kids.push_back(std::move(atom));
    return rep;
  }

  // Consumes the unit before deciding, so on every error path i_ has still moved forward.
  NodePtr Atom() {
    const char16_t c = Peek();
    ++i_;
    if (IsLiteral(c)) {
      NodePtr n = Make(Node::Char);
      n->unit = c;
      return n;
    }
    switch (c) {
      case u'.':
        return Make(Node::Any);
      case u'^':
        return Make(Node::Bol);
      case u'$':
        return Make(Node::Eol);
      case u'<':
        return Make(Node::Bow);
      case u'>':
        return Make(Node::Eow);
      case u'[':
        return Bracket();
      case u'(': {
        NodePtr g = Make(Node::Group);
        // Groups are numbered by their opening parenthesis: in "((a)b)" the outer group is 1 and
        // the inner is 2.
        g->number = ++groups_;
        if (groups_ > 9) ok_ = false;  // results are kept for groups 1 to 9
        g->kids.push_back(Alternation());
        if (Peek() != u')') ok_ = false;
        ++i_;
        return g;
      }
      case u'\\': {
        const char16_t d = Peek();
        ++i_;
        // Only \1 to \9 are accepted; a backslash at the end reads 0 and fails here.
        if (d < u'1' || d > u'9') ok_ = false;
        NodePtr n = Make(Node::BackRef);
        n->number = d - u'0';
        return n;
      }
      default:
        ok_ = false;
        return Make(Node::Seq);
    }
  }

  // Members may only be letters as IsLetter defines them; a range such as "a-c" is stored expanded
  // as "abc", and a reversed range or an empty list is refused.
  NodePtr Bracket() {
    NodePtr n = Make(Node::Set);
    if (Peek() == u'^') {
      n->negated = true;
      ++i_;
    }
    while (IsLetter(Peek())) {
      const char16_t from = t_[i_++];
      char16_t to = from;
      if (Peek() == u'-') {
        ++i_;
        if (!IsLetter(Peek()) || t_[i_] < from) {
          ok_ = false;
          return n;
        }
        to = t_[i_++];
      }
      for (char16_t u = from; u <= to; ++u) n->members.push_back(u);
    }
    if (Peek() != u']' || n->members.empty()) ok_ = false;
    ++i_;
    return n;
  }

  const std::u16string& t_;
  std::size_t i_ = 0;
  int groups_ = 0;
  bool ok_ = true;
};

// ---- Matcher ------------------------------------------------------------------------------

// What is left to match after a node: a linked list living in the callers' frames.
struct Cont {
  // Done records the result, SeqRest matches the remaining items of a Seq, Close sets a group's
  // end, and StarLoop and PlusLoop decide whether a repeated group takes another pass.
  enum Kind { Done, SeqRest, Close, StarLoop, PlusLoop };
  Kind kind;
  const Node* node;   // the Seq, Group or Repeat the step belongs to
  std::size_t index;  // SeqRest: the next item
  const Cont* up;
};

// Only ASCII letters, digits and underscore count, so units beyond ASCII are never word units.
bool IsWord(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

class Walker {
 public:
  Walker(const std::u16string& s, int groups)
      : s_(s), size_(static_cast<int>(s.size())), groups_(groups) {}

  // Nullopt when the attempt ran out of budget.
  std::optional<Result> Attempt(const Node* root, int at, long budget) {
    // The budget is reset for each attempt.
    budget_ = budget;
    // -1 marks a group not yet passed on the current path.
    start_.fill(-1);
    end_.fill(-1);
    result_ = Result{};
    attempt_ = at;
    // The whole continuation chain lives in stack frames, starting from this local.
    const Cont done{Cont::Done, nullptr, 0, nullptr};
    // The returned flag is not needed: only the Done continuation sets result_.found.
    M(root, at, &done);
    // A found match returns true at once and spends no more steps, so a negative budget here means
    // the attempt was cut short.
    if (budget_ < 0) return std::nullopt;
    return result_;
  }

 private:
  // Past the end this gives 0, which OneUnit never accepts.
  char16_t At(int p) const { return p < size_ ? s_[static_cast<std::size_t>(p)] : char16_t{0}; }

  // The text a back-reference compares with: empty when the group was not passed, or ended
  // before (or where) it started.
  std::u16string RefText(int g) const {
    const int a = start_[static_cast<std::size_t>(g)];
    const int b = end_[static_cast<std::size_t>(g)];
    if (a < 0 || b < 0 || b <= a) return {};
    return s_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
  }

  // An empty text is always present, which is how an empty or unset back-reference matches
  // nothing.
  bool TextAt(const std::u16string& text, int pos) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (At(pos + static_cast<int>(i)) != text[i]) return false;
    }
    return true;
  }

  // The repeated flag is what lets a single "." match CR and LF while a repeated one stops at
  // them.
  bool OneUnit(const Node* n, char16_t c, bool repeated) const {
    if (c == 0) return false;
    switch (n->kind) {
      case Node::Char:
        return c == n->unit;
      case Node::Set:
        return (n->members.find(c) != std::u16string::npos) != n->negated;
      case Node::Any:
        return !repeated || (c != u'\r' && c != u'\n');
      default:
        return false;
    }
  }

  // In "a\r\nb", position 2, between CR and LF, is not a line start; position 3 is.
  bool AtLineStart(int pos) const {
    if (pos == 0) return true;
    const char16_t before = At(pos - 1);
    return before == u'\n' || (before == u'\r' && At(pos) != u'\n');
  }

  // In "a\r\nb", position 1 is a line end and position 2 is not; a lone CR is not a line end here.
  bool AtLineEnd(int pos) const {
    const char16_t c = At(pos);
    if (c == 0) return true;
    if (c == u'\r') return At(pos + 1) == u'\n';
    if (c == u'\n') return pos == 0 || At(pos - 1) != u'\r';
    return false;
  }

  // Group operands come only from * and +, so min is 0 or 1 and max is ignored: each pass ends in
  // StarLoop or PlusLoop, which decides on the next pass.
  bool Repeat(const Node* rep, int pos, const Cont* k) {
    const Node* operand = rep->kids[0].get();
    if (operand->kind == Node::Group) {
      if (rep->min == 0) {  // star: one more pass through the group, or leave
        const Cont loop{Cont::StarLoop, rep, 0, k};
        return M(operand, pos, &loop) || Next(k, pos);
      }
      const Cont loop{Cont::PlusLoop, rep, 0, k};
      return M(operand, pos, &loop);
    }
    // A one-unit operand: count the run, then try the counts in order.
    long long unit = 1;
    long long n = 0;
    // A back-reference repeats its group's whole text: with "ab" captured and "ababx" at pos, n is
    // 2 and each count steps 2 units. An empty text gives n = min, so every count lands on pos.
    if (operand->kind == Node::BackRef) {
      const std::u16string text = RefText(operand->number);
      unit = static_cast<long long>(text.size());
      if (unit == 0) {
        n = rep->min;
      } else {
        while (TextAt(text, pos + static_cast<int>(n * unit))) ++n;
      }
    } else {
      while (OneUnit(operand, At(pos + static_cast<int>(n)), true)) ++n;
    }
    // "a{2,3}" on "aaaaa" counts n = 5 and sets top = 3; greedy tries 3 then 2, and lazy tries 2
    // then 3.
    const long long top = n < rep->max ? n : rep->max;
    if (rep->min < 0 || top < rep->min) return false;
    if (rep->lazy) {
      for (long long c = rep->min; c <= top; ++c) {
        if (Next(k, pos + static_cast<int>(c * unit))) return true;
      }
    } else {
      for (long long c = top; c >= rep->min; --c) {
        if (Next(k, pos + static_cast<int>(c * unit))) return true;
      }
    }
    return false;
  }

  bool M(const Node* n, int pos, const Cont* k) {
    // Every call costs one step; once the budget is below zero every M fails and the walk unwinds.
    if (--budget_ < 0) return false;  // every path now fails at once, and the walk unwinds
    switch (n->kind) {
      case Node::Char:
      case Node::Set:
      case Node::Any:
        return OneUnit(n, At(pos), false) && Next(k, pos + 1);
      case Node::BackRef: {
        const std::u16string text = RefText(n->number);
        return TextAt(text, pos) && Next(k, pos + static_cast<int>(text.size()));
      }
      case Node::Bol:
        return AtLineStart(pos) && Next(k, pos);
      case Node::Eol:
        return AtLineEnd(pos) && Next(k, pos);
      case Node::Bow:
        // Needs a word unit at pos and none before it; Eow looks only at pos, so it also holds at
        // the end of the text.
        return IsWord(At(pos)) && !(pos > 0 && IsWord(At(pos - 1))) && Next(k, pos);
      case Node::Eow:
        return !IsWord(At(pos)) && Next(k, pos);
      case Node::Seq: {
        if (n->kids.empty()) return Next(k, pos);
        const Cont rest{Cont::SeqRest, n, 1, k};
        return M(n->kids[0].get(), pos, &rest);
      }
      // Alternatives are tried in order and the first to reach Done wins, so "a|ab" on "ab"
      // matches only "a".
      case Node::Alt:
        for (const NodePtr& kid : n->kids) {
          if (M(kid.get(), pos, k)) return true;
        }
        return false;
      // The start is set on entry and put back on failure; Close sets the end, so a repeated group
      // keeps the span of its last pass.
      case Node::Group: {
        const auto g = static_cast<std::size_t>(n->number);
        const int old = start_[g];
        start_[g] = pos;
        const Cont close{Cont::Close, n, 0, k};
        if (M(n->kids[0].get(), pos, &close)) return true;
        start_[g] = old;
        return false;
      }
      case Node::Repeat:
        return Repeat(n, pos, k);
    }
    return false;
  }

  bool Next(const Cont* k, int pos) {
    switch (k->kind) {
      case Cont::Done:
        result_.found = true;
        result_.start = attempt_;
        result_.end = pos;
        // A group is reported only if both its start and its end were set on this path.
        for (int g = 1; g <= groups_ && g < 10; ++g) {
          const auto i = static_cast<std::size_t>(g);
          const bool took = start_[i] >= 0 && end_[i] >= 0;
          result_.groupStart[i] = took ? start_[i] : -1;
          result_.groupEnd[i] = took ? end_[i] : -1;
        }
        return true;
      case Cont::SeqRest: {
        if (k->index == k->node->kids.size()) return Next(k->up, pos);
        const Cont rest{Cont::SeqRest, k->node, k->index + 1, k->up};
        return M(k->node->kids[k->index].get(), pos, &rest);
      }
      // The end is put back if the rest fails, so a path that backtracks leaves no stale span.
      case Cont::Close: {
        const auto g = static_cast<std::size_t>(k->node->number);
        const int old = end_[g];
        end_[g] = pos;
        if (Next(k->up, pos)) return true;
        end_[g] = old;
        return false;
      }
      // If the pass consumed nothing, the loop ends here; without this check an empty pass would
      // start another pass at the same position forever.
      case Cont::StarLoop: {
        // The pass just made started where the group's start was set.
        const Node* group = k->node->kids[0].get();
        if (start_[static_cast<std::size_t>(group->number)] == pos) return Next(k->up, pos);
        return Repeat(k->node, pos, k->up);
      }
      case Cont::PlusLoop: {
        const Node* group = k->node->kids[0].get();
        // Another pass is tried only after a pass that consumed something; otherwise, or if that
        // pass fails, the rest is tried with the passes made so far.
        if (start_[static_cast<std::size_t>(group->number)] != pos && M(group, pos, k)) return true;
        return Next(k->up, pos);
      }
    }
    return false;
  }

  // The subject is held by reference and must outlive the walker.
  const std::u16string& s_;
  const int size_;
  const int groups_;
  // Indexed by group number; slot 0 is unused.
  std::array<int, 10> start_{};
  std::array<int, 10> end_{};
  Result result_;
  int attempt_ = 0;
  long budget_ = 0;
};

}  // namespace

std::optional<Pattern> Parse(const std::u16string& text) {
  return Parser(text).Run();
}

// One walker serves every position, since Attempt resets its state. Positions run from 0 to the
// size inclusive, so "ab" gives three results, and one attempt over budget discards them all.
std::optional<std::vector<Result>> AttemptEverywhere(const Pattern& pattern,
                                                     const std::u16string& subject, long budget) {
  Walker walker(subject, pattern.groups);
  std::vector<Result> results;
  for (int at = 0; at <= static_cast<int>(subject.size()); ++at) {
    std::optional<Result> result = walker.Attempt(pattern.root.get(), at, budget);
    if (!result) return std::nullopt;
    results.push_back(*result);
  }
  return results;
}

}  // namespace reference

// The engine against the reference matcher (ReferenceMatcher.h) on every short subject over
// a small alphabet: forward searches from the start and from inside the text, and backward
// searches from the end, compared by match span and group spans.
//
// The patterns are seeded random ones in the reference's language, many of them shaped to
// reach the search shortcuts: leading runs (also inside groups and loops), literals a run
// cannot take, leading literals, alternatives with different first units, line anchors. The
// search shortcuts may only skip what cannot match, so any difference here is an engine bug.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceMatcher.h"
#include "TestUtil.h"
#include "regex/RegEngine.h"

namespace {

// Every string over the alphabet of up to maxLength units, shortest first.
std::vector<std::u16string> AllSubjects(const std::u16string& alphabet, int maxLength) {
  std::vector<std::u16string> out{u""};
  std::size_t from = 0;
  for (int length = 1; length <= maxLength; ++length) {
    const std::size_t to = out.size();
    for (std::size_t i = from; i < to; ++i) {
      for (char16_t c : alphabet) out.push_back(out[i] + c);
    }
    from = to;
  }
  return out;
}

std::string Show(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c == u'\n')
      out += "\\n";
    else if (c == u'\r')
      out += "\\r";
    else if (c >= 0x80)
      out += "\\u{" + std::to_string(static_cast<unsigned>(c)) + "}";
    else
      out += static_cast<char>(c);
  }
  return out;
}

// ---- Random patterns ----------------------------------------------------------------------

// What the pattern generators share: choices from a fixed seed, and the groups opened so far
// in the pattern being built (the ones a back-reference may name).
class SeededPatterns {
 protected:
  explicit SeededPatterns(std::uint32_t seed) : rng_(seed) {}
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  std::mt19937 rng_;
  int groups_ = 0;
};

// Patterns in the reference's language that the engine compiles to the same meaning: no
// counted repetition after a group (the engine reads its braces as text), no repetition of
// an anchor, and * or + only on a group that cannot match the empty string.
class PatternGenerator : SeededPatterns {
 public:
  explicit PatternGenerator(std::uint32_t seed) : SeededPatterns(seed) {}

  std::u16string Next() {
    groups_ = 0;
    std::u16string out;
    bool width = false;
    switch (Pick(7)) {
      case 0:  // a leading run
        out = LeadingRun(width);
        break;
      case 1:  // a leading run inside a group, repeated or not
        out = LoopedLeadingRun(width);
        break;
      case 2:  // a leading literal
        out = Literal(1 + Pick(3));
        width = true;
        break;
      case 3:  // a leading run and a literal after it
        out = LeadingRun(width) + Literal(1 + Pick(2));
        break;
      default:
        break;
    }
    if (Pick(8) == 0) return out.empty() ? Literal(1 + Pick(4)) : out;  // nothing more
    bool rest = false;
    out += Branch(0, rest);
    if (Pick(5) == 0) {  // top-level alternatives
      bool other = false;
      out += u"|" + Branch(0, other);
    }
    return out;
  }

 private:

  // A letter of the subjects, now and then a line feed (which ranks above letters when the
  // search picks the unit of a leading literal to scan for).
  std::u16string Letter() {
    return std::u16string(1, Pick(10) == 0 ? u'\n' : static_cast<char16_t>(u'a' + Pick(3)));
  }

  std::u16string Literal(int length) {
    std::u16string s;
    for (int i = 0; i < length; ++i) s += Letter();
    return s;
  }

  std::u16string OneUnit() {
    static const char16_t* const kSets[] = {u"[ab]", u"[^a]", u"[a-b]", u"[bc]", u"[^c]", u"[^ab]"};
    switch (Pick(8)) {
      case 0:
        return u".";
      case 1:
      case 2:
        return kSets[Pick(6)];
      case 3:
        if (groups_ > 0)
          return u"\\" + std::u16string(1, static_cast<char16_t>(u'0' + 1 + Pick(groups_)));
        return Letter();
      default:
        return Letter();
    }
  }

  // A quantifier for a one-unit atom; width tells whether the piece must take something.
  std::u16string UnitQuantifier(bool& width) {
    static const char16_t* const kCounted[] = {u"{2}",    u"{0,1}", u"{1,2}",  u"{2,}", u"{0,}",
                                               u"{-0,2}", u"{-1,}", u"{-2,3}", u"{1,}", u"{0,2}"};
    static const bool kCountedWidth[] = {true,  false, true, true, false,
                                         false, true,  true, true, false};
    width = true;
    switch (Pick(9)) {
      case 0:
        width = false;
        return u"*";
      case 1:
        return u"+";
      case 2:
        width = false;
        return u"?";
      case 3:
      case 4: {
        const int k = Pick(10);
        width = kCountedWidth[k];
        return kCounted[k];
      }
      default:
        return u"";
    }
  }

  std::u16string LeadingRun(bool& width) {
    std::u16string s = Pick(3) == 0 ? OneUnit() : Letter();
    static const char16_t* const kRuns[] = {u"*",     u"+",     u"{0,}", u"{1,}",
                                            u"{-0,}", u"{-1,}", u"{2,}"};
    const int k = Pick(7);
    width = k == 1 || k == 3 || k == 5 || k == 6;
    return s + kRuns[k];
  }

  // (run literal)+ and the like: the run is first in the pattern, but a later pass through
  // the loop runs it again.
  std::u16string LoopedLeadingRun(bool& width) {
    const int shape = Pick(4);
    groups_ += shape == 1 ? 2 : 1;
    bool runWidth = false;
    std::u16string inner = LeadingRun(runWidth);
    bool restWidth = true;
    if (Pick(2) == 0) {
      inner += Literal(1 + Pick(2));
    } else {
      inner += Branch(2, restWidth);
    }
    if (!runWidth && !restWidth) inner += Letter();  // a repeated group must take something
    const std::u16string g = u"(" + inner + u")";
    width = shape != 2;
    switch (shape) {
      case 0:
        return g + u"+";
      case 1:
        return u"(" + g + u")+";
      case 2:
        return g + u"?";
      default:
        return g;
    }
  }

  std::u16string Group(int depth, bool& width) {
    ++groups_;
    std::u16string body;
    width = true;
    const int alternatives = 1 + Pick(3);
    for (int i = 0; i < alternatives; ++i) {
      bool w = false;
      if (i > 0) body += u"|";
      body += Branch(depth + 1, w);
      width = width && w;
    }
    return u"(" + body + u")";
  }

  std::u16string Piece(int depth, bool& width) {
    const int kind = Pick(12);
    if (kind < 2 && groups_ < 8 && depth < 3) {
      bool groupWidth = false;
      std::u16string g = Group(depth, groupWidth);
      switch (Pick(5)) {
        case 0:
          if (groupWidth) {
            width = false;
            return g + u"*";
          }
          break;
        case 1:
          if (groupWidth) {
            width = true;
            return g + u"+";
          }
          break;
        case 2:
          width = false;
          return g + u"?";
        default:
          break;
      }
      width = groupWidth;
      return g;
    }
    if (kind == 2) {
      static const char16_t* const kAnchors[] = {u"^", u"$", u"<", u">"};
      width = false;
      return kAnchors[Pick(4)];
    }
    if (kind == 3) {
      width = true;
      return Literal(2);
    }
    std::u16string atom = OneUnit();
    return atom + UnitQuantifier(width);
  }

  std::u16string Branch(int depth, bool& width) {
    std::u16string s;
    width = false;
    const int pieces = Pick(depth == 0 ? 4 : 3) + (depth == 0 ? 1 : 0);
    for (int i = 0; i < pieces; ++i) {
      // No piece starts with a quantifier, so joining them keeps the meaning of each.
      bool w = false;
      s += Piece(depth, w);
      width = width || w;
    }
    return s;
  }
};

// ---- Comparison ---------------------------------------------------------------------------

struct Span {
  bool found = false;
  int start = -1, end = -1;
  std::vector<std::pair<int, int>> groups;
  bool operator==(const Span&) const = default;
};

std::string Describe(const Span& s) {
  if (!s.found) return "no match";
  std::ostringstream out;
  out << s.start << "-" << s.end;
  for (std::size_t g = 0; g < s.groups.size(); ++g) {
    out << " g" << g + 1 << "=";
    if (s.groups[g].first < 0)
      out << "-";
    else
      out << s.groups[g].first << "-" << s.groups[g].second;
  }
  return out.str();
}

Span FromReference(const reference::Result& r, int groups) {
  Span s;
  if (!r.found) return s;
  s.found = true;
  s.start = r.start;
  s.end = r.end;
  for (int g = 1; g <= groups; ++g) {
    s.groups.emplace_back(r.groupStart[static_cast<std::size_t>(g)],
                          r.groupEnd[static_cast<std::size_t>(g)]);
  }
  return s;
}

Span FromEngine(const CRegEngine& e, bool found, const std::u16string& subject, int groups) {
  Span s;
  if (!found) return s;
  s.found = true;
  auto offset = [&](const char16_t* p) {
    return p == nullptr ? -1 : static_cast<int>(p - subject.c_str());
  };
  s.start = offset(e.GroupStart(0));
  s.end = offset(e.GroupEnd(0));
  for (int g = 1; g <= groups; ++g)
    s.groups.emplace_back(offset(e.GroupStart(g)), offset(e.GroupEnd(g)));
  return s;
}

class Differ {
 public:
  // Compares every search of the pattern on every subject; returns the number of differences
  // and adds a failure for the first few.
  int Check(const std::u16string& text, const std::vector<std::u16string>& subjects) {
    const std::optional<reference::Pattern> pattern = reference::Parse(text);
    if (!pattern) {
      ADD_FAILURE() << "outside the reference's language: " << Show(text);
      return 1;
    }
    CRegEngine engine;
    if (!engine.Compile(text)) {
      ADD_FAILURE() << "the engine refuses " << Show(text) << ": error "
                    << engine.CompileErrorCode();
      return 1;
    }
    // A runaway search shows as an error instead of a long wait. The budget is far above
    // what the reference needs for any search it finishes.
    engine.SetStepLimit(20'000'000);
    engine.SetBacktrackLimit(std::size_t{1} << 20);
    const int groups = pattern->groups;
    int differences = 0;
    shownForPattern_ = 0;
    for (const std::u16string& s : subjects) {
      const auto reached = reference::AttemptEverywhere(*pattern, s);
      if (!reached) {  // exponential even here: the rest of the subjects would take too long
        ++abandoned;
        break;
      }
      const std::vector<reference::Result>& attempts = *reached;
      const int size = static_cast<int>(s.size());
      engine.SetMatchBase(s.c_str());
      // Forward from the start and from one unit in; backward from the end and the middle.
      for (int from = 0; from <= (size > 0 ? 1 : 0); ++from) {
        Span want;
        for (int at = from; at <= size; ++at) {
          if (attempts[static_cast<std::size_t>(at)].found) {
            want = FromReference(attempts[static_cast<std::size_t>(at)], groups);
            break;
          }
        }
        const bool found = engine.Exec(s.c_str() + from);
        differences += Compare(text, s, "forward from " + std::to_string(from), want,
                               FromEngine(engine, found, s, groups), engine);
      }
      for (int index : {size, size / 2}) {
        Span want;
        for (int at = index; at >= 0; --at) {
          if (attempts[static_cast<std::size_t>(at)].found) {
            want = FromReference(attempts[static_cast<std::size_t>(at)], groups);
            break;
          }
        }
        const bool found = engine.ExecBackward(s.c_str(), index);
        differences += Compare(text, s, "backward from " + std::to_string(index), want,
                               FromEngine(engine, found, s, groups), engine);
      }
    }
    return differences;
  }

  int abandoned = 0;  // patterns left before their last subject

 private:
  int Compare(const std::u16string& pattern, const std::u16string& subject,
              const std::string& search, const Span& want, const Span& got, CRegEngine& engine) {
    const int error = engine.ErrorCode();
    engine.ClearError();
    if (want == got && error == qmregex::kRegOk) return 0;
    // The first two differences of each pattern, for the first patterns that differ.
    if (++shownForPattern_ <= 2 && (shownForPattern_ > 1 || ++patternsShown_ <= 20)) {
      ADD_FAILURE() << "pattern " << Show(pattern) << " subject \"" << Show(subject) << "\" "
                    << search << ": want " << Describe(want) << ", engine " << Describe(got)
                    << (error != qmregex::kRegOk ? " (error " + std::to_string(error) + ")" : "");
    }
    return 1;
  }

  int shownForPattern_ = 0;
  int patternsShown_ = 0;
};

// Patterns written for the shortcuts and for faults found before; every one on every subject.
const char16_t* const kChosenPatterns[] = {
    // Former bugs: a loop whose body starts with a run took the run end of a later
    // iteration for the first one and skipped starts that match.
    u"(a*bb)+c",
    u"(a*bb)+$",
    u"(a{0,}bb)+c",
    u"(a*bb)+(c)",
    u"((a*b)b)+c",
    u"(a{-0,}bb)+c",
    // Former bugs: an iteration that consumed nothing through a back-reference looped.
    u"(b)?(a|\\1)*c",
    u"(\\2a?)*()",
    u"(a|\\1)+b",
    u"((\\3)|a)*(b)",
    u"(\\1)+a",
    // Leading runs and the literal after them.
    u"a*b",
    u"a+bc",
    u"[ab]*c",
    u".*c",
    u"a{2,}b",
    u"(a*)b",
    u"((a+))b\\1",
    u"a*ab",
    u"[^a]*a",
    u"a{-1,}b",
    u"(a+|b)c",
    u"(a*b|c)+a",
    u"(a+b)?c",
    // Leading literals, literals required inside, first-unit sets.
    u"ab",
    u"aba",
    u"ba*c",
    u"(ab|ac)",
    u"a|b",
    u"(a|b*)c",
    u"a?b",
    u"x?a",
    u"[bc]a",
    // Line and word anchors at the start.
    u"^a",
    u"^$",
    u"^a*b",
    u"<a",
    u"a>",
    u"$",
    u"^(a|b)+$",
    // Alternatives that all begin with a literal, one beginning with another.
    u"ab|abc",
    u"abc|ab",
    u"(ab|a)b",
    u"a|ab|b",
    u"(ab|ba)\\1",
    u"<(ab|ca)>",
    u"(ab|)c",
};

TEST(DifferentialTest, ChosenPatternsOnEveryShortSubject) {
  const std::vector<std::u16string> subjects = AllSubjects(u"abc\n", 5);
  Differ differ;
  int differences = 0;
  for (const char16_t* p : kChosenPatterns) differences += differ.Check(p, subjects);
  EXPECT_EQ(differences, 0);
}

TEST(DifferentialTest, RandomPatternsOnEveryShortSubject) {
  // Line feeds and carriage returns both end lines, and a CR LF pair is one line end.
  const std::vector<std::u16string> letters = AllSubjects(u"abc\n", 5);
  const std::vector<std::u16string> lines = AllSubjects(u"ab\r\n", 4);
  PatternGenerator generator(20240917u);
  Differ differ;
  int differences = 0;
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kPatterns = 300;  // the sanitizer build runs this some twenty times slower
#else
  constexpr int kPatterns = 2000;
#endif
  for (int i = 0; i < kPatterns; ++i) {
    const std::u16string pattern = generator.Next();
    differences += differ.Check(pattern, letters);
    differences += differ.Check(pattern, lines);
  }
  EXPECT_EQ(differences, 0);
  // Patterns too slow for the reference are left early; they must stay rare, or the test
  // would compare little.
  EXPECT_LT(differ.abandoned, kPatterns / 50);
}

// An alternation of short literals over the subjects' letters, bare or in a group that
// something follows: every match begins with one of the literals.
std::u16string LiteralAlternation(std::mt19937& rng) {
  static const char16_t kUnits[] = {u'a', u'b', u'c', u'\n'};
  std::u16string alternation;
  const std::uint32_t count = 2 + rng() % 5;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) alternation += u'|';
    const std::uint32_t length = 1 + rng() % 3;
    for (std::uint32_t k = 0; k < length; ++k) alternation += kUnits[rng() % 4];
  }
  static const char16_t* const kAfter[] = {u"", u"c", u"[ab]*", u"\\1", u"$", u">", u"(a|b)"};
  const std::uint32_t after = rng() % 10;
  if (after >= 7) return alternation;  // literals and nothing else: compared in order
  return u"(" + alternation + u")" + kAfter[after];
}

TEST(DifferentialTest, LiteralAlternationsOnEveryShortSubject) {
  const std::vector<std::u16string> subjects = AllSubjects(u"abc\n", 5);
  std::mt19937 rng(1217u);
  Differ differ;
  int differences = 0;
  for (int i = 0; i < 300; ++i) differences += differ.Check(LiteralAlternation(rng), subjects);
  EXPECT_EQ(differences, 0);
}


// ---- Counted repetitions, back-references and captures on longer subjects -----------------

// Random subjects long enough for counts to reach their maximum and for runs to end both at
// the text's end and at a unit they cannot take: letters, line ends (CR LF among them), a kana
// and a surrogate pair, now and then split.
std::vector<std::u16string> RandomSubjects(std::mt19937& rng, int count, int maxLength) {
  static const char16_t* const kTokens[] = {u"a",      u"b",      u"a",      u"b",
                                            u"\n",     u"\r\n",   u"\r",     u"\u30A2",
                                            u"\xD83D\xDE00", u"\xD83D", u"\xDE00"};
  std::vector<std::u16string> out;
  for (int i = 0; i < count; ++i) {
    std::u16string s;
    const auto length = static_cast<std::size_t>(rng() % static_cast<std::uint32_t>(maxLength + 1));
    while (s.size() < length) s += kTokens[rng() % std::size(kTokens)];
    out.push_back(s);
  }
  return out;
}

// Patterns built of one-unit atoms under counted, lazy and greedy repetitions, literals after
// them, groups (repeated too) and back-references, in the reference's language. Anchors
// between words are left out: the reference knows only ASCII word characters.
class RepetitionGenerator : protected SeededPatterns {
 public:
  explicit RepetitionGenerator(std::uint32_t seed) : SeededPatterns(seed) {}

  std::u16string Next() {
    groups_ = 0;
    bool width = false;
    std::u16string out = Sequence(0, 1 + Pick(4), width);
    if (Pick(6) == 0) out += u"|" + Sequence(0, 1 + Pick(3), width);
    return out;
  }

 protected:
  // Units and one-unit atoms of the longer subjects' alphabet (RandomSubjects).
  std::u16string Unit() {
    static const char16_t* const kUnits[] = {u"a", u"b", u"a", u"\n", u"\u30A2", u"\xD83D",
                                             u"\xDE00"};
    return kUnits[Pick(static_cast<int>(std::size(kUnits)))];
  }

  std::u16string Atom() {
    static const char16_t* const kSets[] = {u"[ab]", u"[^a]", u"[a\u30A2]", u"[^\xDE00]",
                                            u"[\xD83D\xDE00]"};
    switch (Pick(7)) {
      case 0:
      case 1:
        return u".";
      case 2:
      case 3:
        return kSets[Pick(static_cast<int>(std::size(kSets)))];
      case 4:
        if (groups_ > 0)
          return u"\\" + std::u16string(1, static_cast<char16_t>(u'0' + 1 + Pick(groups_)));
        return Unit();
      default:
        return Unit();
    }
  }

 protected:
  // Mostly counted forms, lazy as often as greedy; width tells whether the piece must take
  // something. Now and then the maximum is below the minimum: nothing can match then.
  std::u16string Quantifier(bool& width) {
    const int min = Pick(4);
    const int max = Pick(8) == 0 ? min - 1 : min + Pick(5);
    const std::u16string lazy = Pick(2) == 0 ? u"-" : u"";
    width = min > 0;
    auto number = [](int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); };
    switch (Pick(8)) {
      case 0:
        width = false;
        return u"*";
      case 1:
        width = true;
        return u"+";
      case 2:
        width = false;
        return u"?";
      case 3:
        return u"{" + lazy + number(min) + u",}";
      case 4:
        return u"{" + number(min) + u"}";
      default:
        if (max < 0) return u"{" + lazy + number(min) + u"}";
        return u"{" + lazy + number(min) + u"," + number(max) + u"}";
    }
  }

  std::u16string Piece(int depth, bool& width) {
    const int kind = Pick(10);
    if (kind < 2 && depth < 2 && groups_ < 6) {
      ++groups_;
      bool inner = false;
      std::u16string body = Sequence(depth + 1, 1 + Pick(3), inner);
      if (Pick(4) == 0) {
        bool other = false;
        body += u"|" + Sequence(depth + 1, 1 + Pick(2), other);
        inner = inner && other;
      }
      const std::u16string g = u"(" + body + u")";
      const int repeat = Pick(4);
      if (repeat == 0 && inner) {
        width = true;
        return g + u"+";
      }
      if (repeat == 1 && inner) {
        width = false;
        return g + u"*";
      }
      width = inner;
      return g;
    }
    if (kind < 4) {  // a literal, often what a repetition before it looks for
      width = true;
      return Unit();
    }
    if (kind == 4) {
      width = false;
      return Pick(2) == 0 ? u"^" : u"$";
    }
    return Atom() + Quantifier(width);
  }

  std::u16string Sequence(int depth, int pieces, bool& width) {
    std::u16string s;
    width = false;
    for (int i = 0; i < pieces; ++i) {
      bool w = false;
      s += Piece(depth, w);
      width = width || w;
    }
    return s;
  }
};

// Edges of the repetitions the matcher runs as loops over units: the lazy count that finds
// the literal after it, or runs out at its maximum, at a line end or at the text's end; the
// greedy count stopped by its maximum; back-references to a group captured at a fixed or a
// varying width; a surrogate pair taken unit by unit.
const char16_t* const kRepetitionEdges[] = {
    u"a.{-1,4}b",          u"a.{-0,3}a",          u"[ab]{-2,}\n",
    u"a{-1,3}a",           u"b.{-1,}$",           u".{-0,2}$",
    u"a.{2,3}",            u".{-3}b",             u"b{3,1}",
    u"(a.{-0,2})\\1",      u"(..)\\1",            u"(.)\\1{2}",
    u"(.)\\1{-1,}b",       u"(a|b)\\1",           u"(.{-1,2})b\\1",
    u"(a[^a]{-0,2})+b",    u"(.{-0,1}a)*b",       u"\xD83D.{-0,2}\xDE00",
    u"[\xD83D\xDE00]{2}",  u"\u30A2{-1,2}.",      u"(\u30A2.)\\1",
};

TEST(DifferentialTest, RepetitionsOnLongerSubjects) {
  std::mt19937 rng(5150u);
  const std::vector<std::u16string> shortOnes = AllSubjects(u"ab\n\xD83D", 4);
  const std::vector<std::u16string> longOnes = RandomSubjects(rng, 200, 24);
  Differ differ;
  int differences = 0;
  for (const char16_t* p : kRepetitionEdges) {
    differences += differ.Check(p, shortOnes);
    differences += differ.Check(p, longOnes);
  }
  RepetitionGenerator generator(7031u);
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kPatterns = 150;
#else
  constexpr int kPatterns = 1000;
#endif
  for (int i = 0; i < kPatterns; ++i) differences += differ.Check(generator.Next(), longOnes);
  EXPECT_EQ(differences, 0);
  EXPECT_LT(differ.abandoned, kPatterns / 50);
}

// ---- Straight lines: the line's own loop against the reference and against the walk -------

// Patterns of one alternative: literals, one-unit atoms and anchors around at most one
// repetition of a one-unit atom, lazy or greedy, bounded or not, now and then with its maximum
// below its minimum. Most of them are straight lines (RegStraightLine.h); the rest (a leading
// unbounded run, ?) are walked, and must agree just the same.
class LineGenerator : RepetitionGenerator {
 public:
  explicit LineGenerator(std::uint32_t seed) : RepetitionGenerator(seed) {}

  std::u16string Next() {
    const int pieces = 1 + Pick(5);
    const int run = Pick(6) == 0 ? -1 : Pick(pieces);
    std::u16string out;
    bool width = false;
    for (int i = 0; i < pieces; ++i) out += i == run ? Atom() + Quantifier(width) : Fixed();
    return out;
  }

 private:
  // A literal of one or two units (often what the repetition looks for), a one-unit atom, or
  // a line anchor.
  std::u16string Fixed() {
    switch (Pick(8)) {
      case 0: return Pick(2) == 0 ? u"^" : u"$";
      case 1:
      case 2: return Atom();
      case 3: return Unit() + Unit();
      default: return Unit();
    }
  }
};

TEST(DifferentialTest, StraightLinesOnLongerSubjects) {
  std::mt19937 rng(6021u);
  const std::vector<std::u16string> shortOnes = AllSubjects(u"ab\n\xD83D", 4);
  const std::vector<std::u16string> longOnes = RandomSubjects(rng, 200, 24);
  LineGenerator generator(4417u);
  Differ differ;
  int differences = 0;
  int lines = 0;
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kPatterns = 150;
#else
  constexpr int kPatterns = 1000;
#endif
  for (int i = 0; i < kPatterns; ++i) {
    const std::u16string pattern = generator.Next();
    CRegEngine probe;
    if (probe.Compile(pattern) && probe.PatternLine().Applies()) ++lines;
    differences += differ.Check(pattern, i % 4 == 0 ? shortOnes : longOnes);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_LT(differ.abandoned, kPatterns / 50);
  // The generator must reach the line's loop, or this compares the walk with itself.
  EXPECT_GT(lines, kPatterns / 2);
}

// Everything a search reports, for comparing two ways of running it: each match of a pass over
// the whole subject (as a replace-all makes it), a backward search from the end, the error
// that ended either, and the steps every search took.
struct SearchLog {
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> matches;
  std::vector<std::uint64_t> steps;  // of each search
  int forwardError = 0;
  std::ptrdiff_t backward = -2;
  int backwardError = 0;
  bool operator==(const SearchLog&) const = default;
};

SearchLog Search(CRegEngine& engine, const std::u16string& subject) {
  SearchLog log;
  const char16_t* s = subject.c_str();
  engine.SetMatchBase(s);
  engine.ClearError();
  for (const char16_t* p = s; engine.Exec(p);) {
    const char16_t* start = engine.GroupStart(0);
    const char16_t* end = engine.GroupEnd(0);
    log.matches.emplace_back(start - s, end - s);
    log.steps.push_back(engine.StepsTaken());
    if (end == start) {
      if (*end == 0) break;
      ++end;
    }
    p = end;
  }
  log.forwardError = engine.ErrorCode();
  log.steps.push_back(engine.StepsTaken());  // the search that found nothing, or stopped
  engine.ClearError();
  log.backward = engine.ExecBackward(s, static_cast<std::ptrdiff_t>(subject.size()))
                     ? engine.GroupStart(0) - s
                     : -1;
  log.backwardError = engine.ErrorCode();
  log.steps.push_back(engine.StepsTaken());
  return log;
}

// The line's loop charges the steps the walk would, at the same points, and needs the same
// stack: every search takes the same steps, and under any step budget, stack budget or a
// raised cancellation flag both stop at the same search with the same error, having found
// the same matches before it.
TEST(DifferentialTest, StraightLinesStopWhereTheWalkStops) {
  std::mt19937 rng(8117u);
  // Long enough for searches of thousands of steps between matches.
  const std::vector<std::u16string> subjects = RandomSubjects(rng, 3, 6000);
  LineGenerator generator(9029u);
  const std::atomic<bool> raised{true};
  struct Budget {
    std::uint64_t steps;
    std::size_t stack;
    bool cancel;
  };
  const Budget kBudgets[] = {{0, CRegEngine::kDefaultBacktrackWords, false},
                             {4096, CRegEngine::kDefaultBacktrackWords, false},
                             {6000, CRegEngine::kDefaultBacktrackWords, false},
                             {9000, CRegEngine::kDefaultBacktrackWords, false},
                             {0, 3, false},
                             {0, CRegEngine::kDefaultBacktrackWords, true}};
  int lines = 0;
  int stopped = 0;
  constexpr int kPatterns = 150;
  for (int i = 0; i < kPatterns; ++i) {
    const std::u16string pattern = generator.Next();
    CRegEngine line;
    CRegEngine walk;
    walk.SetStraightLines(false);
    ASSERT_TRUE(line.Compile(pattern)) << Show(pattern);
    ASSERT_TRUE(walk.Compile(pattern));
    if (!line.PatternLine().Applies()) continue;
    ++lines;
    for (const Budget& budget : kBudgets) {
      for (CRegEngine* e : {&line, &walk}) {
        e->SetStepLimit(budget.steps);
        e->SetBacktrackLimit(budget.stack);
        e->SetCancelFlag(budget.cancel ? &raised : nullptr);
      }
      for (const std::u16string& subject : subjects) {
        const SearchLog got = Search(line, subject);
        const SearchLog want = Search(walk, subject);
        stopped += want.forwardError != 0 ? 1 : 0;
        EXPECT_TRUE(got == want) << Show(pattern) << " with " << budget.steps << " steps, "
                                 << budget.stack << " stack words, cancel " << budget.cancel
                                 << ": " << got.matches.size() << " matches, error "
                                 << got.forwardError << "; the walk " << want.matches.size()
                                 << ", error " << want.forwardError;
      }
    }
  }
  EXPECT_GT(lines, kPatterns / 2);
  EXPECT_GT(stopped, 0);  // some budgets must bite, or the comparison shows nothing
}

}  // namespace

// What a search or rewrite a window of lines at a time asks of a rule: whether its matches may
// hold a line feed, whether they may be empty, a literal they all hold, and whether its
// template stands alone. The answer for each kind of node, and sweeps that search random texts
// from every position with random patterns said to hold no line feed, never to be empty, or to
// hold a literal, and check every match.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regex/RegEngine.h"
#include "TestUtil.h"

namespace {

struct LineFeedCase {
  const char* pattern;
  bool mayHold;
};

TEST(LineFeedTest, EachKindOfNode) {
  const LineFeedCase cases[] = {
      {"abc", false},         {"a\\Nb", true},       {"\\n", true},        {"\\N", true},
      {"\\r", false},         {".", true},           {".*", false},        {".+x", false},
      {".{-1,40}", false},    {".{2,3}", false},     {"[^a]", true},       {"[^a\\N]*", false},
      {"[a\\N]", true},       {"[ab]+", false},      {"\\s", true},        {"\\s+", true},
      {"\\S*", false},        {"\\D", false},        {"\\d+", false},      {"\\n*", true},
      {"^a$", false},         {"<ab>", false},       {"(a|b)\\1", false},  {"(a|.)c", true},
      {"(a|\\n)+", true},     {"(ab)*c", false},     {"x(.)*y", true},     {"(.*)\\1", false},
      {"データ|[0-9]+年", false},
  };
  for (const LineFeedCase& c : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(U(c.pattern))) << c.pattern;
    EXPECT_EQ(engine.MatchMayHoldLineFeed(), c.mayHold) << c.pattern;
  }
  CRegEngine refused;
  ASSERT_FALSE(refused.Compile(u"(a"));
  EXPECT_TRUE(refused.MatchMayHoldLineFeed()) << "no program: nothing can be said";
}

std::u16string RandomPattern(std::mt19937& rng) {
  static const char16_t* const kAtoms[] = {u"a",   u"b",    u".",     u"\\N",   u"\\n",  u"\\s", u"\\S",
                                           u"\\w", u"[^a]", u"[ab]",  u"[^b\\N]", u"^", u"$",   u"<",
                                           u">",   u"\\r",  u"(a|b)", u"(a|.)", u"\\1", u"\\D"};
  static const char16_t* const kRepeats[] = {u"", u"", u"", u"*", u"+", u"?", u"{1,3}", u"{-0,2}"};
  std::u16string pattern;
  const std::uint32_t atoms = 1 + rng() % 4;
  for (std::uint32_t i = 0; i < atoms; ++i) {
    const std::u16string atom = kAtoms[rng() % std::size(kAtoms)];
    pattern += atom;
    // A repetition only where it applies to a single item.
    if (atom != u"^" && atom != u"$" && atom != u"<" && atom != u">" && atom != u"\\1")
      pattern += kRepeats[rng() % std::size(kRepeats)];
  }
  if (rng() % 3 == 0) pattern = u"(" + pattern + u")";
  return pattern;
}

// Searches random texts from every position with the random patterns the engine says `hold`
// of, and checks each match with `check`; returns how many patterns were tried.
template <class Holds, class Check>
int SweepPatternsThatHold(std::uint32_t seed, Holds holds, Check check) {
  std::mt19937 rng(seed);
  static const char16_t kUnits[] = {u'a', u'b', u' ', u'\n', u'\r'};
  int tried = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string pattern = RandomPattern(rng);
    CRegEngine engine;
    if (!engine.Compile(pattern) || !holds(engine)) continue;
    ++tried;
    std::u16string text;
    for (int k = 0; k < 24; ++k) text += kUnits[rng() % std::size(kUnits)];
    engine.SetMatchBase(text.c_str());
    for (std::size_t start = 0; start <= text.size(); ++start) {
      if (!engine.Exec(text.c_str() + start)) continue;
      const std::u16string_view match(engine.GroupStart(0),
                                      static_cast<std::size_t>(engine.GroupEnd(0) - engine.GroupStart(0)));
      if (!check(match)) {
        ADD_FAILURE() << N(pattern) << " on " << N(text) << " from " << start;
        return tried;
      }
    }
  }
  return tried;
}

TEST(LineFeedTest, NoMatchHoldsALineFeedWhenNoneMay) {
  const int tried = SweepPatternsThatHold(
      20261217u, [](const CRegEngine& e) { return !e.MatchMayHoldLineFeed(); },
      [](std::u16string_view match) { return match.find(u'\n') == std::u16string_view::npos; });
  // The generator must give both kinds, or the sweep checks little.
  EXPECT_GT(tried, 500);
}

TEST(LineFeedTest, WhetherAMatchMayBeEmpty) {
  const LineFeedCase cases[] = {
      {"a", false},       {"a*", true},        {"a+", false},      {"a?", true},      {"^", true},
      {"$", true},        {"<a", false},       {"(a|b)", false},   {"(a|)", true},    {"a{0,2}", true},
      {"a{1,2}", false},  {".{-1,40}", false}, {"(a)\\1", false}, {"()\\1", true},   {"(a*)\\1+", true},
      {"[ \t]+$", false}, {"x*y", false},      {"(ab)*", true},    {"(ab)+", false},  {"\\s", false},
  };
  for (const LineFeedCase& c : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(U(c.pattern))) << c.pattern;
    EXPECT_EQ(engine.MatchMayBeEmpty(), c.mayHold) << c.pattern;
  }
}

TEST(LineFeedTest, NoMatchIsEmptyWhenNoneMay) {
  const int tried = SweepPatternsThatHold(
      17u, [](const CRegEngine& e) { return !e.MatchMayBeEmpty(); },
      [](std::u16string_view match) { return !match.empty(); });
  EXPECT_GT(tried, 500);
}

TEST(LineFeedTest, TheLiteralEveryMatchHolds) {
  const struct {
    const char* pattern;
    const char* literal;  // empty: none is known
  } cases[] = {
      {"[0-9]+年[0-9]+月", "月"},   // the longest, the later of two as long
      {"\\d+ab\\s+abc", "abc"}, {"abc", "abc"}, {"ab[0-9]", "ab"},  {"ab*", "a"},
      {"x+(ab)c", "c"},           {"a|b", ""},    {"(ab)", ""},       {"[ab]+", ""},
      {"(abc)?d", "d"},           {"^ab$", "ab"}, {"ファイル", "ファイル"},
  };
  for (const auto& c : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(U(c.pattern))) << c.pattern;
    EXPECT_EQ(N(std::u16string(engine.RequiredLiteral())), c.literal) << c.pattern;
  }
  EXPECT_TRUE(CRegEngine().RequiredLiteral().empty()) << "no program";
}

TEST(LineFeedTest, EveryMatchHoldsTheRequiredLiteral) {
  std::u16string literal;
  const int tried = SweepPatternsThatHold(
      1217u,
      [&literal](const CRegEngine& e) {
        literal = e.RequiredLiteral();
        return !literal.empty();
      },
      [&literal](std::u16string_view match) { return match.find(literal) != std::u16string_view::npos; });
  EXPECT_GT(tried, 300);
}

TEST(LineFeedTest, WhetherATemplateStandsAlone) {
  const LineFeedCase cases[] = {
      {"x", true},  {"\\0-\\1", true}, {"", true}, {"\\C{1}", false}, {"a\\C{5,%03d}", false},
      {"\\b", false}, {"\\d", false}, {"\\U\\1\\E", true},
  };
  for (const LineFeedCase& c : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.CompileTemplate(U(c.pattern))) << c.pattern;
    EXPECT_EQ(engine.TemplateStandsAlone(), c.mayHold) << c.pattern;
  }
  EXPECT_FALSE(CRegEngine().TemplateStandsAlone()) << "no template";
}

}  // namespace

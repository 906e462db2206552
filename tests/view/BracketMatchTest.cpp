#include "view/BracketMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "view/StringTextSource.h"

namespace {

TEST(BracketMatch, Cases) {
  struct Case {
    int line;
    std::u16string text;
    int32_t caret;
    int32_t colouredAt;  // a character given a non-black colour, or -1
    int32_t kind, pos, match;
  } cases[] = {
      {__LINE__, u"f(a)", 2, -1, 1, 1, 3},        // just after "(": both parentheses
      {__LINE__, u"((x))", 1, -1, 1, 0, 4},       // the outer pair
      {__LINE__, u"((x))", 2, -1, 1, 1, 3},
      {__LINE__, u"f(a)", 4, -1, 2, 3, 1},        // at the very end after ")"
      {__LINE__, u"(a", 1, -1, 1, 0, -1},         // no partner
      {__LINE__, u"a(b", 1, -1, 1, 1, -1},        // the character at the caret
      {__LINE__, u"(a)", 0, -1, 1, 0, 2},         // caret 0 examines offset 0
      {__LINE__, u"(\"(\")", 1, 2, 1, 0, 4},      // a coloured "(" inside does not count
      {__LINE__, u"x(a)", 2, 1, 0, 2, -1},        // the bracket itself coloured: none
      {__LINE__, u"{[}]", 1, -1, 1, 0, 2},        // only the same pair counts
      {__LINE__, u"", 0, -1, 0, 0, -1},
      {__LINE__, u"abc", 2, -1, 0, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTextSource text(c.text);
    if (c.colouredAt >= 0) text.SetForeColor(c.colouredAt, 0x0000FF);
    const BracketState s = MatchBracket(text, c.caret);
    EXPECT_EQ(s.kind, c.kind);
    if (c.kind != 0) {
      EXPECT_EQ(s.pos, c.pos);
      EXPECT_EQ(s.match, c.match);
    }
  }
}

TEST(BracketMatch, PartnerIsSoughtWithinTheBoundOnly) {
  struct Case {
    int line;
    std::u16string text;
    int32_t caret;
    BracketBound bound;
    int32_t match;
  } cases[] = {
      {__LINE__, u"(abc)", 1, {0, 5}, 4},
      {__LINE__, u"(abc)", 1, {0, 4}, -1},  // the bound's end is outside it
      {__LINE__, u"(abc)", 5, {0, 5}, 0},   // backward from the closing one
      {__LINE__, u"(abc)", 5, {1, 5}, -1},
      {__LINE__, u"((a)b)", 1, {0, 5}, -1},  // the inner pair inside, the partner outside
      {__LINE__, u"((a)b)", 1, {0, 6}, 5},
      {__LINE__, u"(abc)", 1, {-7, 1000}, 4},  // a bound past the text is clamped to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTextSource text(c.text);
    const BracketState s = MatchBracket(text, c.caret, c.bound);
    EXPECT_NE(s.kind, 0);
    EXPECT_EQ(s.match, c.match);
  }
}

// A source that remembers which offsets the search looked at: each candidate bracket's colour is
// read, so a text full of brackets shows how far the search went.
class ReadSpy : public StringTextSource {
public:
  using StringTextSource::StringTextSource;
  uint32_t ForeColor(int32_t pos) const override {
    lowest = std::min(lowest, pos);
    highest = std::max(highest, pos);
    return StringTextSource::ForeColor(pos);
  }
  mutable int32_t lowest = INT32_MAX;
  mutable int32_t highest = INT32_MIN;
};

TEST(BracketMatch, NothingOutsideTheBoundIsRead) {
  const std::u16string opens(10'000, u'(');
  const std::u16string closes(10'000, u')');
  {
    ReadSpy text(opens);
    EXPECT_EQ(MatchBracket(text, 1, {0, 100}).match, -1);
    EXPECT_LT(text.highest, 100);
  }
  {
    ReadSpy text(closes);
    EXPECT_EQ(MatchBracket(text, 10'000, {9'900, 10'000}).match, -1);
    EXPECT_GE(text.lowest, 9'900);
  }
}

// 300 lines "x\n": line i starts at 2i; the last, empty line at 600.
TEST(BracketMatch, ShownBoundIsThePageWithMargins) {
  std::u16string lines;
  for (int i = 0; i < 300; ++i) lines += u"x\n";
  const StringTextSource text(lines);
  const int32_t m = kBracketMarginLines;
  struct Case {
    int line;
    int32_t first, last, caret;
    BracketBound bound;
  } cases[] = {
      {__LINE__, 0, 10, 0, {0, 2 * (10 + m + 1)}},
      {__LINE__, 150, 160, 300, {2 * (150 - m), 2 * (160 + m + 1)}},
      {__LINE__, 250, 290, 500, {2 * (250 - m), 600}},        // the text ends first
      {__LINE__, 150, 160, 10, {9, 2 * (160 + m + 1)}},       // a caret above reaches the page
      {__LINE__, 0, 10, 590, {0, 591}},                       // and one below
      {__LINE__, 0, 1000, 0, {0, 600}},                       // a page past the last line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BracketBound b = ShownBracketBound(text, c.first, c.last, c.caret);
    EXPECT_EQ(b.from, c.bound.from);
    EXPECT_EQ(b.to, c.bound.to);
  }
}

TEST(BracketMatch, ShownBoundLimitsALongLine) {
  const StringTextSource text(std::u16string(3 * kBracketMaxDistance, u'x'));
  const int32_t middle = text.Length() / 2;
  BracketBound b = ShownBracketBound(text, 0, 0, middle);
  EXPECT_EQ(b.from, middle - kBracketMaxDistance);
  EXPECT_EQ(b.to, middle + kBracketMaxDistance);
  b = ShownBracketBound(text, 0, 0, 10);
  EXPECT_EQ(b.from, 0);
  EXPECT_EQ(b.to, 10 + kBracketMaxDistance);
}

}  // namespace

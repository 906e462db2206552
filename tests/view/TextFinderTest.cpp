// Finding from a selection: plain text and patterns, forward from the selection's end and
// backward from before its start, going on from the other end of the text; empty matches do
// not hold a repeated search in place; a search that runs out of budget says so.

#include "view/TextFinder.h"

#include <gtest/gtest.h>

#include <string>

#include "regex/RegEngine.h"
#include "regex/RegError.h"

namespace {

struct Case {
  int line;
  const char16_t* text;
  const char16_t* needle;
  int lo, hi;
  bool backward;
  int start, end;  // -1: nothing found
  bool wrapped;
};

void ExpectHit(const std::optional<TextHit>& hit, const Case& c) {
  if (c.start < 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->start, c.start);
  EXPECT_EQ(hit->end, c.end);
  EXPECT_EQ(hit->wrapped, c.wrapped);
}

TEST(TextFinder, PlainText) {
  const Case cases[] = {
      // Occurrences found one after another do not overlap; past the last one the search
      // starts again at the top.
      {__LINE__, u"aaaa", u"aa", 0, 0, false, 0, 2, false},
      {__LINE__, u"aaaa", u"aa", 0, 2, false, 2, 4, false},
      {__LINE__, u"aaaa", u"aa", 2, 4, false, 0, 2, true},
      {__LINE__, u"cat and cat", u"cat", 0, 0, false, 0, 3, false},
      {__LINE__, u"cat and cat", u"cat", 3, 3, false, 8, 11, false},
      // Backward: any start before the selection, position 0 and the text's end included.
      {__LINE__, u"abcab", u"ab", 3, 5, true, 0, 2, false},
      {__LINE__, u"xxab", u"ab", 4, 4, true, 2, 4, false},
      {__LINE__, u"ab-ab", u"ab", 1, 1, true, 0, 2, false},
      {__LINE__, u"ab-ab", u"ab", 0, 2, true, 3, 5, true},
      {__LINE__, u"ab--", u"ab", 0, 2, true, 0, 2, true},  // the only one: found again
      // Case counts; nothing found; an empty or too long needle finds nothing.
      {__LINE__, u"Cat", u"cat", 0, 0, false, -1, -1, false},
      {__LINE__, u"abc", u"x", 1, 1, true, -1, -1, false},
      {__LINE__, u"abc", u"", 0, 0, false, -1, -1, false},
      {__LINE__, u"ab", u"abc", 0, 0, false, -1, -1, false},
      // Beyond the Basic Multilingual Plane: surrogate pairs are units like any other.
      {__LINE__, u"a\U0001F600b\U0001F600", u"\U0001F600", 2, 2, false, 4, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ExpectHit(FindPlainText(c.text, c.needle, c.lo, c.hi, c.backward), c);
  }
}

TEST(TextFinder, Pattern) {
  const Case cases[] = {
      {__LINE__, u"abbcb", u"b+", 0, 0, false, 1, 3, false},
      {__LINE__, u"abbcb", u"b+", 1, 3, false, 4, 5, false},
      {__LINE__, u"abbcb", u"b+", 4, 5, false, 1, 3, true},
      // An empty match at the caret is passed over, so a repeated search moves on.
      {__LINE__, u"ab\ncd", u"^", 0, 0, false, 3, 3, false},
      {__LINE__, u"ab\ncd", u"^", 3, 3, false, 0, 0, true},
      // After a selection an empty match at its end is a place of its own.
      {__LINE__, u"ab\ncd", u"$", 0, 2, false, 2, 2, false},
      // A line start is a line start only where the text has one, not where the search began.
      {__LINE__, u"xab", u"^a", 1, 1, false, -1, -1, false},
      {__LINE__, u"abab", u"a", 2, 3, true, 0, 1, false},
      {__LINE__, u"abab", u"a", 0, 1, true, 2, 3, true},
      {__LINE__, u"abab", u"ab", 1, 1, true, 0, 2, false},
      {__LINE__, u"abc", u"x", 1, 1, false, -1, -1, false},
      {__LINE__, u"abc", u"x", 1, 1, true, -1, -1, false},
  };
  CRegEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(engine.Compile(c.needle));
    const std::u16string text = c.text;
    int stopped = -1;
    const std::optional<TextHit> hit =
        FindPattern(engine, text.c_str(), static_cast<int32_t>(text.size()), c.lo, c.hi, c.backward, &stopped);
    EXPECT_EQ(stopped, 0);
    ExpectHit(hit, c);
  }
}

TEST(TextFinder, RunawayPatternStopsInsteadOfFindingNothing) {
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"(a|aa)*c"));
  engine.SetStepLimit(100000);
  const std::u16string run(3000, u'a');
  for (const bool backward : {false, true}) {
    // The match lies beyond the runaway line in the direction of the search.
    const std::u16string text = backward ? u"ac\n" + run : run + u"\nac";
    int stopped = 0;
    EXPECT_FALSE(FindPattern(engine, text.c_str(), static_cast<int32_t>(text.size()), 0, 0, backward, &stopped));
    EXPECT_EQ(stopped, qmregex::kRegStepLimit);
  }
  std::atomic<bool> cancel{true};
  engine.SetStepLimit(0);
  engine.SetCancelFlag(&cancel);
  const std::u16string text = run + u"\nac";
  int stopped = 0;
  EXPECT_FALSE(FindPattern(engine, text.c_str(), static_cast<int32_t>(text.size()), 0, 0, false, &stopped));
  EXPECT_EQ(stopped, qmregex::kRegInterrupted);
  engine.SetCancelFlag(nullptr);
}

}  // namespace

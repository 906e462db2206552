// Straight-line patterns: which programs are read as one line, and the matches of the line's
// own loop at the places where a count, a line end or the text's end decides, each checked
// against the expected span and against the walk of the program. Random lines against the
// reference and against the walk under budgets are DifferentialTest's part.

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "regex/RegEngine.h"
#include "regex/RegStraightLine.h"

using namespace qmregex;

namespace {

struct ShapeCase {
  int line;
  const char16_t* pattern;
  bool applies;
  std::size_t items;  // when it applies
  int run;            // the repetition's item; -1: none
};

// clang-format off
const ShapeCase kShapes[] = {
  {__LINE__, u"\u300C.{-1,40}\u300D", true,  3, 1},
  {__LINE__, u"\"[^\"]+\"",           true,  3, 1},
  {__LINE__, u"\\d{4}\u5E74",         true,  2, 0},   // a bounded run may lead
  {__LINE__, u"x\\n+",                true,  2, 1},   // a run of \n counts CR and LF alone
  {__LINE__, u"a.b",                  true,  3, -1},
  {__LINE__, u"^a+$",                 true,  3, 1},
  {__LINE__, u"<ab.>",                true,  4, -1},
  {__LINE__, u"a{3,2}b",              true,  2, 0},   // a run that never matches
  {__LINE__, u"",                     true,  1, -1},  // NOTHING: the empty match
  {__LINE__, u"a*b",                  false, 0, -1},  // an unbounded leading run
  {__LINE__, u"\\d+x",                false, 0, -1},
  {__LINE__, u"xa*b*c",               false, 0, -1},  // two runs: choices inside choices
  {__LINE__, u"x\\n",                 false, 0, -1},  // a single \n takes CR LF as one
  {__LINE__, u"(a)b",                 false, 0, -1},
  {__LINE__, u"(a)x\\1",              false, 0, -1},
  {__LINE__, u"a|b.",                 false, 0, -1},
  {__LINE__, u"ab",                   false, 0, -1},  // a literal alone is compared at once
  {__LINE__, u"xa?b",                 false, 0, -1},  // ? is a choice of two paths
  {__LINE__, u"x(ab)*y",              false, 0, -1},
};
// clang-format on

TEST(StraightLineTest, WhichPatternsAreLines) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + N(c.pattern));
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern));
    const StraightLine& line = engine.PatternLine();
    ASSERT_EQ(line.Applies(), c.applies);
    if (!c.applies) continue;
    EXPECT_EQ(line.Items().size(), c.items);
    EXPECT_EQ(line.RunIndex(), c.run < 0 ? c.items : static_cast<std::size_t>(c.run));
  }
}

TEST(StraightLineTest, RecompilingReadsTheNewPattern) {
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"x.{-1,3}y"));
  ASSERT_TRUE(engine.PatternLine().Applies());
  ASSERT_TRUE(engine.Compile(u"(x)y"));
  EXPECT_FALSE(engine.PatternLine().Applies());
  EXPECT_TRUE(engine.Exec(u"axy"));
  EXPECT_EQ(N(engine.GroupText(1)), "x");
  EXPECT_FALSE(engine.Compile(u"x.{-1,3}(y"));  // a failed compile leaves no line behind
  EXPECT_FALSE(engine.PatternLine().Applies());
}

struct EdgeCase {
  int line;
  const char16_t* pattern;
  const char16_t* subject;
  int start;  // -1: no match
  int end;
};

// clang-format off
const EdgeCase kEdges[] = {
  // The lazy count stops at the first closing unit within its maximum.
  {__LINE__, u"\u300C.{-1,40}\u300D", u"x\u300Cab\u300D\u300D",         1, 5},
  {__LINE__, u"\u300C.{-1,3}\u300D",  u"\u300Cabcd\u300D",              -1, -1},
  {__LINE__, u"\u300C.{-1,3}\u300D",  u"\u300Cabc\u300D",               0, 5},
  {__LINE__, u"\u300C.{-0,3}\u300D",  u"\u300C\u300D",                  0, 2},
  {__LINE__, u"\u300C.{-1,3}\u300D",  u"\u300C\u300D\u300D",            0, 3},
  // A repeated "." never crosses a line end; a bracket list may.
  {__LINE__, u"\u300C.{-1,9}\u300D",  u"\u300Ca\nb\u300D",              -1, -1},
  {__LINE__, u"\u300C.{-1,9}\u300D",  u"\u300Ca\r\u300D",               -1, -1},
  {__LINE__, u"\u300C[^x]{-1,9}\u300D", u"\u300Ca\nb\u300D",            0, 5},
  // Greedy counts back off to the last closing unit they can reach.
  {__LINE__, u"\u300C.{1,3}\u300D",   u"\u300Ca\u300Db\u300D",          0, 5},
  {__LINE__, u"\u300C.{1,2}\u300D",   u"\u300Ca\u300Db\u300D",          0, 3},
  {__LINE__, u"x[ab]{0,5}b",          u"xabab",                          0, 5},
  {__LINE__, u"x[ab]{0,5}a",          u"xbbbb",                          -1, -1},
  // What follows the literal after the count sends the search back to the count.
  {__LINE__, u"x.{-0,4}ab",           u"xaacab",                         0, 6},
  {__LINE__, u"x.{0,4}ab",            u"xabab",                          0, 5},
  {__LINE__, u"x.{-1,}y$",            u"xyy\r\ny",                       0, 3},
  // Line ends: CR LF is one, a lone CR ends a line too, nothing between CR and LF.
  {__LINE__, u"a.{-0,2}$",            u"ab\r\n",                         0, 2},
  {__LINE__, u"a.{0,5}$",             u"ab\r\nc",                        0, 2},
  {__LINE__, u"a$",                   u"a\r\n",                          0, 1},
  {__LINE__, u"a$",                   u"a\rb",                           -1, -1},
  {__LINE__, u"^b.",                  u"a\r\nbc",                        3, 5},
  {__LINE__, u"^b.",                  u"a\rbc",                          2, 4},
  {__LINE__, u"x\\n{1,3}y",           u"x\r\n\r\ny",                     -1, -1},
  {__LINE__, u"x\\n{1,4}y",           u"x\r\n\r\ny",                     0, 6},
  // The text's end: a count runs out at the NUL, an empty pattern matches there.
  {__LINE__, u"ab.{-1,3}",            u"abc",                            0, 3},
  {__LINE__, u"ab.{-1,3}",            u"ab",                             -1, -1},
  {__LINE__, u"ab.{0,3}",             u"abcdef",                         0, 5},
  {__LINE__, u"ab.{2}",               u"abc",                            -1, -1},
  {__LINE__, u"",                     u"",                               0, 0},
  {__LINE__, u"a{3,2}b",              u"aaab",                           -1, -1},
  // Surrogate halves are units like any other.
  {__LINE__, u"\xD83D.{-0,1}\xDE00",  u"x\xD83D\xD83D\xDE00",            1, 4},
  {__LINE__, u"\xD83D.{-0,1}\xDE00",  u"\xD83D\xDE00",                   0, 2},
  {__LINE__, u"[\xD83D\xDE00]{2}x",   u"\xDE00\xD83D\xDE00x",            1, 4},
  // Word tests.
  {__LINE__, u"<a.",                  u"ba a!",                          3, 5},
  {__LINE__, u"a.>",                  u"abc ab ",                        4, 6},
};
// clang-format on

TEST(StraightLineTest, EdgesMatchAsTheWalkOfTheProgram) {
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + N(c.pattern));
    const std::u16string subject = c.subject;
    for (const bool line : {true, false}) {
      SCOPED_TRACE(line ? "the line's loop" : "the walk");
      CRegEngine engine;
      engine.SetStraightLines(line);
      ASSERT_TRUE(engine.Compile(c.pattern));
      engine.SetMatchBase(subject.c_str());
      const bool found = engine.Exec(subject.c_str());
      EXPECT_EQ(engine.ErrorCode(), kRegOk);
      ASSERT_EQ(found, c.start >= 0);
      if (!found) continue;
      EXPECT_EQ(engine.GroupStart(0) - subject.c_str(), c.start);
      EXPECT_EQ(engine.GroupEnd(0) - subject.c_str(), c.end);
      // Backward from the end finds a match too, starting at or after this one.
      EXPECT_TRUE(engine.ExecBackward(subject.c_str(), static_cast<std::ptrdiff_t>(subject.size())));
      EXPECT_GE(engine.GroupStart(0) - subject.c_str(), c.start);
    }
  }
}

// The walk keeps a later count on its stack: a budget too small for that frame stops the
// search with the budget's error, whichever way the attempt is run.
TEST(StraightLineTest, TheCountThatWouldWaitNeedsTheStackBudget) {
  const std::u16string subject = u"xaab";
  for (const bool line : {true, false}) {
    CRegEngine engine;
    engine.SetStraightLines(line);
    ASSERT_TRUE(engine.Compile(u"x.{-0,5}b"));
    engine.SetBacktrackLimit(3);
    EXPECT_FALSE(engine.Exec(subject.c_str()));
    EXPECT_EQ(engine.ErrorCode(), kRegBacktrackLimit);
    engine.ClearError();
    engine.SetBacktrackLimit(4);
    EXPECT_TRUE(engine.Exec(subject.c_str()));
    EXPECT_EQ(engine.GroupEnd(0) - engine.GroupStart(0), 4);
    // Before END no later count is kept: no stack is needed at all.
    ASSERT_TRUE(engine.Compile(u"x.{-0,5}"));
    engine.SetBacktrackLimit(0);
    EXPECT_TRUE(engine.Exec(subject.c_str()));
    EXPECT_EQ(engine.ErrorCode(), kRegOk);
  }
}

}  // namespace

#include "view/BracketMatch.h"

#include <gtest/gtest.h>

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

}  // namespace

// Comment and quote extents: what a pass remembers between searches never changes an answer,
// and texts built to make searches repeat one another stay linear.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/ColorString.h"
#include "highlight/ColorPass.h"
#include "highlight/HighlightMode.h"
#include "highlight/TokenExtent.h"

namespace {

bool Same(TokenExtent a, TokenExtent b) { return a.start == b.start && (!a.found() || a.length == b.length); }

TEST(TokenExtent, RememberedSearchesGiveTheSameAnswers) {
  const CQuoteInfo quotes[] = {{u"a", u"b", 0}, {u"\"", u"\"", 0}, {u"ab", u"\n", 0}, {u"a", u"a", 0}};
  const CCommentInfo comments[] = {{u"/*", u"*/", 0}, {u"a", u"b", 0}, {u"//", u"\n", 0}};
  QuoteRules noQuotes;
  std::mt19937 random(11);
  const char16_t alphabet[] = u"aab\\\"/* \n\r";
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    const int length = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) text += alphabet[random() % (std::size(alphabet) - 1)];
    std::vector<int32_t> order;
    for (int32_t i = 0; i <= length; ++i) order.push_back(i);
    if (round % 2) std::shuffle(order.begin(), order.end(), random);  // any order, not only forward
    for (const CQuoteInfo& q : quotes) {
      QuoteMemo memo;
      for (int32_t pos : order) {
        int32_t looked = -1, lookedAgain = -1;
        const TokenExtent fresh = FindQuote(text, q, pos, &looked);
        const TokenExtent remembered = FindQuote(text, q, pos, &lookedAgain, &memo);
        ASSERT_TRUE(Same(fresh, remembered)) << round << " at " << pos;
        ASSERT_EQ(looked, lookedAgain);
      }
    }
    for (const CCommentInfo& c : comments) {
      EndSearchMemo memo;
      for (int32_t pos : order) {
        const TokenExtent fresh = FindComment(text, c, noQuotes, pos);
        const TokenExtent remembered = FindComment(text, c, noQuotes, pos, &memo);
        ASSERT_TRUE(Same(fresh, remembered)) << round << " at " << pos;
      }
    }
  }
}

TEST(TokenExtent, ExtentsOfTheEdgeCases) {
  QuoteRules quotes;
  quotes.push_back(std::make_unique<CQuoteInfo>(CQuoteInfo{u"\"", u"\"", 0}));
  const CCommentInfo block{u"/*", u"*/", 0};
  const CCommentInfo line{u"//", u"\n", 0};
  struct Case {
    int line;
    std::u16string text;
    const CCommentInfo* rule;
    int32_t pos;
    int32_t start, length;
  };
  const Case cases[] = {
      {__LINE__, u"/* a */", &block, 0, 0, 7},
      {__LINE__, u"/* a */", &block, 5, 0, 7},     // from its end, back to its start
      {__LINE__, u"/* a \\*/ */", &block, 0, 0, 11},  // an escaped end does not close it
      {__LINE__, u"/* a", &block, 0, -1, 0},      // unclosed
      {__LINE__, u"x */", &block, 2, -1, 0},      // an end without a start
      {__LINE__, u"/* */ x */", &block, 8, -1, 0},  // another end on the way back
      {__LINE__, u"\"/*\" x */", &block, 7, -1, 0},  // the start stands after a quote on its line
      {__LINE__, u"/*\n\"/*\" x */", &block, 10, 0, 12},  // ...so the search goes on before it
      {__LINE__, u"// a\\\nb\nc", &line, 0, 0, 8},  // continued over a backslash
      {__LINE__, u"// a", &line, 0, 0, 4},       // to the end of the text
      {__LINE__, u"a\n", &line, 1, -1, 0},       // a line feed alone is no comment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TokenExtent x = FindComment(c.text, *c.rule, quotes, c.pos);
    EXPECT_EQ(x.start, c.start);
    if (x.found()) {
      EXPECT_EQ(x.length, c.length);
    }
  }
  const CQuoteInfo quote{u"\"", u"\"", 0};
  EXPECT_EQ(FindQuote(u"  \"a\\\"b\" c", quote, 0).start, 2);
  EXPECT_EQ(FindQuote(u"  \"a\\\"b\" c", quote, 0).length, 6);
  EXPECT_FALSE(FindQuote(u"\"a\nb\"", quote, 0).found());  // closed on its own line only
  EXPECT_FALSE(FindQuote(u"x\"a\"", quote, 0).found());    // the first non-separator must start it
}

TEST(TokenExtent, ALongLineOfUnclosedStartsStaysLinear) {
  // Every "a" starts a quote that the line never closes, every "/*" a comment the text never
  // closes: each search would run to the line's or the text's end.
  CColorString store;
  std::u16string text(1'000'000, u'a');
  for (int i = 0; i < 300'000; ++i) text += u"/* ";
  text += u"\nint";
  store.Assign(text);
  HighlightDefinition d;
  d.id = 1;
  d.quotes = {{u"a", u"b", 0x0000FF}};
  d.comments = {{u"/*", u"*/", 0x00FF00}};
  d.keywords = {{u"int", 0xFF0000}};
  LoadDefinitionIntoStore(store, d);
  store.colorFromLine = 0;
  store.colorToLine = 1;
  store.colorScrollKind = 5;
  CColorPass(store).ColorWindow(1);  // a hang here shows as the test's timeout
  EXPECT_EQ(store.foreColors.Get(0), 0u);
  EXPECT_EQ(store.foreColors.Get(1'000'000), 0u);
  store.colorToLine = 1;
  store.colorFromLine = 1;
  CColorPass(store).ColorWindow(2);
  EXPECT_EQ(store.foreColors.Get(text.size() - 1), 0xFF0000u);
}

}  // namespace

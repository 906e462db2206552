/*
 * Checks how ParseListText turns list text into key/value pairs (the first two fields of each
 * line, quotes of either kind grouping a field, comment and blank lines skipped) and when
 * HasListContent sees content.
 */
#include "replace/ListFileParser.h"

#include <gtest/gtest.h>

namespace {

TEST(ListFileParser, ReadsFieldsQuotesAndComments) {
  struct Case {
    int line;
    std::u16string text;
    ListPairs expected;
  };
  // A closing quote ends its field at once, so 'a b'c gives two fields; a quote inside a word
  // stays literal; a doubled quote becomes one only inside quotes of its own kind.
  const Case cases[] = {
      {__LINE__, u"cat chat\n# x y\n\ndog 'big dog'\n", {{u"cat", u"chat"}, {u"dog", u"big dog"}}},
      {__LINE__, u"alone\r\n", {{u"alone", u""}}},
      {__LINE__, u"k v1\rk v2", {{u"k", u"v1"}, {u"k", u"v2"}}},
      {__LINE__, u"  \t a\t\t b  extra words\t", {{u"a", u"b"}}},
      {__LINE__, u"\"it''s\" 'it''s'", {{u"it''s", u"it's"}}},
      {__LINE__, u"\"say \"\"hi\"\"\" x", {{u"say \"hi\"", u"x"}}},
      {__LINE__, u"'' empty-key", {{u"", u"empty-key"}}},
      {__LINE__, u"a 'unterminated value", {{u"a", u"unterminated value"}}},
      {__LINE__, u"don't stop", {{u"don't", u"stop"}}},
      {__LINE__, u"'a b'c", {{u"a b", u"c"}}},
      {__LINE__, u" # not a comment", {{u"#", u"not"}}},
      {__LINE__, u"   \t\n\t\r\n", {}},
      {__LINE__, u"(\\d+) \"<\\1> \"", {{u"(\\d+)", u"<\\1> "}}},
      {__LINE__, u"\u65e5\u672c\u3000\u8a9e x", {{u"\u65e5\u672c\u3000\u8a9e", u"x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseListText(c.text), c.expected);
  }
}

// Only CR and LF count as empty: a space or a lone # is content.
TEST(ListFileParser, ContentIsAnythingBesidesLineEnds) {
  EXPECT_FALSE(HasListContent(u""));
  EXPECT_FALSE(HasListContent(u"\r\n\n\r"));
  EXPECT_TRUE(HasListContent(u"\n \n"));
  EXPECT_TRUE(HasListContent(u"#"));
}

}  // namespace

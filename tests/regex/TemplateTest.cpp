// Replacement templates: their syntax, their expansion, counters and their formats.

#include <gtest/gtest.h>

#include "regex/CounterFormat.h"
#include "regex/RegDump.h"
#include "regex/RegEngine.h"
#include "TestUtil.h"

using namespace qmregex;

namespace {

struct Rule {
  int line;
  std::u16string pattern;
  std::u16string tmpl;
  std::u16string text;
  std::u16string expected;
};

const Rule kRules[] = {
    // & and { are special only where a piece begins.
    {__LINE__, u"a", u"x&x", u"cat", u"cx&xt"},
    {__LINE__, u"a", u"&x", u"cat", u"caxt"},
    {__LINE__, u"a", u"x\\0x", u"cat", u"cxaxt"},
    {__LINE__, u"a", u"x{&}x", u"cat", u"cx{&t"},  // the '}' closes nothing: the end
    {__LINE__, u"(\\d+)", u"<\\1>", u"a12b3", u"a<12>b<3>"},
    {__LINE__, u"x*", u"-", u"ab", u"-a-b"},
    {__LINE__, u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", u"\\12\\1\\10", u"abcdefghijkl", u"laj"},
    {__LINE__, u"(a)(b)", u"\\2{\\1}0", u"ab", u"ba0"},
    {__LINE__, u"(a)", u"\\01", u"a", u"a"},  // two digits: group 1 written as 01
    {__LINE__, u"(a)", u"\\5|", u"a", u"|"},  // a group that did not take part
    // Escapes in literal text.
    {__LINE__, u"a", u"\\n\\r\\t\\&\\{\\}\\\\", u"a", u"\n\r\t&{}\\"},
    {__LINE__, u"a", u"\\C\\T5\\u\\l!", u"a", u"CT5ul!"},  // without their brace: letters
    {__LINE__, u"a", u"x\\", u"a", u"x\\"},                // a lone backslash at the end
    {__LINE__, u"a", u"\\", u"a", u"\\"},
    // Case changes touch ASCII letters only.
    {__LINE__, u"[a-z]+", u"\\u{&}", u"Abc de", u"ABC DE"},
    {__LINE__, u".+", u"\\l{&}", u"AB\u00c9C", u"ab\u00c9c"},
    {__LINE__, u"(\\a+) (\\a+)", u"\\u{\\2}-\\l{\\1}", u"Foo Bar", u"BAR-foo"},
    // Line joining: \b takes back the line end before the match, \d skips the one after.
    {__LINE__, u"a", u"\\b", u"x\r\na", u"x"},
    {__LINE__, u"a", u"\\b&", u"x\r\na", u"xa"},
    {__LINE__, u"a", u"\\b&", u"x\na", u"xa"},
    {__LINE__, u"a", u"\\b&", u"xya", u"xa"},  // any single unit before
    {__LINE__, u"a", u"\\b&", u"a", u"a"},     // nothing before: nothing taken back
    {__LINE__, u"a", u"\\d", u"a\r\nx", u"x"},
    {__LINE__, u"a", u"&\\d", u"a\nx", u"ax"},
    {__LINE__, u"a", u"&\\d", u"a", u"a"},     // nothing after: nothing skipped
    {__LINE__, u"^", u"\\b", u"p\r\nq\r\nr", u"pqr"},
    // A '}' at top level ends the template; a plain braced part does not.
    {__LINE__, u"a", u"x}y", u"a", u"x"},
    {__LINE__, u"a", u"{x}y", u"a", u"xy"},
    {__LINE__, u"a", u"{x}{&}{-}{}y", u"a", u"xa-y"},
    {__LINE__, u"a", u"{x}-{}y", u"a", u"x-{"},
    {__LINE__, u"a", u"{x{&}}-", u"a", u"x{&"},  // inside text '{' is ordinary
    {__LINE__, u"a", u"\\u{x}y", u"a", u"Xy"},
    {__LINE__, u"a", u"\\u{x", u"a", u"X"},  // an unclosed operand runs to the end
    // Counters.
    {__LINE__, u"a", u"\\C{1,%03d,2}", u"aaa", u"001003005"},
    {__LINE__, u"a", u"\\C{5}", u"aaa", u"567"},
    {__LINE__, u"a", u"\\C{}", u"aaa", u"012"},
    {__LINE__, u"a", u"\\C{1,'[%d]'}", u"aa", u"[1][2]"},
    {__LINE__, u"a", u"\\C{ 0x10 , \"%d}\" , -3 }", u"aa", u"16}13}"},
    {__LINE__, u"a", u"\\C{1,\\,%d}", u"aa", u",1,2"},
    {__LINE__, u"a", u"\\C{1,%d,1,junk}|", u"aa", u"1|2|"},
    {__LINE__, u"a", u"\\C{1}\\C{10,,10}.", u"aa", u"110.220."},
    {__LINE__, u"a", u"\\C{2147483647}", u"aa", u"2147483647-2147483648"},  // wraps around
    {__LINE__, u"a", u"\\C{7", u"aa", u"78"},  // no closing brace: the template ends there
    {__LINE__, u"a", u"\\C{1,%s}", u"aa", u"%s%s"},
};

TEST(TemplateTest, ReplaceAllWithTemplates) {
  for (const auto& r : kRules) {
    SCOPED_TRACE(testing::Message() << "line " << r.line << ": " << N(r.tmpl));
    CRegEngine engine;
    const auto result = engine.ReplaceAllText(r.text, r.pattern, r.tmpl);
    EXPECT_EQ(result.status, static_cast<std::int64_t>(r.expected.size()));
    EXPECT_EQ(N(result.text), N(r.expected));
  }
}

TEST(TemplateTest, ComputedPiecesHaveNoFixedLimit) {
  std::u16string tmpl;
  std::u16string expected;
  for (int i = 0; i < 60; ++i) {
    tmpl += u"\\u{&}";
    expected += u"A";
  }
  CRegEngine engine;
  EXPECT_EQ(engine.ReplaceAllText(u"a", u"a", tmpl).text, expected);
}

TEST(TemplateTest, CompiledForm) {
  CRegEngine engine;
  ASSERT_TRUE(engine.CompileTemplate(u"x\\T2{\\1}\\C{3,%d,2}\\b"));
  EXPECT_EQ(DumpTemplate(engine.TemplateProgram()),
            "   1: SEQUENCE -> 39\n"
            "   4: TEXT \"x\" -> 9\n"
            "   9: LOOKUP 2 -> 21\n"
            "  12: SEQUENCE -> 18\n"
            "  15: GROUP 1 -> 18\n"
            "  18: END\n"
            "  21: COUNTER #0 start 3 format \"%d\" step 2 -> 36\n"
            "  36: MODIFY 5 -> 39\n"
            "  39: END\n");
  // A plain braced part is left last in its chain so the template goes on after it.
  ASSERT_TRUE(engine.CompileTemplate(u"{a}b"));
  EXPECT_EQ(DumpTemplate(engine.TemplateProgram()),
            "   1: SEQUENCE -> 20\n"
            "   4: SEQUENCE -> 15\n"
            "   7: TEXT \"a\" -> 12\n"
            "  12: END\n"
            "  15: TEXT \"b\" -> 20\n"
            "  20: END\n");
}

TEST(TemplateTest, FailedTemplateLeavesTheTextAlone) {
  CRegEngine engine;
  std::u16string huge(40000, u'x');
  EXPECT_FALSE(engine.CompileTemplate(huge));
  EXPECT_EQ(N(engine.ErrorText()), "regexp too big");
  EXPECT_EQ(engine.ExpandTemplate(), u"");
  const auto result = engine.ReplaceAllText(u"abc", u"b", huge);
  EXPECT_EQ(result.status, CRegEngine::kReplaceAborted);
  EXPECT_TRUE(result.text.empty());
  EXPECT_FALSE(engine.CompileTemplate(nullptr));
  EXPECT_EQ(N(engine.ErrorText()), "NULL argument to regcomp");
  EXPECT_EQ(engine.Expand(0), u"");
}

TEST(TemplateTest, ExpandTakesOnlyNodeIndices) {
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"b"));
  ASSERT_TRUE(engine.Exec(u"abc"));
  ASSERT_TRUE(engine.CompileTemplate(u"{x}{&}\\u{y}"));
  EXPECT_EQ(N(engine.Expand(1)), "xbY");
  EXPECT_EQ(N(engine.Expand(15)), "bY");  // from the second braced part on
  EXPECT_EQ(N(engine.Expand(18)), "b");   // the group node inside it
  for (int node : {-5, 2, 5, 8, 1000}) EXPECT_EQ(engine.Expand(node), u"") << node;
}

TEST(CounterFormatTest, OneIntegerConversion) {
  struct Row {
    int line;
    const char16_t* format;
    std::int32_t value;
    const char* expected;
  };
  const Row rows[] = {
      {__LINE__, u"", 42, "42"},
      {__LINE__, u"%d", -42, "-42"},
      {__LINE__, u"%i", 7, "7"},
      {__LINE__, u"%5d|", 42, "   42|"},
      {__LINE__, u"%-5d|", 42, "42   |"},
      {__LINE__, u"%05d", -42, "-0042"},
      {__LINE__, u"%+d", 42, "+42"},
      {__LINE__, u"% d", 42, " 42"},
      {__LINE__, u"%.3d", 7, "007"},
      {__LINE__, u"%8.3d", -7, "    -007"},
      {__LINE__, u"%08.3d", 7, "     007"},  // a precision turns zero padding off
      {__LINE__, u"%.0d", 0, ""},
      {__LINE__, u"%x", 255, "ff"},
      {__LINE__, u"%#X", 255, "0XFF"},
      {__LINE__, u"%#x", 0, "0"},
      {__LINE__, u"%o", 8, "10"},
      {__LINE__, u"%#o", 8, "010"},
      {__LINE__, u"%u", -1, "4294967295"},
      {__LINE__, u"%x", -1, "ffffffff"},
      {__LINE__, u"%d", -2147483647 - 1, "-2147483648"},
      {__LINE__, u"%hd", 65537, "1"},
      {__LINE__, u"%hhd", 255, "-1"},
      {__LINE__, u"%ld %%", 5, "5 %"},
      {__LINE__, u"No.%03d:", 9, "No.009:"},
      {__LINE__, u"100%%", 9, "100%"},  // no conversion: the literal text
      {__LINE__, u"abc", 9, "abc"},
      // Anything but one integer conversion is literal text, exactly as written.
      {__LINE__, u"%s", 9, "%s"},
      {__LINE__, u"%n%d", 9, "%n%d"},
      {__LINE__, u"%d %d", 9, "%d %d"},
      {__LINE__, u"%*d", 9, "%*d"},
      {__LINE__, u"%f", 9, "%f"},
      {__LINE__, u"%", 9, "%"},
      {__LINE__, u"%5", 9, "%5"},
      {__LINE__, u"%%%d%%", 9, "%9%"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "line " << r.line);
    EXPECT_EQ(N(FormatCounter(r.format, r.value)), r.expected);
  }
}

TEST(CounterFormatTest, ResultIsCutAtTheCounterSize) {
  EXPECT_EQ(FormatCounter(u"%999999999999d", 1).size(), kCounterTextMax);
  const std::u16string wide = FormatCounter(u"%200d", 5);
  EXPECT_EQ(wide.size(), kCounterTextMax);
  EXPECT_EQ(wide.back(), u' ');  // cut at the end: the padding is what stays
  EXPECT_EQ(FormatCounter(u"%.500d", 5), std::u16string(kCounterTextMax, u'0'));
  EXPECT_EQ(FormatCounter(u"%-300d", 5).front(), u'5');
  const std::u16string text(300, u'x');
  EXPECT_EQ(FormatCounter(text + u"%d", 1), std::u16string(kCounterTextMax, u'x'));
  // The limit holds inside a template too.
  CRegEngine engine;
  const auto result = engine.ReplaceAllText(u"a", u"a", u"\\C{1,%1000d}|");
  EXPECT_EQ(result.text.size(), kCounterTextMax + 1);
}

}  // namespace

// The matcher: forward and backward searches, line and word tests, classes, repetitions,
// groups and back-references.

#include <gtest/gtest.h>

#include "regex/CharClass.h"
#include "regex/RegEngine.h"
#include "TestUtil.h"

using namespace qmregex;

namespace {

// "a-b" means the match (or group) spans offsets a to b; "-" means no match / not taking part.
std::string Span(const CRegEngine& e, const std::u16string& s, int group) {
  const char16_t* start = e.GroupStart(group);
  const char16_t* end = e.GroupEnd(group);
  if (start == nullptr || end == nullptr) return "-";
  return std::to_string(start - s.c_str()) + "-" + std::to_string(end - s.c_str());
}

struct MatchCase {
  int line;
  std::u16string pattern;
  std::u16string subject;
  const char* whole;   // span of the match, "-" for none
  const char* group1;  // span of group 1, or nullptr when not checked
};

const MatchCase kForward[] = {
    // Lines: only LF, CR LF or a lone CR end a line; between CR and LF is neither.
    {__LINE__, u"^b", u"a\nb", "2-3", nullptr},
    {__LINE__, u"^b", u"a\r\nb", "3-4", nullptr},
    {__LINE__, u"^b", u"a\rb", "2-3", nullptr},
    {__LINE__, u"^\n", u"a\r\n", "-", nullptr},
    {__LINE__, u"a$", u"a\r\n", "0-1", nullptr},
    {__LINE__, u"a$", u"a\n", "0-1", nullptr},
    {__LINE__, u"a$", u"xa", "1-2", nullptr},
    {__LINE__, u"a$", u"a\rb", "-", nullptr},
    {__LINE__, u"\r$", u"\r\n", "-", nullptr},
    {__LINE__, u"$", u"", "0-0", nullptr},
    // A single ANY crosses line ends, a repeated one does not.
    {__LINE__, u"a.b", u"a\nb", "0-3", nullptr},
    {__LINE__, u"a.*b", u"a\nb", "-", nullptr},
    {__LINE__, u".*", u"ab\r\ncd", "0-2", nullptr},
    {__LINE__, u"\\n", u"\r\n", "0-2", nullptr},
    {__LINE__, u"\\n+", u"\r\n\r\n", "0-4", nullptr},
    {__LINE__, u"\\n", u"\r", "0-1", nullptr},
    {__LINE__, u"\\N\\r", u"\r\n\r", "1-3", nullptr},
    {__LINE__, u"\\~n+", u"ab\r", "0-2", nullptr},
    {__LINE__, u"\\~N+", u"a\rb\n", "0-3", nullptr},
    {__LINE__, u"\\~r+", u"a\nb\r", "0-3", nullptr},
    {__LINE__, u"\\~s+", u"ab\r\ncd", "0-2", nullptr},
    {__LINE__, u"\\~s", u"\r\n ", "-", nullptr},
    // Empty matches.
    {__LINE__, u"x*", u"abc", "0-0", nullptr},
    {__LINE__, u"x*", u"", "0-0", nullptr},
    // Alternation and groups.
    {__LINE__, u"(a|ab)c", u"abc", "0-3", "0-2"},
    {__LINE__, u"(a)*", u"aaa", "0-3", "2-3"},
    {__LINE__, u"(a|b)*c", u"abac", "0-4", "2-3"},
    {__LINE__, u"x(y)?z", u"xz", "0-2", "-"},
    {__LINE__, u"(ab)+", u"xababy", "1-5", "3-5"},
    // Back-references.
    {__LINE__, u"(a)\\1", u"aa", "0-2", "0-1"},
    {__LINE__, u"(a)\\1", u"ab", "-", nullptr},
    {__LINE__, u"\\1(a)", u"a", "0-1", "0-1"},        // before its group: empty
    {__LINE__, u"(\\w+) \\1", u"hey hey", "0-7", "0-3"},
    {__LINE__, u"(a|b)\\1*c", u"aaac", "0-4", "0-1"},  // a repeated back-reference repeats the text
    {__LINE__, u"(ab)\\1+", u"abababx", "0-6", "0-2"},
    {__LINE__, u"(ab)\\1{-1,2}", u"ababab", "0-4", "0-2"},
    {__LINE__, u"(x*)\\1*y", u"y", "0-1", "0-0"},      // empty text repeats without looping
    // An abandoned alternative leaves no group position for a later back-reference.
    {__LINE__, u"(x(a)y|xa)\\2", u"xaa", "0-2", "0-2"},
    // Counted repetitions.
    {__LINE__, u"a{2,3}", u"aaaa", "0-3", nullptr},
    {__LINE__, u"a{-2,3}", u"aaaa", "0-2", nullptr},
    {__LINE__, u"a{0,2}b", u"aac", "-", nullptr},
    {__LINE__, u"a{3,2}", u"aaaa", "-", nullptr},
    {__LINE__, u"a{2,}", u"aaaaa", "0-5", nullptr},
    {__LINE__, u"a{-2,}b", u"aaab", "0-4", nullptr},
    {__LINE__, u"a{2}", u"a", "-", nullptr},
    {__LINE__, u"a{}b", u"ab", "1-2", nullptr},  // {} is 0 to 0
    {__LINE__, u"a{--2}", u"aa", "-", nullptr},   // a negative maximum never matches
    {__LINE__, u"a{", u"xa{", "1-3", nullptr},
    {__LINE__, u"[a-c]{2}x", u"abcx", "1-4", nullptr},
    {__LINE__, u"\\d{-1,}\\d", u"1234", "0-2", nullptr},
    // Greedy repetition backs off to let the rest match.
    {__LINE__, u"a*ab", u"aaab", "0-4", nullptr},
    {__LINE__, u"[^x]*x", u"abx", "0-3", nullptr},
    // Word boundaries: < looks before the position, > only after it.
    {__LINE__, u"<ab", u"x ab", "2-4", nullptr},
    {__LINE__, u"<ab", u"xab", "-", nullptr},
    {__LINE__, u"ab>", u"ab", "0-2", nullptr},
    {__LINE__, u"ab>", u"ab cd", "0-2", nullptr},
    {__LINE__, u"ab>", u"xab c", "1-3", nullptr},
    {__LINE__, u"ab>", u"abc", "-", nullptr},
    {__LINE__, u"<\u65e5\u672c", u"\u3042\u65e5\u672c", "-", nullptr},
    {__LINE__, u"\\<a\\>", u"<a>", "0-3", nullptr},
    // Classes.
    {__LINE__, u"\\K", u"\u30a0\u30a2", "1-2", nullptr},
    {__LINE__, u"\\~K", u"\u30a2\u30a0", "1-2", nullptr},
    {__LINE__, u"\\H+", u"\u30a2\u3042\u3093\u30a2", "1-3", nullptr},
    {__LINE__, u"\\j+", u"a\u3042\u30a2b", "1-3", nullptr},
    {__LINE__, u"\\c+", u"a\u65e5\u672cb", "1-3", nullptr},
    {__LINE__, u"\\s+", u"a \t\u3000b", "1-4", nullptr},
    {__LINE__, u"\\w+", u"-_a1Z-", "1-5", nullptr},
    {__LINE__, u"\\h\\h", u"1a_", "1-3", nullptr},
    {__LINE__, u"\\a+", u"1aZ_", "1-3", nullptr},
    {__LINE__, u"\\l\\u", u"AaB", "1-3", nullptr},
    {__LINE__, u"\\o+", u"98017", "2-5", nullptr},
    {__LINE__, u"\\x+", u"xyzBEEF", "3-7", nullptr},
    {__LINE__, u"\\d+", u"ab123", "2-5", nullptr},
    {__LINE__, u"\\p+", u"ab!?.c", "2-5", nullptr},
    {__LINE__, u"\\~d+", u"12ab3", "2-4", nullptr},
    // Bracket lists.
    {__LINE__, u"[\\n]+", u"a\r\nb", "1-3", nullptr},
    {__LINE__, u"[\\t]", u"\tt", "1-2", nullptr},
    {__LINE__, u"[^\u3042-\u3093]", u"\u3042\u30a2", "1-2", nullptr},
    {__LINE__, u"[]a]+", u"x]a]", "1-4", nullptr},
    {__LINE__, u"[^a]", u"a", "-", nullptr},
    // Hints must not hide matches.
    {__LINE__, u"abc", u"ababc", "2-5", nullptr},
    {__LINE__, u"a*bcd", u"aabcbcd", "4-7", nullptr},
    {__LINE__, u"a*bcd", u"aabcbc", "-", nullptr},
    {__LINE__, u"x+y.*abab", u"xyabaabab", "0-9", nullptr},
    // The first-unit filter follows optional and repeated starts to what comes after them.
    {__LINE__, u"(a|b*)c", u"xxc", "2-3", "2-2"},
    {__LINE__, u"x?y", u"zzy", "2-3", nullptr},
    {__LINE__, u"\\n?a", u"b\ra", "1-3", nullptr},
    {__LINE__, u"a{0,2}b", u"ccb", "2-3", nullptr},
    {__LINE__, u"a{-0,2}b", u"ccb", "2-3", nullptr},
    {__LINE__, u"<\\~sz", u"+ z", "-", nullptr},
    {__LINE__, u"^$a|[^a-y]", u"aaz", "2-3", nullptr},
    {__LINE__, u"(\\1x)y", u"axy", "1-3", "1-2"},
    {__LINE__, u"\\~N", u"\n\r", "1-2", nullptr},
    // A pattern led by ^ is tried at line starts only.
    {__LINE__, u"^\\d", u"x1\r2\n3", "3-4", nullptr},
    {__LINE__, u"^a", u"\r\na", "2-3", nullptr},
    {__LINE__, u"^$", u"a\r\n", "3-3", nullptr},
    {__LINE__, u"^$", u"a\n\nb", "2-2", nullptr},
    {__LINE__, u"^\\d", u"x\n\ny\n7", "5-6", nullptr},
    {__LINE__, u"^b", u"ab", "-", nullptr},
    // After a failed start on a leading run, the search goes on past the run.
    {__LINE__, u"\\d+x", u"123 45x", "4-7", nullptr},
    {__LINE__, u"x*y", u"xxzxy", "3-5", nullptr},
    {__LINE__, u"a*b", u"aac ab", "4-6", nullptr},
    {__LINE__, u"[a-z]+://\\w+", u"ab cd://ef", "3-10", nullptr},
    {__LINE__, u"a{-1,}b", u"aa ab", "3-5", nullptr},
    {__LINE__, u"a{1,2}b", u"aaab", "1-4", nullptr},  // bounded: starts inside the run count
    // ... and past the passes of a loop led by the run, where they join up.
    {__LINE__, u"(\\d+,)+x", u"1,2,3 4,x", "6-9", "6-8"},
    {__LINE__, u"(\\d+,)+x", u"12,3,x", "0-6", "3-5"},
    // A run followed by a literal it cannot take is found from the literal backwards.
    {__LINE__, u"\\d+\u5e74", u"12 3\u5e74", "3-5", nullptr},
    {__LINE__, u"[a-z]*:", u"AB:", "2-3", nullptr},
    {__LINE__, u"x{2,}y", u"xy xxy", "3-6", nullptr},
    {__LINE__, u"\\a+://\\a", u"a:// b://c", "5-10", nullptr},
    {__LINE__, u"\\~s+;", u"ab ;c;", "3-6", nullptr},  // the run takes ';' too
    {__LINE__, u"[^;]+;", u";;ab;", "2-5", nullptr},
    // ... also inside leading groups, unless a back-reference could see the group's start.
    {__LINE__, u"((\\d+))\u5e74(\\d+)", u"1 23\u5e744", "2-6", "2-4"},
    {__LINE__, u"(\\d+)x", u"123 45x", "4-7", "4-6"},
    {__LINE__, u"(a*)b\\1c", u"aaba", "-", nullptr},
    {__LINE__, u"(a*)b\\1c", u"aabac", "1-5", "1-2"},
    {__LINE__, u"(a+)b\\1", u"aaaba", "2-5", "2-3"},
    // A rarer unit of a leading literal is scanned for, then the start is checked.
    {__LINE__, u"\u306e\u79d8\u5bc6", u"\u306e\u306e\u306e\u79d8\u5bc6", "2-5", nullptr},
    {__LINE__, u"\u306e\u79d8", u"\u79d8\u306e\u79d8", "1-3", nullptr},
    {__LINE__, u"\u306e\u79d8", u"\u3042\u79d8\u306e\u79d8", "2-4", nullptr},
    {__LINE__, u"\u306e\u79d8", u"\u306e\u3042\u79d8", "-", nullptr},
    // Group positions are restored when a later choice is taken.
    {__LINE__, u"(a)x|(a)y", u"ay", "0-2", "-"},
    {__LINE__, u"(a)(x)?y|(a)z", u"az", "0-2", "-"},
    // A pass through a repeated group that takes nothing ends the loop; it counts as the
    // group's last passage.
    {__LINE__, u"(a|\\1)+b", u"aab", "0-3", "2-2"},
    {__LINE__, u"(x)?(a|\\1)*", u"ab", "0-1", "-"},
    // Former bugs: a loop whose body starts with a run recorded the run of a later pass as
    // the leading run, and the search skipped starts that match.
    {__LINE__, u"(a*bb)+d", u"bbbd", "1-4", "1-3"},
    {__LINE__, u"(a*bb)+$", u"bbb", "1-3", "1-3"},
    {__LINE__, u"(a{0,}bb)+d", u"bbbd", "1-4", "1-3"},
    {__LINE__, u"(a*bb)+(d)", u"bbbd", "1-4", "1-3"},
    {__LINE__, u"((a*b)b)+d", u"abbbd", "2-5", "2-4"},
    // Former bugs: a pass that took nothing through a back-reference looped until the
    // matcher's budget ran out.
    {__LINE__, u"(b)?(a|\\1)*c", u"aac", "0-3", "-"},
    {__LINE__, u"(\\2x?)*()", u"abc", "0-0", "0-0"},
    {__LINE__, u"(\\1)+a", u"ba", "1-2", "1-1"},
    // Alternatives that all begin with a literal: only the places where one of the literals
    // begins are tried, and the attempt there decides as before. The first alternative that
    // matches at the leftmost place wins, not the longest.
    {__LINE__, u"ab|abc", u"xabc", "1-3", nullptr},
    {__LINE__, u"abc|ab", u"xabc", "1-4", nullptr},
    {__LINE__, u"abc|ab", u"xabd", "1-3", nullptr},
    {__LINE__, u"(ab|abc)d", u"abcd", "0-4", "0-3"},
    {__LINE__, u"bc|ab", u"abc", "0-2", nullptr},
    // An empty alternative matches at once, at the first place tried.
    {__LINE__, u"ab|", u"xab", "0-0", nullptr},
    {__LINE__, u"(ab|)c", u"xabc", "1-4", "1-3"},
    // At the very start and the very end, and cut by the end.
    {__LINE__, u"xy|yz", u"yzaa", "0-2", nullptr},
    {__LINE__, u"xy|yz", u"aaaaaaaaaaaaaaaaaayz", "18-20", nullptr},
    {__LINE__, u"xy|yz", u"aaaaaaaaaaaaaaaaaay", "-", nullptr},
    // The text ends at its first NUL.
    {__LINE__, u"xy|yz", std::u16string(u"ab\0xy", 5), "-", nullptr},
    // Surrogate pairs are compared unit by unit.
    {__LINE__, u"\U0001F600|\U0001F601", u"a\xD83D\U0001F601", "2-4", nullptr},
    {__LINE__, u"\U0001F600|x", u"\xDE00\xD83D", "-", nullptr},
    // The zero-width tests before the literals are still made.
    {__LINE__, u"<(ab|cd)", u"xab cd", "4-6", "4-6"},
    {__LINE__, u"^(cd|ab)", u"xab\ncd", "4-6", "4-6"},
    {__LINE__, u"(ab|cd)$", u"abcd\nab", "2-4", "2-4"},
    // Candidates that fail the attempt: the search goes on after them.
    {__LINE__, u"(struct|union) +\\a+", u"structure union  u", "10-18", "10-15"},
    {__LINE__, u"(ab|cd)\\1", u"abcdcdab", "2-6", "2-4"},
    // More keys than the vector pass takes.
    {__LINE__, u"aa|bb|cc|dd|ee|ff|gg|hh|ii|jj|kk|l", u"xyzkxjjl", "5-7", nullptr},
    {__LINE__, u"aa|bb|cc|dd|ee|ff|gg|hh|ii|jj|kk|l", u"xyzkxjxl", "7-8", nullptr},
};

TEST(MatchTest, Forward) {
  for (const auto& c : kForward) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << N(c.pattern));
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern)) << engine.CompileErrorCode();
    engine.SetMatchBase(c.subject.c_str());
    const bool found = engine.Exec(c.subject.c_str());
    EXPECT_EQ(found ? Span(engine, c.subject, 0) : "-", c.whole);
    if (found && c.group1 != nullptr) {
      EXPECT_EQ(Span(engine, c.subject, 1), c.group1);
    }
  }
}

TEST(MatchTest, MatchBaseBoundsTheLookBehind) {
  const std::u16string text = u"xab";
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"<ab"));
  engine.SetMatchBase(text.c_str());
  EXPECT_FALSE(engine.Exec(text.c_str() + 1));  // 'x' before is a word character
  engine.SetMatchBase(text.c_str() + 1);
  EXPECT_TRUE(engine.Exec(text.c_str() + 1));   // the subject starts the text
  ASSERT_TRUE(engine.Compile(u"^a"));
  engine.SetMatchBase(text.c_str());
  EXPECT_FALSE(engine.Exec(text.c_str() + 1));
  engine.SetMatchBase(nullptr);  // no base: the subject's start counts as the text's start
  EXPECT_TRUE(engine.Exec(text.c_str() + 1));
}

TEST(MatchTest, Backward) {
  struct Case {
    int line;
    const char16_t* pattern;
    const char16_t* subject;
    std::ptrdiff_t index;
    const char* whole;
  };
  const Case cases[] = {
      {__LINE__, u"ab", u"ab ab ab", 4, "3-5"},
      {__LINE__, u"ab", u"ab ab ab", 3, "3-5"},
      {__LINE__, u"ab", u"ab ab ab", 2, "0-2"},
      {__LINE__, u"x", u"xabc", 0, "0-1"},
      {__LINE__, u"ab", u"xxab", 1, "-"},
      {__LINE__, u"b+", u"abbb", 2, "2-4"},
      {__LINE__, u"ab", u"ab", 999, "0-2"},  // an index past the end counts as the end
      {__LINE__, u"$", u"abc", 999, "3-3"},
      {__LINE__, u"a", u"abc", -1, "-"},
      // Every match begins with one of the literals.
      {__LINE__, u"ab|cd", u"abcdxab", 0, "0-2"},
      {__LINE__, u"ab|cd", u"abcdxab", 1, "0-2"},
      {__LINE__, u"ab|cd", u"abcdxab", 3, "2-4"},
      {__LINE__, u"ab|cd", u"abcdxab", 5, "5-7"},
      {__LINE__, u"ab|cd", u"abcdxab", 999, "5-7"},
      {__LINE__, u"ab|cd", u"xxcx", 3, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::u16string subject = c.subject;
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern));
    engine.SetMatchBase(subject.c_str());
    const bool found = engine.ExecBackward(subject.c_str(), c.index);
    EXPECT_EQ(found ? Span(engine, subject, 0) : "-", c.whole);
  }
}

TEST(MatchTest, ResultsOfTheLastMatch) {
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"(a)(b)?"));
  const std::u16string s = u"xab";
  EXPECT_TRUE(engine.Exec(s.c_str()));
  EXPECT_EQ(N(engine.GroupText(0)), "ab");
  EXPECT_EQ(N(engine.GroupText(2)), "b");
  EXPECT_EQ(engine.GroupStart(3), nullptr);
  EXPECT_EQ(engine.GroupStart(100), nullptr);
  EXPECT_EQ(engine.GroupText(-1), u"");
  const std::u16string t = u"a";
  EXPECT_TRUE(engine.Exec(t.c_str()));
  EXPECT_EQ(engine.GroupStart(2), nullptr);  // did not take part this time
}

TEST(MatchTest, NullSubjectAndMissingProgram) {
  CRegEngine engine;
  EXPECT_FALSE(engine.Exec(nullptr));
  EXPECT_EQ(N(engine.ErrorText()), "NULL argument to regexec");
  EXPECT_FALSE(engine.ExecBackward(nullptr, 0));
  EXPECT_EQ(engine.ErrorCode(), kRegNullSubject);
  EXPECT_TRUE(engine.Exec(u"abc"));  // a new engine holds the empty pattern
  EXPECT_FALSE(engine.Compile(u"(a"));
  EXPECT_FALSE(engine.Exec(u"abc"));
  EXPECT_EQ(engine.ErrorCode(), kRegCorrupted);
}

TEST(CharClassTest, WideTestsComeFromTheUtf8Table) {
  EXPECT_TRUE(HasWideClass(u'7', kWideDigit));
  EXPECT_TRUE(HasWideClass(u'f', kWideXdigit));
  EXPECT_FALSE(HasWideClass(u'g', kWideXdigit));
  EXPECT_TRUE(HasWideClass(u'!', kWidePunct));
  EXPECT_FALSE(HasWideClass(u'a', kWidePunct));
  EXPECT_TRUE(IsWordChar(u'_'));
  EXPECT_TRUE(IsWordChar(u'\u00e9'));   // accented letters are alphanumeric
  EXPECT_TRUE(IsWordChar(u'\u3042'));   // so is hiragana
  EXPECT_FALSE(IsWordChar(u'\u3001'));  // the ideographic comma is not
  EXPECT_TRUE(HasWideClass(u'\u3001', kWidePunct));
  EXPECT_FALSE(IsWordChar(0xD800));     // a lone surrogate is in no class
  EXPECT_FALSE(IsWordChar(u' '));
}

}  // namespace

// The pattern compiler: golden listings of compiled programs, program sizes, search hints,
// every compile error, and the pre-check.

#include <gtest/gtest.h>

#include "core/MessageSink.h"
#include "regex/CheckPattern.h"
#include "regex/RegDump.h"
#include "regex/RegEngine.h"
#include "TestUtil.h"

using namespace qmregex;

namespace {

struct GoldenCase {
  int line;
  const char* pattern;
  const char* listing;
};

// One row per construct; the listing is DumpPattern's output.
const GoldenCase kGolden[] = {
    {__LINE__, "abc",
     "   1: BRANCH -> 11\n"
     "   4: EXACTLY \"abc\" -> 11\n"
     "  11: END\n"},
    {__LINE__, "a*b",
     "   1: BRANCH -> 17\n"
     "   4: STAR -> 12\n"
     "   7: EXACTLY \"a\"\n"
     "  12: EXACTLY \"b\" -> 17\n"
     "  17: END\n"},
    {__LINE__, "abc*",  // the run gives back its last unit to the operator
     "   1: BRANCH -> 18\n"
     "   4: EXACTLY \"ab\" -> 10\n"
     "  10: STAR -> 18\n"
     "  13: EXACTLY \"c\"\n"
     "  18: END\n"},
    {__LINE__, "ab\\.c",
     "   1: BRANCH -> 12\n"
     "   4: EXACTLY \"ab.c\" -> 12\n"
     "  12: END\n"},
    {__LINE__, "a\\tb",
     "   1: BRANCH -> 11\n"
     "   4: EXACTLY \"a\\tb\" -> 11\n"
     "  11: END\n"},
    {__LINE__, "[\\t\\n]",  // \t is the letter t inside brackets; \n adds CR and LF
     "   1: BRANCH -> 11\n"
     "   4: ANYOF \"t\\r\\n\" -> 11\n"
     "  11: END\n"},
    {__LINE__, "[a-c]",
     "   1: BRANCH -> 11\n"
     "   4: ANYOF \"abc\" -> 11\n"
     "  11: END\n"},
    {__LINE__, "[^-a]",
     "   1: BRANCH -> 10\n"
     "   4: ANYBUT \"-a\" -> 10\n"
     "  10: END\n"},
    {__LINE__, "[a-]",
     "   1: BRANCH -> 10\n"
     "   4: ANYOF \"a-\" -> 10\n"
     "  10: END\n"},
    {__LINE__, "[]a]",
     "   1: BRANCH -> 10\n"
     "   4: ANYOF \"]a\" -> 10\n"
     "  10: END\n"},
    {__LINE__, "a{2,3}",
     "   1: BRANCH -> 18\n"
     "   4: BRACE {2,3} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{-2,3}",
     "   1: BRANCH -> 18\n"
     "   4: LAZYBRACE {2,3} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{,3}",
     "   1: BRANCH -> 18\n"
     "   4: BRACE {0,3} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{010}",  // octal
     "   1: BRANCH -> 18\n"
     "   4: BRACE {8,8} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{0x10}",
     "   1: BRANCH -> 18\n"
     "   4: BRACE {16,16} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{2,}",  // an empty maximum has no upper bound
     "   1: BRANCH -> 18\n"
     "   4: BRACE {2,2147483647} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{--2}",  // a negative minimum counts as 0
     "   1: BRANCH -> 18\n"
     "   4: LAZYBRACE {0,-2} -> 18\n"
     "  13: EXACTLY \"a\"\n"
     "  18: END\n"},
    {__LINE__, "a{",  // no closing brace: two literal units
     "   1: BRANCH -> 14\n"
     "   4: EXACTLY \"a\" -> 9\n"
     "   9: EXACTLY \"{\" -> 14\n"
     "  14: END\n"},
    {__LINE__, "(ab){2}",  // a brace after a group is skipped; "2}" is literal
     "   1: BRANCH -> 25\n"
     "   4: OPEN 1 -> 7\n"
     "   7: BRANCH -> 16\n"
     "  10: EXACTLY \"ab\" -> 16\n"
     "  16: CLOSE 1 -> 19\n"
     "  19: EXACTLY \"2}\" -> 25\n"
     "  25: END\n"},
    {__LINE__, "(a|ab)c",
     "   1: BRANCH -> 32\n"
     "   4: OPEN 1 -> 7\n"
     "   7: BRANCH -> 15\n"
     "  10: EXACTLY \"a\" -> 24\n"
     "  15: BRANCH -> 24\n"
     "  18: EXACTLY \"ab\" -> 24\n"
     "  24: CLOSE 1 -> 27\n"
     "  27: EXACTLY \"c\" -> 32\n"
     "  32: END\n"},
    {__LINE__, "(ab)*",
     "   1: BRANCH -> 31\n"
     "   4: BRANCH -> 25\n"
     "   7: OPEN 1 -> 10\n"
     "  10: BRANCH -> 19\n"
     "  13: EXACTLY \"ab\" -> 19\n"
     "  19: CLOSE 1 -> 22\n"
     "  22: BACK -> 4\n"
     "  25: BRANCH -> 28\n"
     "  28: NOTHING -> 31\n"
     "  31: END\n"},
    {__LINE__, "(a)+",
     "   1: BRANCH -> 30\n"
     "   4: OPEN 1 -> 7\n"
     "   7: BRANCH -> 15\n"
     "  10: EXACTLY \"a\" -> 15\n"
     "  15: CLOSE 1 -> 18\n"
     "  18: BRANCH -> 24\n"  // loop back ...
     "  21: BACK -> 4\n"
     "  24: BRANCH -> 27\n"  // ... or leave
     "  27: NOTHING -> 30\n"
     "  30: END\n"},
    {__LINE__, "x?y",
     "   1: BRANCH -> 23\n"
     "   4: BRANCH -> 12\n"
     "   7: EXACTLY \"x\" -> 15\n"
     "  12: BRANCH -> 15\n"
     "  15: NOTHING -> 18\n"
     "  18: EXACTLY \"y\" -> 23\n"
     "  23: END\n"},
    {__LINE__, "^\\d<\\~K>$",
     "   1: BRANCH -> 22\n"
     "   4: BOL -> 7\n"
     "   7: CLASS 22 -> 10\n"
     "  10: BOW -> 13\n"
     "  13: CLASS 56 -> 16\n"
     "  16: EOW -> 19\n"
     "  19: EOL -> 22\n"
     "  22: END\n"},
    {__LINE__, "(a)\\1\\~q\\0\\<",
     "   1: BRANCH -> 32\n"
     "   4: OPEN 1 -> 7\n"
     "   7: BRANCH -> 15\n"
     "  10: EXACTLY \"a\" -> 15\n"
     "  15: CLOSE 1 -> 18\n"
     "  18: CLASS 61 -> 21\n"
     "  21: EXACTLY \"q\" -> 26\n"  // the escape \0 starts a new run
     "  26: EXACTLY \"0<\" -> 32\n"
     "  32: END\n"},
};

// Each row is compiled in a fresh engine and its listing is compared verbatim; each listing line
// gives a unit offset, the opcode and its next target. For "abc": BRANCH at 1 takes 3 units, so
// EXACTLY starts at 4 and takes 3 header units, 3 letters and a NUL, which puts END at 4+7=11. An
// ASSERT failure here returns from the whole test body, so the remaining rows are not checked.
TEST(CompileTest, GoldenListings) {
  for (const auto& c : kGolden) {
    // The trace names the table row through its recorded __LINE__ and pattern, because the loop
    // itself has one source line for every row.
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.pattern);
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(U(c.pattern))) << engine.CompileErrorCode();
    EXPECT_EQ(DumpPattern(engine.PatternProgram()), c.listing);
  }
}

// The size of 14 follows from the "abc" listing: one magic unit, then BRANCH from 1 to 3, EXACTLY
// from 4 to 10 and END from 11 to 13. RegStart holds the first character a match must begin with,
// and RegMust holds the program offset of a literal run to look for, with 0 meaning none.
TEST(CompileTest, ProgramSizeAndHints) {
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(u"abc"));
  EXPECT_EQ(engine.PatternProgram().size(), 14u);  // magic, BRANCH, EXACTLY abc + NUL, END
  EXPECT_EQ(engine.PatternProgram()[0], kMagic);
  EXPECT_EQ(engine.RegStart(), u'a');
  EXPECT_EQ(engine.RegMust(), 0);  // no repetition: not worth a must-have literal

  // A regstart of 0 means no first-character hint, and an empty must means RegMust is expected to
  // be 0.
  struct Hint {
    int line;
    const char* pattern;
    char16_t regstart;
    const char* must;
  };
  const Hint hints[] = {
      {__LINE__, "a*bcd", 0, "bcd"},
      {__LINE__, "ab*cde", u'a', ""},     // only a repetition in front makes it worth it
      {__LINE__, "a*xy.*ab", 0, "ab"},    // equal length: the later run wins
      {__LINE__, "a*xyz.*ab", 0, "xyz"},
      {__LINE__, "a|b", 0, ""},          // two alternatives: no hints
      {__LINE__, "^ab*", 0, ""},         // a line start gives no anchor hint
      {__LINE__, "(ab)*cd", 0, "cd"},
  };
  // A single engine is reused, so each Compile has to replace the hints left by the previous row;
  // a stale regstart or must would fail the row after it.
  for (const auto& h : hints) {
    SCOPED_TRACE(testing::Message() << "line " << h.line << ": " << h.pattern);
    ASSERT_TRUE(engine.Compile(U(h.pattern)));
    EXPECT_EQ(engine.RegStart(), h.regstart);
    std::u16string must;
    if (engine.RegMust() != 0) {
      // The must-have run is read straight out of the compiled program at offset RegMust, for
      // RegMLen units. For "a*bcd" it is the three units "bcd", and regstart is 0 because the
      // program starts with STAR rather than a literal.
      must.assign(StringAt(engine.PatternProgram().data(), engine.RegMust()),
                  static_cast<std::size_t>(engine.RegMLen()));
    }
    EXPECT_EQ(N(must), h.must);
  }
}

// Every bad pattern must fail with its own code from CompileErrorCode and leave no program behind.
// The engine's separate ErrorCode stays kRegOk for every code except kRegTooBig.
TEST(CompileTest, ErrorsStayInThePass) {
  struct ErrorCase {
    int line;
    std::u16string pattern;
    int code;
  };
  // The string holds 99 copies of "(a)". Appending "(b)" makes a 100th group, which is refused,
  // while the 99 groups alone compile further down.
  std::u16string hundred;
  for (int i = 0; i < 99; ++i) hundred += u"(a)";
  const ErrorCase cases[] = {
      {__LINE__, u"(a", kRegUnterminatedParen},
      {__LINE__, u"a)", kRegUnmatchedParen},
      {__LINE__, u"*a", kRegFollowsNothing},
      {__LINE__, u"a|+", kRegFollowsNothing},
      {__LINE__, u"a**", kRegNested},
      {__LINE__, u"a{2}{3}", kRegNested},
      {__LINE__, u"(a*)*", kRegEmptyOperand},
      {__LINE__, u"^*", kRegEmptyOperand},
      {__LINE__, u"a\\", kRegTrailingBackslash},
      {__LINE__, u"a\\~", kRegTrailingBackslash},
      {__LINE__, u"[c-a]", kRegBadRange},
      {__LINE__, u"[ab", kRegUnmatchedBracket},
      {__LINE__, u"[ab\\", kRegUnmatchedBracket},
      {__LINE__, hundred + u"(b)", kRegTooManyParens},
      {__LINE__, u"[\u0001-\uFFFF]", kRegTooBig},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    CRegEngine engine;
    // The error is cleared first, so the ErrorCode check below sees only what this Compile set.
    engine.ClearError();
    EXPECT_FALSE(engine.Compile(c.pattern));
    EXPECT_EQ(engine.CompileErrorCode(), c.code);
    EXPECT_FALSE(engine.HasProgram());
    // Only "regexp too big" reaches the engine's own error text.
    EXPECT_EQ(engine.ErrorCode(), c.code == kRegTooBig ? kRegTooBig : kRegOk);
    const std::u16string subject = u"abc";
    // Running a failed compile must not match anything, and it reports "corrupted regexp". This
    // shows that no partial program survives the failure.
    EXPECT_FALSE(engine.Exec(subject.c_str()));
    EXPECT_EQ(N(engine.ErrorText()), "corrupted regexp");
  }
  CRegEngine engine;
  // The 99-group pattern is checked in a new engine, so the state left by the error loop cannot
  // affect it.
  EXPECT_TRUE(engine.Compile(hundred));  // 99 groups compile
  EXPECT_EQ(engine.GroupCount(), 99);
  // A null pattern fails and sets the engine's error text itself, unlike the syntax errors above.
  EXPECT_FALSE(engine.Compile(nullptr));
  EXPECT_EQ(N(engine.ErrorText()), "NULL argument to regcomp");
}

// Each code maps to a fixed text. Both 0 and 77 fall outside the known codes and give "Unknown
// error".
TEST(CompileTest, ErrorMessages) {
  EXPECT_EQ(N(std::u16string(RegErrorMessage(kRegTooManyParens))), "too many ()");
  EXPECT_EQ(N(std::u16string(RegErrorMessage(kRegUnexpected))), "internal error: \\0|) unexpected");
  EXPECT_EQ(N(std::u16string(RegErrorMessage(kRegTrailingBackslash))), "trailing \\");
  EXPECT_EQ(N(std::u16string(RegErrorMessage(kRegNullRegexp))), "NULL regexp");
  EXPECT_EQ(N(std::u16string(RegErrorMessage(0))), "Unknown error");
  EXPECT_EQ(N(std::u16string(RegErrorMessage(77))), "Unknown error");
}

// Each unit is a bracket range over nearly every 16-bit value, and 100000 of them must be refused
// as too big rather than expanded. The two runs of plain letters bound the size limit: 40000 units
// fail and 30000 fit. The same engine then compiles successfully, so a failed compile does not
// block later ones.
TEST(CompileTest, HugePatternsFailWithoutWalkingForever) {
  // A pattern of many wide ranges must be refused early by the counting pass.
  std::u16string pattern;
  for (int i = 0; i < 100000; ++i) pattern += u"[\u0001-\uFFFF]";
  CRegEngine engine;
  EXPECT_FALSE(engine.Compile(pattern));
  EXPECT_EQ(engine.CompileErrorCode(), kRegTooBig);
  EXPECT_FALSE(engine.Compile(std::u16string(40000, u'a')));
  EXPECT_EQ(N(engine.ErrorText()), "regexp too big");
  EXPECT_TRUE(engine.Compile(std::u16string(30000, u'a')));
}

// CheckPattern returns whether a pattern is accepted. On refusal it posts exactly one Information
// message with a fixed text to the sink created for that row, and when it accepts it posts
// nothing. Its rules differ from Compile's: "a{2}{3}" and "a?*" pass here, although Compile
// rejects "a{2}{3}" as nested.
TEST(CheckPatternTest, RefusesWithTheMessage) {
  struct Row {
    const char* pattern;
    bool accepted;
  };
  const Row rows[] = {
      {"*a", false},  {"a**", false},   {"a+*", false},  {"[ab", false},
      {"(ab", false}, {"a)b", false},   {"+", false},    {"[*+]", true},
      {"a\\*\\*", true}, {"a?*", true}, {"abc", true},   {"[]]", true},
      {"(a[)])", true},  {"", true},    {"a{2}{3}", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pattern);
    RecordingMessageSink sink;
    // The pattern is widened to UTF-16 first, because CheckPattern takes a char16_t pointer.
    EXPECT_EQ(CheckPattern(U(r.pattern).c_str()), r.accepted);
    if (r.accepted) {
      EXPECT_TRUE(sink.entries.empty());
    } else {
      // ASSERT is used so that a missing message stops the check before entries[0] is read.
      ASSERT_EQ(sink.entries.size(), 1u);
      EXPECT_EQ(N(sink.entries[0].text), "Regexpression have err");
      EXPECT_EQ(sink.entries[0].icon, MessageIcon::Information);
    }
  }
}

}  // namespace

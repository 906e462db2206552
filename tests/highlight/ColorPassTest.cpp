// The colouring pass on a text store, without a window: comments, quotes with escapes, whole
// keyword runs, the look-back into uncoloured text, the coloured range the view relies on,
// and the search-hit colours.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/ColorString.h"
#include "core/MessageSink.h"
#include "highlight/ColorPass.h"
#include "highlight/HighlightDefinitions.h"
#include "highlight/HighlightMode.h"

namespace {

// A C-like mode used by most cases.
constexpr char16_t kCDefinition[] =
    u"--C\n"
    u"%C, /*, */\n"
    u"%C, //, \\n\n"
    u"%Q, \", \"\n"
    u"%Q, ', '\n"
    u"while\n"
    u"#include\n"
    u"int\n"
    u"--\n";

// One letter per colour: the text colour of each character.
char Letter(uint32_t fore) {
  switch (fore) {
    case 0: return '.';
    case kDefaultCommentColor: return 'c';
    case kDefaultKeywordColor: return 'k';
    case kDefaultQuoteColor: return 'q';
    case kPlainHitFore: return 'h';
    case kRegexHitFore: return 'r';
    default: return '?';
  }
}

class ColorPassTest : public ::testing::Test {
protected:
  void Define(std::u16string_view file, int mode = 1) {
    HighlightDefinitions d;
    d.LoadFromText(file);
    ASSERT_TRUE(d.problems().empty());
    LoadDefinitionIntoStore(store_, d.Definition(mode));
  }
  void SetText(std::u16string_view text) {
    store_.Assign(text);
    store_.coloredFrom = store_.coloredTo = -1000;
  }
  // The window [from, to) of lines, as the view hands it over.
  void Color(int32_t argument, int32_t fromLine = 0, int32_t toLine = -1, int32_t kind = 5) {
    store_.colorFromLine = fromLine;
    store_.colorToLine = toLine < 0 ? store_.LineCount() - 1 : toLine;
    store_.colorScrollKind = kind;
    pass_.ColorWindow(argument);
  }
  std::string Fore(int32_t from = 0, int32_t to = -1) const {
    if (to < 0) to = store_.GetLength();
    std::string s;
    for (int32_t i = from; i < to; ++i) s += Letter(store_.foreColors.Get(static_cast<size_t>(i)));
    return s;
  }
  // The colours of lines [fromLine, toLine).
  std::string ForeLines(int32_t fromLine, int32_t toLine) const {
    return Fore(store_.LineStart(fromLine), store_.LineStart(toLine));
  }
  static std::string All(char letter, int32_t from, int32_t to) { return std::string(static_cast<size_t>(to - from), letter); }
  static std::u16string Repeat(std::u16string_view line, int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  }
  std::string Back() const {
    std::string s;
    for (int32_t i = 0; i < store_.GetLength(); ++i) {
      const uint32_t b = store_.backColors.Get(static_cast<size_t>(i));
      s += b == kDefaultBackColor ? '.' : b == kPlainHitBack ? 'h' : b == kRegexHitBack ? 'r' : '?';
    }
    return s;
  }

  CColorString store_;
  CColorPass pass_{store_};
};

struct Case {
  int line;
  std::u16string text;
  const char* colors;  // one letter per code unit of text
};

TEST_F(ColorPassTest, CommentsQuotesAndKeywords) {
  const Case cases[] = {
      // A comment takes everything inside it, keywords included.
      {__LINE__, u"a /* while */ b",
                 "..ccccccccccc.."},
      // Keywords are whole runs of keyword characters.
      {__LINE__, u"whiles awhile while (while)_while",
                 "..............kkkkk..kkkkk......."},
      {__LINE__, u"#include include #include<x>",
                 "kkkkkkkk.........kkkkkkkk..."},
      // An escaped quote does not close the string, and a comment start inside it is text.
      {__LINE__, u"x = \"a\\\"b /* c\" + 1; int",
                 "....qqqqqqqqqqq......kkk"},
      {__LINE__, u"s = \"//\"; // int",
                 "....qqqq..cccccc"},
      {__LINE__, u"'/*' int '*/'",
                 "qqqq.kkk.qqqq"},
      // A quote closes on its own line only.
      {__LINE__, u"\"open\nint \"x\"",
                 "......kkk.qqq"},
      // A line comment ends with its line feed, or goes on over a backslash before it.
      {__LINE__, u"a // b\nint",
                 "..ccccckkk"},
      {__LINE__, u"a // b \\\nint\nint",
                 "..ccccccccccckkk"},
      {__LINE__, u"a // b \\\r\nint",
                 "..cccccccckkk"},
      {__LINE__, u"int // last line",
                 "kkk.cccccccccccc"},
      // An unclosed block comment is not a comment.
      {__LINE__, u"x /* while",
                 ".....kkkkk"},
      // A block comment over several lines, and one that closes on the line it starts.
      {__LINE__, u"int/*\nwhile\n*/int/**/int",
                 "kkkccccccccccckkkcccckkk"},
      // A backslash outside strings hides the unit after it from the comment search.
      {__LINE__, u"\\// int",
                 "....kkk"},
      // Japanese text between the tokens.
      {__LINE__, u"日本 int「語」 /*注*/",
                 "...kkk....ccccc"},
  };
  Define(kCDefinition);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetText(c.text);
    Color(1);
    EXPECT_EQ(Fore(), c.colors);
    EXPECT_EQ(Back(), std::string(c.text.size(), '.'));
  }
}

TEST_F(ColorPassTest, KeywordThatIsNotAWordNeverMatches) {
  Define(u"--C\ninclude\n%K, a b\n%K, x+\n--\n");
  SetText(u"#include include a b x+");
  Color(1);
  EXPECT_EQ(Fore(), ".........kkkkkkk.......");
}

TEST_F(ColorPassTest, ColoursComeFromTheFileAndCellsStayWhite) {
  Define(u"--C\n%C, /*, */, 0, 128, 0\n%Q, \", \", 1, 2, 3\nwhile, 0, 0, 255\n--\n");
  SetText(u"/**/\"\"while");
  Color(1);
  const uint32_t expected[] = {0x008000, 0x008000, 0x008000, 0x008000, 0x030201, 0x030201,
                               0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(store_.foreColors.Get(i), expected[i]) << i;
    EXPECT_EQ(store_.backColors.Get(i), kDefaultBackColor) << i;
  }
}

TEST_F(ColorPassTest, SearchHits) {
  struct HitCase {
    int line;
    int32_t mode;
    std::u16string pattern;
    std::u16string text;
    const char* fore;
    const char* back;
  };
  const HitCase cases[] = {
      // Plain hits, overlapping ones included.
      {__LINE__, 2, u"ab", u"abab", "hhhh", "hhhh"},
      {__LINE__, 2, u"aa", u"aaa", "hhh", "hhh"},
      {__LINE__, 2, u"hi", u"while /*hi*/", "khhkk.cchhcc", ".hh.....hh.."},
      {__LINE__, 2, u"", u"abc", "...", "..."},
      // Regular-expression hits; the window is a string of its own.
      {__LINE__, 1, u"[0-9]+", u"a1b22", ".r.rr", ".r.rr"},
      {__LINE__, 1, u"^b", u"b\nab", "r...", "r..."},
      {__LINE__, 1, u"(int)", u"int int", "rrr.rrr", "rrr.rrr"},
      // An empty match ends the marking; a pattern the check refuses marks nothing.
      {__LINE__, 1, u"x*", u"axx", "...", "..."},
      {__LINE__, 1, u"*a", u"aaa", "...", "..."},
      {__LINE__, 1, u"(a", u"aaa", "...", "..."},
      {__LINE__, 0, u"a", u"aaa", "...", "..."},
  };
  Define(kCDefinition);
  RecordingMessageSink messages;
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetText(c.text);
    store_.searchMode = c.mode;
    store_.searchText = c.pattern;
    Color(1);
    EXPECT_EQ(Fore(), c.fore);
    EXPECT_EQ(Back(), c.back);
  }
  EXPECT_TRUE(messages.entries.empty());  // the paint never shows a message
}

TEST_F(ColorPassTest, RegexHitsFollowTheSearchText) {
  Define(kCDefinition);
  SetText(u"abc abd");
  store_.searchMode = 1;
  store_.searchText = u"ab.";
  Color(1);
  EXPECT_EQ(Fore(), "rrr.rrr");
  store_.searchText = u"abd";
  Color(2);
  EXPECT_EQ(Fore(), "....rrr");
}

TEST_F(ColorPassTest, ModeZeroLeavesOnlySearchHits) {
  Define(kCDefinition);
  SetText(u"int a; /* c */\nint b;");
  Color(1);
  ASSERT_EQ(Fore(), "kkk....ccccccc.kkk...");
  store_.ClearHighlightDefinition();
  store_.searchMode = 2;
  store_.searchText = u"b";
  store_.coloredTo = 0;
  Color(0);
  EXPECT_EQ(Fore(), "...................h.");
}

TEST_F(ColorPassTest, JumpIntoTheMiddleOfALongComment) {
  Define(kCDefinition);
  SetText(u"int a;\n/* a long comment\n" + Repeat(u"int while x;\n", 500) + u"*/ int b;\n");
  // Nothing is coloured; the view shows lines 300 to 320.
  Color(2, 300, 320);
  EXPECT_EQ(ForeLines(300, 320), All('c', store_.LineStart(300), store_.LineStart(320)));
  // The look-back went to the start of the text, where nothing ended a comment before.
  EXPECT_EQ(store_.coloredFrom, 0);
  EXPECT_EQ(store_.coloredTo, 320);
  EXPECT_EQ(Fore(0, 6), "kkk...");
}

TEST_F(ColorPassTest, LookBackStopsAtAnEarlierCommentsEnd) {
  Define(kCDefinition);
  SetText(u"/* first\n */ int\n" + Repeat(u"int x;\n", 50) + u"/*\n" + Repeat(u"while\n", 50) + u"*/\n");
  Color(2, 80, 90);
  EXPECT_EQ(ForeLines(80, 90), All('c', store_.LineStart(80), store_.LineStart(90)));
  // The pass began on the line of the first comment's end and found its start from there.
  EXPECT_EQ(store_.coloredFrom, 1);
  EXPECT_EQ(Fore(0, 16), "cccccccccccc.kkk");
}

TEST_F(ColorPassTest, EditsAreRecolouredFromTheTokenTheyCut) {
  Define(kCDefinition);
  SetText(Repeat(u"int x;\n", 30) + u"/* comment\n" + Repeat(u"while\n", 30) + u"*/ int y;\n");
  Color(1);
  // A character typed inside the comment gets the default colour from the store...
  const int32_t at = store_.LineStart(45) + 2;
  ASSERT_TRUE(store_.InsertChar(at, u'z'));
  EXPECT_EQ(Fore(at, at + 1), ".");
  // ...and the comment's colour from the next paint, which starts at the top row.
  Color(2, 45, 50);
  EXPECT_EQ(ForeLines(45, 46), "ccccccc");
  EXPECT_EQ(store_.coloredFrom, 29);  // back before the start of the coloured comment

  // Closing the comment early: the lines after the new end become ordinary text.
  const int32_t close = store_.LineStart(40);
  ASSERT_TRUE(store_.Insert(close, u"*/"));
  Color(2, 40, 45);
  EXPECT_EQ(ForeLines(40, 42), "cckkkkk.kkkkk.");
}

TEST_F(ColorPassTest, ColouredRangeFollowsTheScrollKind) {
  // Without block comments the pass starts right at the window's first line.
  Define(u"--C\nint\n--\n");
  SetText(Repeat(u"int x;\n", 100));
  Color(1, 10, 20, 5);
  EXPECT_EQ(store_.coloredFrom, 10);
  EXPECT_EQ(store_.coloredTo, 20);
  Color(2, 20, 30, 1);  // scrolled down: only the end grows
  EXPECT_EQ(store_.coloredFrom, 10);
  EXPECT_EQ(store_.coloredTo, 30);
  Color(2, 2, 12, 3);  // scrolled up: only the start moves
  EXPECT_EQ(store_.coloredFrom, 2);
  EXPECT_EQ(store_.coloredTo, 30);
  EXPECT_EQ(ForeLines(2, 3), "kkk....");
  // Starting over resets everything after the window's first line.
  Color(1, 0, 5, 5);
  EXPECT_EQ(ForeLines(10, 11), ".......");
  EXPECT_EQ(store_.coloredFrom, 0);
  EXPECT_EQ(store_.coloredTo, 5);
}

TEST_F(ColorPassTest, DegenerateStoresAndWindows) {
  Define(kCDefinition);
  // Never built: no line index, nothing happens.
  CColorString fresh;
  CColorPass freshPass(fresh);
  freshPass.ColorWindow(1);
  EXPECT_EQ(fresh.GetLength(), 0);
  // Windows out of range, the empty text, a text ending in a line feed.
  for (const std::u16string& text : {std::u16string(), std::u16string(u"int\n"), std::u16string(u"/*\n")}) {
    SetText(text);
    for (int32_t from : {-5, 0, 1, 7})
      for (int32_t to : {-3, 0, 1, 99})
        for (int32_t arg : {0, 1, 2}) {
          store_.colorFromLine = from;
          store_.colorToLine = to;
          store_.colorScrollKind = 5;
          pass_.ColorWindow(arg);
          EXPECT_TRUE(store_.CheckLines());
        }
  }
}

TEST_F(ColorPassTest, RandomTextsNeverBreakTheStore) {
  // Delimiters that overlap each other, empty-looking ones, and quotes used as comments.
  Define(u"--C\n%C, /*, */\n%C, //, \\n\n%C, *, *\n%Q, \", \"\n%Q, /, /\n%Q, <<, >\n%K, *\nint\n--\n");
  std::mt19937 random(7);
  const char16_t alphabet[] = u"/*\"\\<>int \n\r\tx日";
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) text += alphabet[random() % (std::size(alphabet) - 1)];
    SetText(text);
    const int32_t lines = store_.LineCount();
    const auto from = static_cast<int32_t>(random() % static_cast<uint32_t>(lines));
    Color(static_cast<int32_t>(random() % 3), from, from + static_cast<int32_t>(random() % 5), static_cast<int32_t>(1 + random() % 6));
    ASSERT_TRUE(store_.CheckLines());
    const std::string colors = Fore();
    EXPECT_EQ(colors.find('?'), std::string::npos);
  }
}

TEST_F(ColorPassTest, LongRunsOfSeparatorsAndUnclosedQuotes) {
  // Each position of a long run would otherwise search the run again: this must stay linear.
  Define(u"--C\n%Q, <, >\n%Q, \", \"\nint\n--\n");
  std::u16string text(2'000'000, u' ');
  text += u"int";
  text += std::u16string(200'000, u'\x01');
  text += u"<int";
  SetText(text);
  Color(1);
  EXPECT_EQ(Fore(2'000'000, 2'000'003), "kkk");
  EXPECT_EQ(Fore(2'200'003, 2'200'007), ".kkk");
}

}  // namespace

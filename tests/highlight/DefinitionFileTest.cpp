// Reading keyword.ini: sections, the entry kinds and their colours, encodings, and files that
// are broken in every way a user can break one.

#include <gtest/gtest.h>

#include <string>

#include "highlight/HighlightDefinitions.h"
#include "tests/support/TempDir.h"

namespace {

HighlightDefinitions Load(std::u16string_view text) {
  HighlightDefinitions d;
  d.LoadFromText(text);
  return d;
}

size_t Entries(const HighlightDefinition& d) { return d.keywords.size() + d.comments.size() + d.quotes.size(); }

TEST(DefinitionFile, BodyLinesGiveTheirEntries) {
  const HighlightDefinitions d = Load(
      u"--C\n"
      u"%C, /*, */, 0, 128, 0\n"
      u"%C, //, \\n\n"
      u"%Q, ', '\n"
      u"while, 0, 0, 255\n"
      u"#include\n"
      u"; anything, 1, 2, 3\n"
      u"%K, operator+, 1, 2, 3\n"
      u"--\n");
  const HighlightDefinition& c = d.Definition(1);
  EXPECT_EQ(c.id, 1);
  ASSERT_EQ(c.comments.size(), 2u);
  EXPECT_EQ(c.comments[0].startText, u"/*");
  EXPECT_EQ(c.comments[0].endText, u"*/");
  EXPECT_EQ(c.comments[0].color, 0x008000u);
  EXPECT_EQ(c.comments[1].startText, u"//");
  EXPECT_EQ(c.comments[1].endText, u"\n");  // backslash n is a line comment
  EXPECT_EQ(c.comments[1].color, kDefaultCommentColor);
  ASSERT_EQ(c.quotes.size(), 1u);
  EXPECT_EQ(c.quotes[0].startText, u"'");
  EXPECT_EQ(c.quotes[0].endText, u"'");
  EXPECT_EQ(c.quotes[0].color, kDefaultQuoteColor);
  ASSERT_EQ(c.keywords.size(), 3u);
  EXPECT_EQ(c.keywords[0].word, u"while");
  EXPECT_EQ(c.keywords[0].color, 0xFF0000u);
  EXPECT_EQ(c.keywords[1].word, u"#include");
  EXPECT_EQ(c.keywords[1].color, kDefaultKeywordColor);
  EXPECT_EQ(c.keywords[2].word, u"operator+");
  EXPECT_EQ(c.keywords[2].color, 0x030201u);
  EXPECT_TRUE(d.problems().empty());
}

TEST(DefinitionFile, DelimitersEndAtCommaTabOrLineEnd) {
  const HighlightDefinitions d = Load(
      u"--SH\n"
      u"%Q, <!-- , -->\n"     // the blank before the comma belongs to the start text
      u"%C, <%\t, %>\n"       // a TAB ends a delimiter
      u"   %Q,\"  ,  \"  \n"  // blanks around the head; trailing blanks stay in the end text
      u"%Q, \\n, x\n"         // only a comment's end turns backslash n into a line feed
      u"--\n");
  const HighlightDefinition& sh = d.Definition(3);
  ASSERT_EQ(sh.quotes.size(), 3u);
  EXPECT_EQ(sh.quotes[0].startText, u"<!-- ");
  EXPECT_EQ(sh.quotes[0].endText, u"-->");
  EXPECT_EQ(sh.quotes[1].startText, u"\"  ");
  EXPECT_EQ(sh.quotes[1].endText, u"\"  ");
  EXPECT_EQ(sh.quotes[2].startText, u"\\n");
  ASSERT_EQ(sh.comments.size(), 1u);
  EXPECT_EQ(sh.comments[0].startText, u"<%");
  EXPECT_EQ(sh.comments[0].endText, u"%>");
}

TEST(DefinitionFile, ColoursAreThreeNumbersEachCutToEightBits) {
  struct Case {
    int line;
    const char16_t* body;
    uint32_t color;
    bool problem;
  };
  const Case cases[] = {
      {__LINE__, u"w, 300, 0, 0", 44, false},
      {__LINE__, u"w,1,2,3", 0x030201, false},
      {__LINE__, u"w ,  255 , 255 , 255  ", 0xFFFFFF, false},
      {__LINE__, u"w, 99999999999999999999, 0, 256", 0x0000FF, false},  // 10^20 - 1 ends in 255
      {__LINE__, u"w", kDefaultKeywordColor, false},
      {__LINE__, u"w,", kDefaultKeywordColor, false},
      {__LINE__, u"w, 1, 2", kDefaultKeywordColor, true},
      {__LINE__, u"w, red", kDefaultKeywordColor, true},
      {__LINE__, u"w, -1, 2, 3", kDefaultKeywordColor, true},
      {__LINE__, u"w, 1, 2, 3, 4", kDefaultKeywordColor, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HighlightDefinitions d = Load(std::u16string(u"--C\n") + c.body + u"\n");
    ASSERT_EQ(d.Definition(1).keywords.size(), 1u);
    EXPECT_EQ(d.Definition(1).keywords[0].word, u"w");
    EXPECT_EQ(d.Definition(1).keywords[0].color, c.color);
    EXPECT_EQ(d.problems().size(), c.problem ? 1u : 0u);
  }
}

TEST(DefinitionFile, SectionsNeedAClosingLineBetweenThem) {
  // The second header closes the first section and is not itself read as a header.
  const HighlightDefinitions direct = Load(u"--C\nint\n--SH\necho\n--CUS1\ndef\n");
  EXPECT_EQ(direct.Definition(1).keywords.size(), 1u);
  EXPECT_EQ(Entries(direct.Definition(3)), 0u);
  EXPECT_EQ(direct.Definition(4).keywords.size(), 1u);

  const HighlightDefinitions closed = Load(u"--C\nint\n--\n--SH\necho\n-- end\n--CUS1\ndef\n");
  EXPECT_EQ(closed.Definition(1).keywords.size(), 1u);
  EXPECT_EQ(closed.Definition(3).keywords.size(), 1u);
  EXPECT_EQ(closed.Definition(4).keywords.size(), 1u);
}

TEST(DefinitionFile, HeadersAreExactAndRepeatedOnesAddToTheirMode) {
  const HighlightDefinitions d = Load(u"--c\nno\n--\n --C\nno\n--\n--C \nno\n--\n--C\na\n--\n--C\nb\n--\n");
  ASSERT_EQ(d.Definition(1).keywords.size(), 2u);
  EXPECT_EQ(d.Definition(1).keywords[1].word, u"b");
}

TEST(DefinitionFile, OnlySevenSectionsAreRead) {
  const HighlightDefinitions d = Load(
      u"--X\nx\n--\n--C\nc\n--\n--AUTO\na\n--\n--SH\ns\n--\n--CUS1\n1\n--\n--CUS2\n2\n--\n--CUS3\n3\n--\n--CUS4\n4\n--\n");
  for (int mode = 0; mode < 7; ++mode) EXPECT_EQ(d.Definition(mode).keywords.size(), 1u) << mode;
  EXPECT_EQ(Entries(d.Definition(7)), 0u);
  EXPECT_EQ(d.Definition(7).id, 7);  // the mode can still be chosen and colours nothing
}

TEST(DefinitionFile, LineBreaksOfEveryKindAndBlankLines) {
  const HighlightDefinitions crlf = Load(u"--C\r\n\r\n\r\nint\r\n--\r\n--SH\rfi\r--\r");
  EXPECT_EQ(crlf.Definition(1).keywords.size(), 1u);
  EXPECT_EQ(crlf.Definition(3).keywords.size(), 1u);
  // A file that starts with a line break has an empty first line, which is not a header.
  const HighlightDefinitions leading = Load(u"\n\n--C\nint\n");
  EXPECT_EQ(leading.Definition(1).keywords.size(), 1u);
}

TEST(DefinitionFile, UnusableLinesAreSkippedAndListed) {
  const HighlightDefinitions d = Load(
      u"--C\n"
      u"%Z, what\n"        // unknown directive
      u"%C, /*\n"          // no end text
      u"%Q\n"              // nothing at all
      u"%K\n"              // no keyword
      u"!!!\n"             // not an entry
      u"  ; indented\n"    // a comment only when ";" is the first character
      u"ok\n"
      u"--\n");
  EXPECT_EQ(d.Definition(1).keywords.size(), 1u);
  EXPECT_EQ(d.Definition(1).keywords[0].word, u"ok");
  EXPECT_TRUE(d.Definition(1).comments.empty());
  EXPECT_TRUE(d.Definition(1).quotes.empty());
  std::vector<int> lines;
  for (const auto& p : d.problems()) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST(DefinitionFile, HugeLinesAndManyKeywordsLoad) {
  std::u16string text = u"--C\n%C, ";
  text.append(200'000, u' ');
  text += u"x\n";  // a pathological line for a backtracking matcher: skipped, not parsed for ever
  text += u"%Q, \"" + std::u16string(300'000, u'a') + u", \"\n";  // long but well formed
  for (int i = 0; i < 20'000; ++i) text += u"kw" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"_" +
                                           std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\n";
  // A hang here shows as the test's timeout.
  const HighlightDefinitions d = Load(text);
  EXPECT_EQ(d.Definition(1).keywords.size(), 20'000u);
  ASSERT_EQ(d.Definition(1).quotes.size(), 1u);
  EXPECT_EQ(d.Definition(1).quotes[0].startText.size(), 300'001u);
  ASSERT_EQ(d.problems().size(), 1u);
  EXPECT_EQ(d.problems()[0].line, 2);
}

TEST(DefinitionFile, FilesInEveryEncodingAndBrokenFiles) {
  TempDir dir;
  HighlightDefinitions d;
  // UTF-16 little-endian with its mark.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("--C\nint\n--\n")) utf16 += {c, '\0'};
  ASSERT_TRUE(d.LoadHighlightDefinitions(dir.Write("utf16.ini", utf16)));
  EXPECT_EQ(d.Definition(1).keywords.size(), 1u);
  // UTF-8 with and without a mark, and Shift-JIS: the same Japanese keyword each time. A
  // plain keyword line holds ASCII letters, digits and "_" only; others are written with %K.
  for (const std::string& bytes : {std::string("--C\n%K, \xE6\x97\xA5\xE6\x9C\xAC\n"),
                                   std::string("\xEF\xBB\xBF--C\n%K, \xE6\x97\xA5\xE6\x9C\xAC\n"),
                                   std::string("--C\n%K, \x93\xFA\x96\x7B\n\x93\xFA\x96\x7B\n")}) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(d.LoadHighlightDefinitions(dir.Write("jp.ini", bytes)));
    ASSERT_EQ(d.Definition(1).keywords.size(), 1u);
    EXPECT_EQ(d.Definition(1).keywords[0].word, u"\u65E5\u672C");
  }
  ASSERT_EQ(d.problems().size(), 1u);  // the Shift-JIS file's plain keyword line
  EXPECT_EQ(d.problems()[0].line, 3);
  // A NUL ends the text.
  ASSERT_TRUE(d.LoadHighlightDefinitions(dir.Write("nul.ini", std::string("--C\nint\n\0char\n", 14))));
  EXPECT_EQ(d.Definition(1).keywords.size(), 1u);
  // Binary noise loads without harm.
  std::string noise;
  for (int i = 0; i < 100'000; ++i) noise += static_cast<char>((i * 7919) % 251 + 1);
  EXPECT_TRUE(d.LoadHighlightDefinitions(dir.Write("noise.ini", "--C\n" + noise)));

  // A missing file, a folder: nothing loaded, every mode still there and empty.
  ASSERT_TRUE(d.LoadHighlightDefinitions(dir.Write("good.ini", "--C\nint\n")));
  EXPECT_FALSE(d.LoadHighlightDefinitions(dir.path() / "missing.ini"));
  EXPECT_FALSE(d.loadError().empty());
  EXPECT_FALSE(d.LoadHighlightDefinitions(dir.path()));
  for (int mode = 0; mode < kHighlightModeCount; ++mode) {
    EXPECT_EQ(Entries(d.Definition(mode)), 0u);
    EXPECT_EQ(d.Definition(mode).id, mode);
  }
  EXPECT_EQ(Entries(d.Definition(8)), 0u);
}

TEST(DefinitionFile, NothingIsWrittenBack) {
  TempDir dir;
  const std::string bytes = "--C\r\n%Z broken\r\nint, 1,2\r\n";
  const auto path = dir.Write("keyword.ini", bytes);
  const auto before = std::filesystem::last_write_time(path);
  HighlightDefinitions d;
  ASSERT_TRUE(d.LoadHighlightDefinitions(path));
  EXPECT_EQ(TempDir::Read(path), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

}  // namespace

// Pages of a printed document on the cell grid: wrapping, tab stops, wide characters, CR in
// both line-end modes, lines spanning pages, the page count, and the invariant that every
// character prints once and in order whatever the sizes.

#include "app/DocumentPrinterPages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "view/CellWidth.h"
#include "view/StringTextSource.h"

namespace {

// A page drawn as text: one string per row; "N:" starts the row where line N begins and
// "  " continues a line. A tab shows as '>' and '-' over its cells, a CR that takes a cell as
// '~', and the second cell of a wide character as '_'.
std::vector<std::u16string> Draw(const CPrintPages& pages, const ITextSource& text, int32_t page) {
  const int32_t rows = pages.Grid().rowsPerPage;
  std::vector<std::u16string> lines(static_cast<size_t>(rows));
  std::vector<std::u16string> prefix(static_cast<size_t>(rows), u"  ");
  pages.LayOutPage(
      page, [&](int32_t row, int32_t line) { prefix[static_cast<size_t>(row)] = std::u16string(1, char16_t(u'1' + line)) + u':'; },
      [&](const PlacedChar& c) {
        std::u16string& row = lines[static_cast<size_t>(c.row)];
        if (row.size() < static_cast<size_t>(c.column + c.cells)) row.resize(static_cast<size_t>(c.column + c.cells), u' ');
        const char16_t unit = text.Text()[static_cast<size_t>(c.offset)];
        auto at = [&](int32_t k) -> char16_t& { return row[static_cast<size_t>(c.column + k)]; };
        if (unit == u'\t') {
          at(0) = u'>';
          for (int32_t k = 1; k < c.cells; ++k) at(k) = u'-';
        } else if (unit == u'\r') {
          at(0) = u'~';
        } else {
          at(0) = unit;
          for (int32_t k = 1; k < c.cells; ++k) at(k) = u'_';
        }
      });
  std::vector<std::u16string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string row = prefix[i] + lines[i];
    while (!row.empty() && row.back() == u' ') row.pop_back();
    out.push_back(row);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(PrintPages, PagesOnTheGrid) {
  using Page = std::vector<std::u16string>;
  struct Case {
    int line;
    std::u16string text;
    PrintGrid grid;
    std::vector<Page> pages;
  } cases[] = {
      // Long lines wrap at the page width; a line of exactly the width takes one row.
      {__LINE__, u"abcdefghij\nx", {4, 5, 4, true}, {{u"1:abcd", u"  efgh", u"  ij", u"2:x"}}},
      {__LINE__, u"abcd\nx", {4, 5, 4, true}, {{u"1:abcd", u"2:x"}}},
      // Tab stops count from the line's start, across rows; a tab crossing the edge pushes the
      // next character into the next row at its running column.
      {__LINE__, u"a\tb", {10, 5, 4, true}, {{u"1:a>--b"}}},
      {__LINE__, u"abc\tde", {4, 5, 4, true}, {{u"1:abc>", u"  de"}}},
      {__LINE__, u"ab\tcd", {4, 5, 3, true}, {{u"1:ab>c", u"  d"}}},
      // A wide character crossing the edge prints whole at the end of its row.
      {__LINE__, u"abc\u3042d", {4, 5, 4, true}, {{u"1:abc\u3042_", u"   d"}}},
      // A CR takes no cell in CR LF mode and one cell otherwise.
      {__LINE__, u"ab\r\ncd", {4, 5, 4, true}, {{u"1:ab", u"2:cd"}}},
      {__LINE__, u"abc\r\ncd", {3, 5, 4, false}, {{u"1:abc", u"  ~", u"2:cd"}}},
      // The empty line after a final LF is not printed; an empty text is one empty page.
      {__LINE__, u"a\n", {4, 5, 4, true}, {{u"1:a"}}},
      {__LINE__, u"", {4, 5, 4, true}, {{u"1:"}}},
      {__LINE__, u"\n\n\nx", {4, 2, 4, true}, {{u"1:", u"2:"}, {u"3:", u"4:x"}}},
      // A line continues on the next page without its number.
      {__LINE__, u"abcdefg\nh", {2, 2, 4, true}, {{u"1:ab", u"  cd"}, {u"  ef", u"  g"}, {u"2:h"}}},
      // A tab stop further apart than a row counts as one row at most.
      {__LINE__, u"a\tb", {4, 5, 1000, true}, {{u"1:a>--", u"  b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTextSource text(c.text);
    CPrintPages pages(text, c.grid);
    EXPECT_TRUE(pages.Paginate(INT64_MAX));
    EXPECT_TRUE(pages.Check());
    ASSERT_EQ(pages.PageCount(), static_cast<int32_t>(c.pages.size()));
    for (int32_t p = 0; p < pages.PageCount(); ++p) {
      const Page drawn = Draw(pages, text, p);
      const Page& want = c.pages[static_cast<size_t>(p)];
      EXPECT_EQ(drawn, want) << "page " << p << ": got " << [&] {
        std::string all;
        for (const auto& r : drawn) all += "[" + Utf8(r) + "]";
        return all;
      }();
    }
  }
}

// Rows of each line counted the plain way, for the page count.
int64_t NaiveRows(std::u16string_view line, const PrintGrid& g) {
  int64_t w = 0;
  int64_t last = -1;
  const int32_t tab = std::min(g.tabSize, g.columns);
  for (char16_t c : line) {
    const int32_t cells = c == u'\t' ? tab - static_cast<int32_t>(w % tab) : CellsOf(c, g.crlfMode);
    if (cells > 0) last = w;
    w += cells;
  }
  return last < 0 ? 1 : last / g.columns + 1;
}

TEST(PrintPages, EveryCharacterPrintsOnceInOrderAndThePageCountIsExact) {
  std::mt19937 random(17);
  const std::u16string alphabet = u"abc \t\t\r\u3042\u3000\n\n";
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::u16string s;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      // Now and then a long run without a line end, so lines span pages.
      if (random() % 50 == 0) s.append(static_cast<size_t>(random() % 90), u'x');
      s += alphabet[random() % alphabet.size()];
    }
    PrintGrid grid{static_cast<int32_t>(1 + random() % 12), static_cast<int32_t>(1 + random() % 6),
                   static_cast<int32_t>(1 + random() % 9), random() % 2 == 0};
    StringTextSource text(s);
    CPrintPages pages(text, grid);
    // Laid out in small slices, as the progress window does.
    while (!pages.Paginate(7)) {
    }
    ASSERT_TRUE(pages.Check());

    int64_t rows = 0;
    for (int32_t line = 0; line < pages.PrintedLines(); ++line) rows += NaiveRows(text.Line(line), grid);
    EXPECT_EQ(pages.PageCount(), (rows + grid.rowsPerPage - 1) / grid.rowsPerPage);

    std::vector<int32_t> seen;
    for (int32_t p = 0; p < pages.PageCount(); ++p) {
      int32_t lastRow = -1;
      pages.LayOutPage(p, [](int32_t, int32_t) {}, [&](const PlacedChar& c) {
        EXPECT_GE(c.row, lastRow);
        EXPECT_LT(c.row, grid.rowsPerPage);
        EXPECT_LT(c.column, grid.columns);
        lastRow = c.row;
        seen.push_back(c.offset);
      });
    }
    std::vector<int32_t> want;
    const int32_t printedEnd = pages.PrintedLines() < text.LineCount() ? text.LineStart(pages.PrintedLines()) : text.Length();
    for (int32_t i = 0; i < printedEnd; ++i)
      if (s[static_cast<size_t>(i)] != u'\n' && !(grid.crlfMode && s[static_cast<size_t>(i)] == u'\r')) want.push_back(i);
    EXPECT_EQ(seen, want);
  }
}

TEST(PrintPages, AShortenedTextEndsThePageInsteadOfReadingPastIt) {
  std::u16string s;
  for (int i = 0; i < 50; ++i) s += u"line of text\n";
  StringTextSource text(s);
  CPrintPages pages(text, {5, 4, 4, true});
  ASSERT_TRUE(pages.Paginate(INT64_MAX));
  const int32_t last = pages.PageCount() - 1;
  text.SetText(u"short");
  int placed = 0;
  for (int32_t p : {0, last}) {
    pages.LayOutPage(p, [](int32_t, int32_t) {}, [&](const PlacedChar& c) {
      EXPECT_LT(c.offset, text.Length());
      ++placed;
    });
  }
  EXPECT_LE(placed, 5);
}

}  // namespace

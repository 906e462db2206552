// The layout arithmetic on a fixed 8 x 16 cell: widths, margins, wrap rows, offsets to points,
// the caches after edits, the toggles and the wheel.

#include "view/LayoutModel.h"

#include <gtest/gtest.h>

#include <string>

#include "view/StringTextSource.h"

namespace {

constexpr int kCw = 8;
constexpr int kLh = 16;

CLayoutModel MakeModel(int tabSize = 4, bool crlf = true) {
  CLayoutModel m;
  m.crlfMode = crlf;
  m.SetCellSize(kCw, kLh);
  m.SetTabSize(tabSize);
  return m;
}

// Lays a text out as the view's first update does.
void LayOut(CLayoutModel& m, StringTextSource& text) {
  m.UpdateLineCount(text);
  m.MeasureAllLines(text);
  if (m.wrapLines) m.BuildWrapRows();
  m.RefreshRowCount();
}

std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

TEST(LayoutModel, CellWidths) {
  struct Case {
    int line;
    std::u16string text;
    bool crlf;
    int64_t cells;
  } cases[] = {
      {__LINE__, u"abc\t", true, 4},             // a tab starting in cell 3 ends at cell 4
      {__LINE__, u"abcd\t", true, 8},            // one starting on a stop takes a whole stop
      {__LINE__, u"\t", true, 4},
      {__LINE__, u"\u3042", true, 2},
      {__LINE__, u"\uFF71", true, 1},            // half-width katakana
      {__LINE__, u"\uFF66\uFF9D", true, 2},      // both ends of the half-width range
      {__LINE__, u"\uFF65\uFF9E", true, 4},      // just outside it
      {__LINE__, u"\u00A0", true, 2},
      {__LINE__, u"\u007F", true, 1},
      {__LINE__, u"a\u3042b", true, 4},
      {__LINE__, u"a\r", true, 1},               // CR takes no cell in CR LF mode
      {__LINE__, u"a\r", false, 2},              // and one in LF mode
      {__LINE__, u"\U0001F600", true, 4},        // each half of a surrogate pair takes two
      {__LINE__, u"\u3042\t", true, 4},
      {__LINE__, u"", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CLayoutModel m = MakeModel(4, c.crlf);
    EXPECT_EQ(m.TextWidth(c.text), c.cells * kCw);
  }
}

TEST(LayoutModel, TabSizeBelowOneMeansEight) {
  CLayoutModel m = MakeModel(0);
  EXPECT_EQ(m.tabSize, 8);
  EXPECT_EQ(m.tabWidth, 8 * kCw);
}

TEST(LayoutModel, Margins) {
  struct Case {
    int line;
    int lines;
    bool numbers;
    int numberWidth, leftMargin, topMargin;
  } cases[] = {
      {__LINE__, 100, true, 24, 36, 20},
      {__LINE__, 100, false, 0, 12, 4},
      {__LINE__, 1, true, 8, 20, 20},  // an empty document still shows line 1
      {__LINE__, 9, true, 8, 20, 20},
      {__LINE__, 10, true, 16, 28, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::u16string body;
    for (int i = 1; i < c.lines; ++i) body += u"x\n";
    StringTextSource text(body);
    CLayoutModel m = MakeModel();
    m.showLineNumbers = c.numbers;
    LayOut(m, text);
    m.ComputeMargins();
    EXPECT_EQ(m.lineCount, c.lines);
    EXPECT_EQ(m.numberWidth, c.numberWidth);
    EXPECT_EQ(m.leftMargin, c.leftMargin);
    EXPECT_EQ(m.topMargin, c.topMargin);
  }
}

TEST(LayoutModel, PageFromClientAndGrowthMarksLayoutChanged) {
  CLayoutModel m = MakeModel();
  m.topMargin = 20;
  m.leftMargin = 36;
  m.MeasureClient(36 + 8 + 80 + 5, 20 + 16 * 10 + 7);
  EXPECT_EQ(m.pageLines, 10);
  EXPECT_EQ(m.pageColumns, 10);  // one cell held back at the right
  EXPECT_TRUE(m.layoutChanged);
  m.layoutChanged = false;
  m.MeasureClient(36 + 8 + 40, 20 + 16 * 5);
  EXPECT_FALSE(m.layoutChanged);  // shrinking needs no new layout
  m.MeasureClient(10, 10);        // too small for anything: no negative page
  EXPECT_EQ(m.pageLines, 0);
  EXPECT_EQ(m.pageColumns, 0);
}

TEST(LayoutModel, WrapRowsAndOffsets) {
  // Lines of 10, 25, 0 and 3 cells with ten columns.
  StringTextSource text(Repeat(u'a', 10) + u"\n" + Repeat(u'b', 25) + u"\n\n" + u"ccc");
  CLayoutModel m = MakeModel();
  m.wrapLines = true;
  m.pageColumns = 10;
  LayOut(m, text);
  EXPECT_EQ(m.wrapRows, (std::vector<int32_t>{0, 2, 5, 6, 7}));
  EXPECT_EQ(m.rowCount, 7);
  EXPECT_TRUE(m.Check(text));

  struct RowCase {
    int line;
    int32_t row;
    std::pair<int32_t, int32_t> lineAndSub;
  } rows[] = {
      {__LINE__, -3, {0, 0}}, {__LINE__, 0, {0, 0}}, {__LINE__, 1, {0, 1}}, {__LINE__, 2, {1, 0}},
      {__LINE__, 4, {1, 2}},  {__LINE__, 5, {2, 0}}, {__LINE__, 6, {3, 0}}, {__LINE__, 9, {3, 1}},
  };
  for (const RowCase& c : rows) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(m.RowToLine(c.row), c.lineAndSub);
  }
  EXPECT_EQ(m.LineToRows(1), (std::pair<int32_t, int32_t>{2, 3}));
  EXPECT_EQ(m.LineToRows(4), (std::pair<int32_t, int32_t>{7, 0}));

  // The caret after the tenth cell stands at the start of the second row.
  m.topMargin = 20;
  const PixelPoint after10 = m.OffsetToPoint(text.Line(0), 12, 0);
  EXPECT_EQ(after10.x, 12);
  EXPECT_EQ(after10.y, 20 + kLh);
  const PixelPoint inLine1 = m.OffsetToPoint(text.Line(1).substr(0, 23), 12, 1);
  EXPECT_EQ(inLine1.x, 12 + 3 * kCw);
  EXPECT_EQ(inLine1.y, 20 + 4 * kLh);
}

TEST(LayoutModel, OffsetToPointWithoutWrapping) {
  StringTextSource text(u"ab\tc\nxyz");
  CLayoutModel m = MakeModel();
  LayOut(m, text);
  m.topMargin = 20;
  m.topRow = 1;
  const PixelPoint p = m.OffsetToPoint(u"ab\t", 12, 1);
  EXPECT_EQ(p.x, 12 + 4 * kCw);
  EXPECT_EQ(p.y, 20);
  m.caret = 7;  // "xy|z"
  m.leftMargin = 12;
  m.hScroll = 1;
  const PixelPoint caret = m.CaretPoint(text);
  EXPECT_EQ(caret.x, 12 - kCw + 2 * kCw);
  EXPECT_EQ(caret.y, 20);
}

TEST(LayoutModel, TooNarrowToWrapStillLaysOut) {
  StringTextSource text(u"abc\n");
  CLayoutModel m = MakeModel();
  m.wrapLines = true;
  m.pageColumns = 0;
  LayOut(m, text);
  EXPECT_EQ(m.wrapRows, (std::vector<int32_t>{0, 4, 5}));  // one cell per row
  EXPECT_TRUE(m.Check(text));
}

TEST(LayoutModel, ToggleWrapKeepsTheTopLine) {
  std::u16string body;
  for (int i = 0; i < 100; ++i) body += Repeat(u'x', static_cast<size_t>(i % 25)) + u"\n";
  StringTextSource text(body);
  CLayoutModel m = MakeModel();
  m.pageColumns = 10;
  LayOut(m, text);
  m.topRow = 50;
  m.hScroll = 4;
  m.ToggleWrap(text);
  ASSERT_TRUE(m.wrapLines);
  EXPECT_EQ(m.topRow, m.wrapRows[50]);
  EXPECT_EQ(m.RowToLine(m.topRow), (std::pair<int32_t, int32_t>{50, 0}));
  EXPECT_EQ(m.rowCount, m.wrapRows.back());
  EXPECT_EQ(m.hScroll, 0);
  EXPECT_EQ(m.hScrollMax, 0);
  m.ToggleWrap(text);
  EXPECT_FALSE(m.wrapLines);
  EXPECT_EQ(m.topRow, 50);
  EXPECT_EQ(m.rowCount, 101);
  EXPECT_TRUE(m.wrapRows.empty());
  EXPECT_EQ(m.hScrollMax, 24);
}

TEST(LayoutModel, HorizontalExtentTakesTheWiderCandidate) {
  // Line 0 has most characters; line 1 is wider because of its tabs.
  StringTextSource text(u"abcdefgh\n\t\tx");
  CLayoutModel m = MakeModel(4);
  LayOut(m, text);
  ASSERT_EQ(text.LongestLine(), 0);
  EXPECT_EQ(m.widestLine, 1);
  m.UpdateHExtent(text);
  EXPECT_EQ(m.hScrollMax, 9);
  EXPECT_EQ(text.LongestLine(), 1);  // the store learns the wider line

  text.SetLongestLine(7);  // no longer a line: treated as line 0
  m.UpdateHExtent(text);
  EXPECT_EQ(m.hScrollMax, 9);
}

// Edits applied the way the view applies them: the cache follows each one and must equal a
// fresh measurement afterwards.
TEST(LayoutModel, CachesFollowEdits) {
  struct Edit {
    int line;
    bool insert;
    int32_t pos;
    std::u16string str;  // inserted text
    int32_t count;       // erased count
  } edits[] = {
      {__LINE__, true, 0, u"hello\tworld", 0},
      {__LINE__, true, 5, u"\n\n", 0},
      {__LINE__, true, 0, Repeat(u'w', 40), 0},  // a new widest line above the rest
      {__LINE__, true, 3, u"x\ny\n", 0},
      {__LINE__, false, 2, u"", 5},              // erase across two line ends
      {__LINE__, false, 0, u"", 1000},           // erase to the end and beyond
      {__LINE__, true, 0, u"a\u3042\n\U0001F600\n" + Repeat(u'z', 23), 0},
      {__LINE__, false, 4, u"", 2},
      {__LINE__, true, 1, u"\t\t\t\t", 0},
  };
  for (bool wrap : {false, true}) {
    StringTextSource text(u"first line\nsecond\n");
    CLayoutModel m = MakeModel();
    m.wrapLines = wrap;
    m.pageColumns = 7;
    LayOut(m, text);
    for (const Edit& e : edits) {
      SCOPED_TRACE(testing::Message() << "line " << e.line << (wrap ? " wrapping" : ""));
      if (e.insert) {
        text.Insert(e.pos, e.str);
        m.OnInsert(text, e.pos, e.str);
        EXPECT_EQ(m.caret, e.pos + static_cast<int32_t>(e.str.size()));
      } else {
        m.OnErase(text, e.pos, e.count);
        text.Erase(e.pos, e.count);
        EXPECT_EQ(m.caret, e.pos);
      }
      EXPECT_TRUE(m.Check(text));
      CLayoutModel fresh = MakeModel();
      fresh.wrapLines = wrap;
      fresh.pageColumns = 7;
      LayOut(fresh, text);
      EXPECT_EQ(m.lineWidths, fresh.lineWidths);
      EXPECT_EQ(m.wrapRows, fresh.wrapRows);
    }
  }
}

TEST(LayoutModel, WheelSteps) {
  struct Case {
    int line;
    int32_t pageLines, rowCount, topRow;
    int delta;
    int32_t expectedTop;
  } cases[] = {
      {__LINE__, 30, 1000, 0, -120, 3},    // a tenth of a page toward the user
      {__LINE__, 15, 1000, 0, -120, 2},    // two rows on a small page
      {__LINE__, 30, 1000, 10, 120, 7},
      {__LINE__, 30, 1000, 1, 120, 0},     // never above the first row
      {__LINE__, 30, 1000, 0, 120, 0},
      {__LINE__, 30, 20, 0, -120, 0},      // everything already shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CLayoutModel m = MakeModel();
    m.pageLines = c.pageLines;
    m.rowCount = c.rowCount;
    m.topRow = c.topRow;
    m.Wheel(c.delta);
    EXPECT_EQ(m.topRow, c.expectedTop);
  }
}

}  // namespace

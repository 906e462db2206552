// Caret arithmetic on a fixed 8 x 16 cell with the text at x 12, y 20: hit tests, round trips
// from offset to point and back across tabs, wide cells, CR LF and the line-end cell, the caret
// keys, and the scrolling that keeps the caret in view or follows a drag.

#include "view/CaretGeometry.h"

#include <gtest/gtest.h>

#include <string>

#include "view/LayoutModel.h"
#include "view/StringTextSource.h"

namespace {

constexpr int kCw = 8;
constexpr int kLh = 16;
constexpr int kLeft = 12;
constexpr int kTop = 20;

CLayoutModel Laid(StringTextSource& text, int tabSize = 4, bool crlf = true, bool wrap = false, int columns = 40) {
  CLayoutModel m;
  m.crlfMode = crlf;
  m.SetCellSize(kCw, kLh);
  m.SetTabSize(tabSize);
  m.wrapLines = wrap;
  m.leftMargin = kLeft;
  m.topMargin = kTop;
  m.pageColumns = columns;
  m.pageLines = 10;
  m.clientWidth = kLeft + (columns + 1) * kCw;
  m.clientHeight = kTop + 10 * kLh;
  m.UpdateLineCount(text);
  m.MeasureAllLines(text);
  if (wrap) m.BuildWrapRows();
  m.RefreshRowCount();
  return m;
}

// The middle of cell `col` on display row `row`.
int64_t X(double col) { return kLeft + static_cast<int64_t>(col * kCw); }
int64_t Y(int row) { return kTop + row * kLh + kLh / 2; }

TEST(CaretGeometry, HitTest) {
  struct Case {
    int line;
    std::u16string text;
    bool crlf;
    double col;
    int row;
    int32_t expected;
  } cases[] = {
      {__LINE__, u"abc", true, 1.2, 0, 1},            // left half of b: before b
      {__LINE__, u"abc", true, 1.8, 0, 1},            // right half of b: still before b
      {__LINE__, u"abc\r\nxyz", true, 30, 0, 3},      // far right of a CR LF line: before the CR
      {__LINE__, u"abc\r\nxyz", false, 30, 0, 3},     // in LF mode too
      {__LINE__, u"abc\r\nxyz", true, 3.5, 0, 3},     // on the line-end cell itself
      {__LINE__, u"abc\r\nxyz", false, 3.5, 0, 3},    // LF mode: the CR's own cell
      {__LINE__, u"abc\r\nxyz", false, 4.5, 0, 4},    // LF mode: the LF's cell, after the CR
      {__LINE__, u"abc\nxyz", true, 30, 1, 7},        // right of the last line: after z
      {__LINE__, u"abc\nxyz", true, 1, 5, 5},         // below the last line: on the last line
      {__LINE__, u"abc\nxyz", true, 30, 5, 7},        // ... right of its end: the text's end
      {__LINE__, u"abc\nxyz\n", true, 1, 5, 8},       // ... the start of the empty last line
      {__LINE__, u"abc\nxyz\n", true, 30, 2, 8},      // on the empty last line: never the line above
      {__LINE__, u"abc\nxyz", true, 1.5, -2, 1},      // above the first row: the first line
      {__LINE__, u"abc\nxyz", true, 30, -2, 3},       // ... right of it: its end
      {__LINE__, u"abc", true, -3, 0, 0},             // left of the text: the line's start
      {__LINE__, u"a\tb", true, 2.5, 0, 1},           // on the tab (cells 1 to 3): the tab
      {__LINE__, u"a\tb", true, 4.5, 0, 2},           // cell 4: b
      {__LINE__, u"\u3042\u3044x", true, 1.5, 0, 0},  // right half of a wide character
      {__LINE__, u"\u3042\u3044x", true, 2.5, 0, 1},
      {__LINE__, u"\u3042\u3044x", true, 4.5, 0, 2},
      {__LINE__, u"\U0001F600x", true, 2.5, 0, 0},    // the low half's cells: before the pair
      {__LINE__, u"\U0001F600x", true, 4.5, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTextSource text(c.text);
    CLayoutModel m = Laid(text, 4, c.crlf);
    EXPECT_EQ(HitTest(m, text, X(c.col), Y(c.row)), c.expected);
  }
}

TEST(CaretGeometry, HitTestOnWrappedRows) {
  // A first line of 25 cells on rows 0 to 2 with ten columns.
  StringTextSource text(u"abcdefghijklmnopqrstuvwxy\nz");
  CLayoutModel m = Laid(text, 4, true, true, 10);
  EXPECT_EQ(HitTest(m, text, X(3.5), Y(1)), 13);  // the character covering cell 13
  EXPECT_EQ(HitTest(m, text, X(9.5), Y(2)), 25);  // right of the line's end: before its LF
  EXPECT_EQ(HitTest(m, text, X(0.5), Y(3)), 26);
}

TEST(CaretGeometry, OffsetToPointAndBackRoundTrips) {
  const std::u16string bodies[] = {
      u"a\tbc\t\td\r\nxy\u3042z\tq\r\n\r\nlast",
      u"\t\u3042\t\uFF71\u00A0\U0001F600\tend\n\n\u3000x",
  };
  for (const std::u16string& body : bodies) {
    for (bool crlf : {true, false}) {
      for (bool wrap : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "crlf " << crlf << " wrap " << wrap);
        StringTextSource text(body);
        CLayoutModel m = Laid(text, 4, crlf, wrap, 7);
        for (int32_t pos = 0; pos <= text.Length(); ++pos) {
          SCOPED_TRACE(pos);
          m.caret = pos;
          const PixelPoint p = m.CaretPoint(text);
          const int32_t back = HitTest(m, text, p.x + 1, p.y + 1);
          // Where no caret may stand, the hit lands on the caret place just before.
          const int32_t place = SnapCaret(text.Text(), pos, crlf);
          const bool zeroWidth = crlf && pos < text.Length() && text.Text()[static_cast<size_t>(pos)] == u'\r' &&
                                 pos + 1 < text.Length() && text.Text()[static_cast<size_t>(pos) + 1] != u'\n';
          if (zeroWidth) continue;  // a lone CR has no cell of its own in CR LF mode
          EXPECT_EQ(back, place);
        }
      }
    }
  }
}

TEST(CaretGeometry, SnapCaret) {
  EXPECT_EQ(SnapCaret(u"a\r\nb", 2, true), 1);
  EXPECT_EQ(SnapCaret(u"a\r\nb", 2, false), 2);
  EXPECT_EQ(SnapCaret(u"a\U0001F600b", 2, false), 1);
  EXPECT_EQ(SnapCaret(u"ab", 9, false), 2);
  EXPECT_EQ(SnapCaret(u"ab", -1, false), 0);
}

TEST(CaretGeometry, Keys) {
  struct Case {
    int line;
    std::u16string text;
    bool crlf;
    int32_t caret;
    CaretKey key;
    int32_t expected;
  } cases[] = {
      {__LINE__, u"ab\r\ncd", true, 0, CaretKey::End, 2},      // before the CR
      {__LINE__, u"ab\r\ncd", false, 0, CaretKey::End, 3},     // before the LF
      {__LINE__, u"ab\r\ncd", true, 5, CaretKey::End, 6},      // last line: the text's end
      {__LINE__, u"ab\r\ncd", true, 6, CaretKey::Home, 4},
      {__LINE__, u"ab\r\ncd", true, 2, CaretKey::Right, 4},    // over the pair in CR LF mode
      {__LINE__, u"ab\r\ncd", false, 2, CaretKey::Right, 3},   // in LF mode onto the LF
      {__LINE__, u"ab\r\ncd", true, 4, CaretKey::Left, 2},
      {__LINE__, u"ab\r\ncd", false, 4, CaretKey::Left, 3},
      {__LINE__, u"ab", true, 0, CaretKey::Left, 0},
      {__LINE__, u"ab", true, 2, CaretKey::Right, 2},
      {__LINE__, u"\U0001F600x", true, 0, CaretKey::Right, 2}, // a surrogate pair is one step
      {__LINE__, u"\U0001F600x", true, 2, CaretKey::Left, 0},
      {__LINE__, u"abcdef\nxy\nabcdef", true, 5, CaretKey::Down, 9},   // cut to the shorter line
      {__LINE__, u"abcdef\nxy\nabcdef", true, 8, CaretKey::Down, 11},  // the offset, not the pixels
      {__LINE__, u"a\t\tb\nabcdef", true, 8, CaretKey::Up, 3},        // same index across tabs
      {__LINE__, u"abc\r\nabcdef", true, 9, CaretKey::Up, 3},          // never between CR and LF
      {__LINE__, u"abc\r\nabcdef", false, 9, CaretKey::Up, 4},         // LF mode may stop there
      {__LINE__, u"ab\ncd", true, 1, CaretKey::Up, 1},                 // first line: stays
      {__LINE__, u"ab\ncd", true, 4, CaretKey::Down, 4},               // last line: stays
      {__LINE__, u"\U0001F600\nabc", true, 4, CaretKey::Up, 0},        // never inside a pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTextSource text(c.text);
    CLayoutModel m = Laid(text, 4, c.crlf);
    EXPECT_EQ(CaretKeyTarget(m, text, c.key, c.caret), c.expected);
  }
}

std::u16string Lines(int n, int width = 4) {
  std::u16string body;
  for (int i = 0; i < n; ++i) body += std::u16string(static_cast<size_t>(width), u'x') + u"\n";
  return body;
}

TEST(CaretGeometry, ScrollToCaretCentresRowsAndColumns) {
  StringTextSource text(Lines(100, 200));
  CLayoutModel m = Laid(text);  // 10 rows, 40 columns of text area
  struct Case {
    int line;
    int32_t topRowBefore, hScrollBefore;
    int32_t caretLine, caretCol;
    int32_t topRow, hScroll;
  } cases[] = {
      {__LINE__, 0, 0, 2, 0, 0, 0},     // near the top: row 0
      {__LINE__, 0, 0, 6, 0, 0, 0},     // inside the comfortable rows: no scrolling
      {__LINE__, 0, 0, 8, 0, 3, 0},     // among the last three visible rows: centred
      {__LINE__, 40, 0, 12, 0, 7, 0},   // above the view: centred
      {__LINE__, 40, 0, 1, 0, 0, 0},
      {__LINE__, 0, 0, 0, 19, 0, 0},    // left half of the text area: column 0
      {__LINE__, 0, 0, 0, 38, 0, 0},    // three cells from the right edge (41 show): stays
      {__LINE__, 0, 0, 0, 39, 0, 19},   // closer: centred
      {__LINE__, 0, 19, 0, 30, 0, 19},  // comfortably inside after scrolling: stays
      {__LINE__, 0, 19, 0, 22, 0, 19},
      {__LINE__, 0, 19, 0, 21, 0, 1},   // within three cells of the left edge: centred again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    m.topRow = c.topRowBefore;
    m.hScroll = c.hScrollBefore;
    m.caret = text.LineStart(c.caretLine) + c.caretCol;
    m.ScrollToCaret(text);
    EXPECT_EQ(m.topRow, c.topRow);
    EXPECT_EQ(m.hScroll, c.hScroll);
    // Wherever it scrolled, the caret is painted inside the text area.
    const PixelPoint p = m.CaretPoint(text);
    EXPECT_GE(p.x, kLeft);
    EXPECT_LT(p.x, m.clientWidth);
    EXPECT_GE(p.y, kTop);
    EXPECT_LT(p.y, kTop + m.pageLines * kLh);
  }
}

TEST(CaretGeometry, ScrollToCaretOnWrappedRows) {
  StringTextSource text(Lines(30, 25));  // three rows per line with ten columns
  CLayoutModel m = Laid(text, 4, true, true, 10);
  m.caret = text.LineStart(5) + 21;  // row 17
  m.ScrollToCaret(text);
  EXPECT_EQ(m.topRow, 17 - 5);
  EXPECT_EQ(m.hScroll, 0);
}

TEST(CaretGeometry, PagesAndWheelLeaveTheCaret) {
  StringTextSource text(Lines(35));
  CLayoutModel m = Laid(text);
  m.caret = 3;
  m.PageDown();
  EXPECT_EQ(m.topRow, 10);
  m.PageDown();
  m.PageDown();
  EXPECT_EQ(m.topRow, 30);
  m.PageDown();  // past the end: the last page
  EXPECT_EQ(m.topRow, 26);
  m.PageUp();
  EXPECT_EQ(m.topRow, 16);
  m.topRow = 10;
  m.PageUp();  // a page up from exactly one page down goes to 0
  EXPECT_EQ(m.topRow, 0);
  EXPECT_EQ(m.caret, 3);
}

TEST(CaretGeometry, AutoScrollOneRowOrCellPerFivePixels) {
  StringTextSource text(Lines(100, 200));
  CLayoutModel m = Laid(text);
  m.UpdateHExtent(text);
  ASSERT_EQ(m.hScrollMax, 200);
  m.topRow = 20;
  m.AutoScroll(50, -26);  // 26 pixels above: five rows up
  EXPECT_EQ(m.topRow, 15);
  m.AutoScroll(50, -500);
  EXPECT_EQ(m.topRow, 0);  // not past the top
  m.AutoScroll(50, m.clientHeight + 10);
  EXPECT_EQ(m.topRow, 2);
  m.AutoScroll(m.clientWidth + 15, 50);
  EXPECT_EQ(m.hScroll, 3);
  m.AutoScroll(m.clientWidth + 5000, 50);
  EXPECT_EQ(m.hScroll, 200 - 40);  // not past the widest line's end
  m.AutoScroll(-10, 50);
  EXPECT_EQ(m.hScroll, 158);
  m.wrapLines = true;
  m.hScroll = 0;
  m.AutoScroll(m.clientWidth + 50, 50);
  EXPECT_EQ(m.hScroll, 0);  // nothing beside a wrapped view
}

}  // namespace

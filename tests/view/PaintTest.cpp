// The paint, checked on a few cells of a rendered image: what a user would see of line numbers,
// the ruler, line-end arrows, CR glyphs, selection and wrapping.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "view/MyEditView.h"
#include "view/StringTextSource.h"

namespace {

QColor FromRef(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int Count(const QImage& image, QRect rect, QColor color, int tolerance = 0) {
  int n = 0;
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (Near(image.pixelColor(x, y), color, tolerance)) ++n;
  return n;
}

// Pixels that are clearly not background: glyph ink of any colour.
int Ink(const QImage& image, QRect rect, QColor background) {
  int n = 0;
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (!Near(image.pixelColor(x, y), background, 60)) ++n;
  return n;
}

// Pixels of the pale blue of tab and CR glyphs: light, and clearly bluer than red (the marks'
// colour is darker).
int Bluish(const QImage& image, QRect rect) {
  int n = 0;
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (const QColor c = image.pixelColor(x, y); c.blue() > 240 && c.red() > 190 && c.blue() - c.red() > 12) ++n;
  return n;
}

class PaintTest : public ::testing::Test {
protected:
  void Make(const std::u16string& body, bool crlf = true, bool marks = false) {
    text_.SetText(body);
    ViewSettings settings;
    settings.showSpace = settings.showFullSpace = settings.showTab = marks;
    settings.crlfMode = crlf;
    settings.tabSize = 4;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    view_ = std::make_unique<CMyEditView>(settings);
    view_->resize(420, 300);
    view_->show();  // a hidden widget lays out its viewport only when shown
    view_->SetTextSource(&text_);
    view_->SetActive(true);
  }
  QImage Render() {
    QImage image(view_->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view_->Paint(painter);
    return image;
  }
  const CLayoutModel& L() const { return view_->Layout(); }
  // The rectangle of cell `col` on screen row `row`.
  QRect Cell(int col, int row) const {
    return QRect(L().leftMargin + col * L().charWidth, L().topMargin + row * L().lineHeight,
                 L().charWidth, L().lineHeight);
  }

  StringTextSource text_;
  std::unique_ptr<CMyEditView> view_;
};

TEST_F(PaintTest, LineNumbersRulerAndLineEnd) {
  Make(u"abc\ndef\nghi");
  QImage image = Render();
  const int cw = L().charWidth;
  const int h = L().lineHeight;
  ASSERT_GT(cw, 0);
  // Margins for three lines: one digit of numbers.
  EXPECT_EQ(L().numberWidth, cw);
  EXPECT_EQ(L().leftMargin, cw + static_cast<int>(cw * 1.5));

  // The caret's row (row 0) is numbered in black, the others in the number colour.
  const QRect number0(0, L().topMargin, L().numberWidth, h);
  const QRect number1(0, L().topMargin + h, L().numberWidth, h);
  EXPECT_GT(Count(image, number0, Qt::black, 40), 0);
  EXPECT_GT(Count(image, number1, FromRef(0xE6B4B4), 40), 0);
  EXPECT_EQ(Count(image, number1, Qt::black, 40), 0);

  // Ruler: the label "0" at column 0 and "10" (two digits) at column 10, above the base line.
  const int y0 = L().topMargin - h / 3;
  const QRect label0(L().leftMargin + 1, y0 - h, cw, h - 2);
  const QRect label10(L().leftMargin + 10 * cw + 1, y0 - h, 2 * cw, h - 2);
  const QRect noLabel(L().leftMargin + 3 * cw + 1, y0 - h, cw, h / 2 - 2);
  EXPECT_GT(Count(image, label0, FromRef(0xE6B4B4), 40), 0);
  EXPECT_GT(Count(image, label10, FromRef(0xE6B4B4), 40), 0);
  EXPECT_EQ(Count(image, noLabel, FromRef(0xE6B4B4), 40), 0);

  // Lines 0 and 1 end in an LF: the arrow's shaft stands in cell 3; the last line has none.
  const QColor mark = FromRef(0xCDAAAA);
  EXPECT_GT(Count(image, Cell(3, 0), mark), 3);
  EXPECT_GT(Count(image, Cell(3, 1), mark), 3);
  // (The arrow's tip touches the first pixel row below its cell.)
  EXPECT_EQ(Count(image, Cell(3, 2).adjusted(0, 1, 0, 0), mark), 0);
  // The text itself is drawn in its cells.
  EXPECT_GT(Ink(image, Cell(0, 1), Qt::white), 0);
}

TEST_F(PaintTest, CrIsHiddenInCrLfModeAndDrawnInLfMode) {
  for (bool crlf : {true, false}) {
    SCOPED_TRACE(crlf ? "CR LF mode" : "LF mode");
    Make(u"a\r\nb", crlf);
    QImage image = Render();
    const QColor mark = FromRef(0xCDAAAA);
    const int arrowCell = crlf ? 1 : 2;
    EXPECT_GT(Count(image, Cell(arrowCell, 0), mark), 3);
    EXPECT_EQ(Count(image, Cell(crlf ? 2 : 1, 0), mark), 0);
    EXPECT_EQ(Bluish(image, Cell(1, 0)) > 0, !crlf);  // the CR's glyph only in LF mode
  }
}

TEST_F(PaintTest, SelectionIsInverted) {
  Make(u"abcdef\nxyz");
  view_->Selection().anchor = 4;  // "cdef" selected from right to left, plus nothing else
  view_->Selection().selEnd = 2;
  view_->SetCaret(2);
  QImage image = Render();
  const QRect selected = Cell(2, 0);
  const QRect plain = Cell(0, 0);
  // A selected cell is a black cell with white text; an unselected one the reverse.
  EXPECT_GT(Count(image, selected, Qt::black), selected.width() * selected.height() / 2);
  EXPECT_GT(Count(image, selected, Qt::white, 40), 0);
  EXPECT_LT(Count(image, plain, Qt::black), plain.width() * plain.height() / 2);
  EXPECT_LT(Count(image, Cell(4, 0), Qt::black), Cell(4, 0).width() * Cell(4, 0).height() / 2);

  // A selected line end is a black cell with the arrow in the mark colour.
  view_->Selection().anchor = 0;
  view_->Selection().selEnd = 7;
  image = Render();
  EXPECT_GT(Count(image, Cell(6, 0), Qt::black), 10);
  EXPECT_GT(Count(image, Cell(6, 0), FromRef(0xCDAAAA)), 3);
}

TEST_F(PaintTest, BoxSelectionInvertsOverlappingCells) {
  Make(u"0\n1\n2\nabcdef\nab\u3042\u3044\n5");
  view_->Selection().boxMode = true;
  view_->Selection().boxTop = 3;
  view_->Selection().boxBottom = 4;
  view_->Selection().boxLeft = 2;
  view_->Selection().boxRight = 5;
  view_->SetCaret(0);
  QImage image = Render();
  auto dark = [&](int col, int row) {
    const QRect r = Cell(col, row);
    return Count(image, r, Qt::black) > r.width() * r.height() / 2;
  };
  EXPECT_FALSE(dark(1, 3));
  EXPECT_TRUE(dark(2, 3));
  EXPECT_TRUE(dark(4, 3));
  EXPECT_FALSE(dark(5, 3));
  // The double-width character in cells 4 and 5 overlaps the box, so both its cells invert.
  EXPECT_TRUE(dark(4, 4));
  EXPECT_TRUE(dark(5, 4));
  EXPECT_FALSE(dark(2, 2));
}

TEST_F(PaintTest, WrappingContinuesOnTheNextRow) {
  Make(std::u16string(60, u'x') + u"\nend");
  view_->ToggleWrap();
  QImage image = Render();
  const int columns = L().pageColumns;
  ASSERT_GT(columns, 0);
  ASSERT_LT(columns, 60);
  const int rows = 60 / columns + 1;
  // The long line fills its rows; the next line is numbered 2 on the row after them.
  EXPECT_GT(Ink(image, Cell(0, 1), Qt::white), 0);
  EXPECT_EQ(L().RowToLine(rows), (std::pair<int32_t, int32_t>{1, 0}));
  const QRect number(0, L().topMargin + rows * L().lineHeight, L().numberWidth, L().lineHeight);
  EXPECT_GT(Ink(image, number, Qt::white), 0);
  // Only the first row of a line is numbered.
  const QRect unnumbered(0, L().topMargin + L().lineHeight, L().numberWidth, L().lineHeight);
  EXPECT_EQ(Ink(image, unnumbered, Qt::white), 0);
}

TEST_F(PaintTest, HidingLineNumbersMovesTheText) {
  Make(u"abc");
  Render();
  const int before = L().leftMargin;
  view_->ToggleLineNumbers();
  QImage image = Render();
  EXPECT_LT(L().leftMargin, before);
  EXPECT_EQ(L().leftMargin, static_cast<int>(L().charWidth * 1.5));
  EXPECT_GT(Ink(image, Cell(0, 0), Qt::white), 0);
}

TEST_F(PaintTest, BracketPairAtTheCaretIsRed) {
  Make(u"f(a) (b)");
  view_->SetCaret(2);  // just after "("
  QImage image = Render();
  const QColor red(255, 0, 0);
  EXPECT_GT(Count(image, Cell(1, 0), red, 80), 0);
  EXPECT_GT(Count(image, Cell(3, 0), red, 80), 0);
  EXPECT_EQ(Count(image, Cell(5, 0), red, 80), 0);  // another pair stays black
  EXPECT_EQ(Count(image, Cell(0, 0), red, 80), 0);
}

// The partner of the bracket at the caret is sought near the page only, with and without wrap:
// one a margin below the page is found, one far below is not, and one on the page is found even
// when the bracket itself has been scrolled away.
TEST_F(PaintTest, BracketPartnerIsSoughtNearThePage) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
    const int32_t farLines = 3 * kBracketMarginLines;
    Make(u"(" + std::u16string(farLines, u'\n') + u")");
    if (wrap) view_->ToggleWrap();
    view_->SetCaret(1);
    Render();
    const int32_t page = L().pageLines;
    ASSERT_LT(page + kBracketMarginLines, farLines);
    EXPECT_EQ(view_->Bracket().kind, 1);
    EXPECT_EQ(view_->Bracket().match, -1);

    view_->Layout().topRow = farLines - page / 2;  // the partner's line on the page
    Render();
    EXPECT_EQ(view_->Bracket().match, 1 + farLines);

    Make(u"(" + std::u16string(page + kBracketMarginLines / 2, u'\n') + u")");
    if (wrap) view_->ToggleWrap();
    view_->SetCaret(1);
    Render();
    EXPECT_EQ(view_->Bracket().match, 1 + page + kBracketMarginLines / 2);
  }
}

TEST_F(PaintTest, WhitespaceMarksFollowTheSettings) {
  for (bool marks : {false, true}) {
    SCOPED_TRACE(marks ? "marks shown" : "marks hidden");
    Make(u"a b　c	d", true, marks);
    QImage image = Render();
    const QColor mark = FromRef(0xCDAAAA);
    EXPECT_EQ(Count(image, Cell(1, 0), mark) > 2, marks);                   // the space
    EXPECT_EQ(Count(image, Cell(3, 0).united(Cell(4, 0)), mark) > 4, marks);  // the full-width space
    EXPECT_EQ(Bluish(image, Cell(6, 0)) > 0, marks);  // the tab's glyph
  }
}

TEST_F(PaintTest, BookmarkedLineShowsM) {
  Make(u"a\nb\nc");
  text_.SetLineState(1, 1);
  QImage image = Render();
  const QRect m(L().numberWidth, L().topMargin + L().lineHeight, L().charWidth, L().lineHeight);
  EXPECT_GT(Count(image, m, FromRef(0xE60000), 60), 0);
  const QRect none(L().numberWidth, L().topMargin + 2 * L().lineHeight, L().charWidth, L().lineHeight);
  EXPECT_EQ(Count(image, none, FromRef(0xE60000), 60), 0);
}

}  // namespace

// The document view paints the colours of the highlighting pass: keywords, comments and
// search hits appear on screen, follow scrolling, and go away in mode 0.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "core/ScribewrenDoc.h"
#include "highlight/HighlightDefinitions.h"
#include "highlight/HighlightMode.h"
#include "view/ScribewrenView.h"

namespace {

// Pixels within a small distance of the colour (0x00BBGGRR).
int Count(const QImage& image, QRect rect, uint32_t ref, int tolerance = 50) {
  // Count rebuilds the colour from the low byte as red, the next as green and the third as blue,
  // so kBlue 0xFF0000 becomes QColor(0, 0, 255) and kGreen 0x00A000 becomes QColor(0, 160, 0).
  const QColor c(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
  int n = 0;
  // Clipping to the image keeps pixelColor inside the image when a cell rectangle runs past the
  // viewport's edge.
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // A pixel counts only when all three channels lie within the tolerance, so antialiased glyph
      // edges blended with the background count only if they stay close to the colour.
      if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
          std::abs(p.blue() - c.blue()) <= tolerance)
        ++n;
    }
  return n;
}

// These are the colours given in Make's definition text, written in the 0x00BBGGRR order that
// Count expects: 0,0,255 for the keyword int and 0,160,0 for comments.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00A000;

class HighlightPaintTest : public ::testing::Test {
protected:
  void Make(const std::u16string& text) {
    defs_.LoadFromText(u"--C\n%C, /*, */, 0, 160, 0\nint, 0, 0, 255\n--\n");
    doc_ = std::make_unique<CScribewrenDoc>(1);
    ASSERT_TRUE(doc_->OnNewDocument());
    doc_->text.Assign(text);
    LoadDefinitionIntoStore(doc_->text, defs_.Definition(1));
    ViewSettings settings;
    // A fixed monospace font at a fixed pixel size keeps every cell the same width, so the
    // rectangles from Cells cover the glyphs they name.
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(16);
    view_ = std::make_unique<CScribewrenView>(settings, doc_.get());
    view_->resize(500, 300);
    view_->show();
    view_->SetActive(true);
  }
  // Render calls Paint directly into an image the size of the viewport, so pixels can be read
  // without a screen; the typing test relies on each Render to bring the stored colours up to
  // date.
  QImage Render() {
    QImage image(view_->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view_->Paint(painter);
    return image;
  }
  // Cells [col, col + n) of screen row `row`.
  QRect Cells(int col, int n, int row) const {
    const CLayoutModel& L = view_->Layout();
    // For example, Cells(7, 9, 0) starts at leftMargin + 7 * charWidth on the first screen row and
    // spans nine cells.
    return QRect(L.leftMargin + col * L.charWidth, L.topMargin + row * L.lineHeight, n * L.charWidth, L.lineHeight);
  }

  HighlightDefinitions defs_;
  std::unique_ptr<CScribewrenDoc> doc_;
  std::unique_ptr<CScribewrenView> view_;
};

TEST_F(HighlightPaintTest, KeywordsAndCommentsShowInTheirColours) {
  Make(u"int x; /* int */\nx");
  const QImage image = Render();
  EXPECT_GT(Count(image, Cells(0, 3, 0), kBlue), 5);       // int
  EXPECT_EQ(Count(image, Cells(0, 3, 0), kGreen), 0);
  EXPECT_GT(Count(image, Cells(7, 9, 0), kGreen), 10);     // the comment, with its int
  EXPECT_EQ(Count(image, Cells(7, 9, 0), kBlue), 0);
  // Black with a looser tolerance of 60 counts the dark ink of the plain x on row 1.
  EXPECT_GT(Count(image, Cells(0, 1, 1), 0x000000, 60), 3);  // plain text stays black
  EXPECT_EQ(Count(image, Cells(0, 1, 1), kBlue) + Count(image, Cells(0, 1, 1), kGreen), 0);
}

TEST_F(HighlightPaintTest, SearchHitsHaveTheirCellColour) {
  Make(u"int x; x");
  // In "int x; x" the two x's sit at columns 4 and 7, and columns 5 and 6 must show no hit
  // background.
  doc_->text.searchMode = 2;
  doc_->text.searchText = u"x";
  const QImage image = Render();
  // More than half of a cell's pixel area in kPlainHitBack, at a tight tolerance of 10, means the
  // background fills the cell rather than only tinting glyph ink.
  const int cell = Cells(0, 1, 0).width() * Cells(0, 1, 0).height();
  EXPECT_GT(Count(image, Cells(4, 1, 0), kPlainHitBack, 10), cell / 2);
  EXPECT_GT(Count(image, Cells(7, 1, 0), kPlainHitBack, 10), cell / 2);
  EXPECT_EQ(Count(image, Cells(5, 2, 0), kPlainHitBack, 10), 0);
}

TEST_F(HighlightPaintTest, ColoursFollowScrollingIntoALongComment) {
  std::u16string text = u"/* long\n";
  // With 400 keyword lines inside the comment, row 250 lies deep within it, far below the line
  // where it opens.
  for (int i = 0; i < 400; ++i) text += u"int\n";
  text += u"*/\nint\n";
  Make(text);
  Render();
  view_->verticalScrollBar()->setValue(250);
  const QImage image = Render();
  EXPECT_GT(Count(image, Cells(0, 3, 0), kGreen), 5);
  EXPECT_EQ(Count(image, Cells(0, 3, 0), kBlue), 0);
  // The last lines, after the comment's end.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
  const QImage end = Render();
  const int32_t lastCode = doc_->text.LineCount() - 2 - view_->Layout().topRow;
  EXPECT_GT(Count(end, Cells(0, 3, lastCode), kBlue), 5);
}

TEST_F(HighlightPaintTest, TypedTextTakesItsColoursAtTheNextPaint) {
  Make(u"int a;\n/* note */\nint b;");
  Render();
  const CColorString& store = doc_->text;
  auto fore = [&](int32_t pos) { return store.foreColors.Get(static_cast<size_t>(pos)); };
  // Typed inside the comment: comment colour, not keyword colour.
  view_->SetSelection(12, 12, 12);
  QTest::keyClicks(view_.get(), QStringLiteral(" int"));
  ASSERT_EQ(store.Text(), u"int a;\n/* no intte */\nint b;");
  Render();
  for (int32_t pos = 13; pos < 16; ++pos) EXPECT_EQ(fore(pos), kGreen) << pos;
  // A comment typed before the last line's keyword: unclosed it colours nothing, closed it is
  // a comment and the keyword after it is still one.
  const int32_t last = store.LineStart(2);
  EXPECT_EQ(fore(last), kBlue);
  view_->SetSelection(last, last, last);
  QTest::keyClicks(view_.get(), QStringLiteral("/*"));
  Render();
  EXPECT_EQ(fore(last), 0u);
  EXPECT_EQ(fore(last + 2), kBlue);
  QTest::keyClicks(view_.get(), QStringLiteral("*/"));
  Render();
  EXPECT_EQ(fore(last), kGreen);
  EXPECT_EQ(fore(last + 4), kBlue);
}

TEST_F(HighlightPaintTest, ModeZeroRemovesTheColours) {
  Make(u"int x; /* c */");
  const QImage first = Render();
  EXPECT_GT(Count(first, Cells(0, 3, 0), kBlue), 5);
  HighlightDefinition none;
  ASSERT_TRUE(SetHighlightMode(*doc_, none));
  view_->OnHighlightModeChanged();
  const QImage image = Render();
  EXPECT_EQ(Count(image, Cells(0, 3, 0), kBlue), 0);
  EXPECT_EQ(Count(image, Cells(7, 7, 0), kGreen), 0);
  EXPECT_GT(Count(image, Cells(0, 3, 0), 0x000000, 60), 3);
}

}  // namespace

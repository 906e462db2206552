// Scrolling a view: the scroll bars' ranges follow the rows and the page, moving a bar moves
// the top row or the horizontal offset, and the wheel moves by a tenth of a page (at least two
// rows) without moving the caret.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "view/MyEditView.h"
#include "view/StringTextSource.h"

namespace {

class ScrollTest : public ::testing::Test {
protected:
  // text_ is declared before view_, so view_ is destroyed first and never outlives the text source
  // it is handed.
  void Make(const std::u16string& body, QSize size) {
    text_.SetText(body);
    ViewSettings settings;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    view_ = std::make_unique<CMyEditView>(settings);
    view_->resize(size);
    view_->show();
    view_->SetTextSource(&text_);
  }
  void Wheel(int delta) {
    // The event goes to the viewport with a vertical angle delta, where 120 is one notch; the
    // tests show that a negative delta raises topRow.
    QWheelEvent event(QPointF(20, 20), view_->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view_->viewport(), &event);
  }
  StringTextSource text_;
  std::unique_ptr<CMyEditView> view_;
};

std::u16string Lines(int n, const std::u16string& line = u"text") {
  std::u16string body;
  for (int i = 0; i < n; ++i) body += line + u"\n";
  return body;
}

TEST_F(ScrollTest, VerticalBarFollowsRowsAndMovesTheTopRow) {
  Make(Lines(200), QSize(400, 300));
  const CLayoutModel& l = view_->Layout();
  QScrollBar* bar = view_->verticalScrollBar();
  ASSERT_GT(l.pageLines, 3);
  // Each of the 200 lines ends in a line feed, so an empty 201st row follows them.
  EXPECT_EQ(l.rowCount, 201);
  EXPECT_TRUE(bar->isEnabled());
  // The top row can go to rowCount - pageLines + 1, so a page scrolled to the end shows one row
  // beyond the last one, row 200.
  EXPECT_EQ(bar->maximum(), 201 - l.pageLines + 1);
  bar->setValue(57);
  EXPECT_EQ(l.topRow, 57);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // A page step moves by pageLines - 1, so one row of the previous page stays in view.
  EXPECT_EQ(l.topRow, 57 + l.pageLines - 1);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(l.topRow, 201 - l.pageLines + 1);
}

TEST_F(ScrollTest, ShortTextDisablesTheBars) {
  Make(u"one\ntwo", QSize(400, 300));
  EXPECT_FALSE(view_->verticalScrollBar()->isEnabled());
  EXPECT_FALSE(view_->horizontalScrollBar()->isEnabled());
}

TEST_F(ScrollTest, HorizontalBarScrollsByCells) {
  Make(Lines(3, std::u16string(300, u'w')), QSize(400, 300));
  const CLayoutModel& l = view_->Layout();
  QScrollBar* bar = view_->horizontalScrollBar();
  // The range in cells equals the 300 cells of the widest line.
  EXPECT_EQ(l.hScrollMax, 300);
  EXPECT_TRUE(bar->isEnabled());
  bar->setValue(12);
  EXPECT_EQ(l.hScroll, 12);
  EXPECT_EQ(l.XOrigin(), l.leftMargin - 12 * l.charWidth);
  view_->ToggleWrap();  // wrapping has nothing to scroll sideways
  EXPECT_EQ(l.hScroll, 0);
  EXPECT_EQ(l.hScrollMax, 0);
  EXPECT_FALSE(bar->isEnabled());
}

TEST_F(ScrollTest, WheelMovesRowsAndLeavesTheCaret) {
  struct Case {
    int line;
    int height;  // decides the page: small pages step by two rows
  } cases[] = {{__LINE__, 200}, {__LINE__, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(Lines(500), QSize(400, c.height));
    const CLayoutModel& l = view_->Layout();
    // Pages of 20 lines or more step by a tenth of the page, for example 4 rows for 45 lines;
    // smaller pages step by 2.
    const int step = l.pageLines >= 20 ? l.pageLines / 10 : 2;
    view_->SetCaret(5);
    Wheel(-120);
    EXPECT_EQ(l.topRow, step);
    EXPECT_EQ(view_->verticalScrollBar()->value(), step);
    // A notch down and a notch up cancel each other; the two notches up after that bring topRow
    // back to 0 and hold it there, while the caret stays at 5 throughout.
    Wheel(-120);
    Wheel(120);
    EXPECT_EQ(l.topRow, step);
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(l.topRow, 0);
    EXPECT_EQ(l.caret, 5);
  }
}

}  // namespace

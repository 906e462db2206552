// The editing view with its document under the offscreen platform: real key, mouse, input
// method and clipboard events going through the view's handlers into the text, the caret, the
// selection and the undo history.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

namespace {

class EditingViewTest : public ::testing::Test {
protected:
  // Rebuilds the document and view from scratch for each call, so a test can call it more than
  // once (KeySequences does so per case). The window must be exposed and active before focus is
  // set, or key events sent to the view would not reach it. An ASSERT here returns only from Make,
  // not from the calling test.
  void Make(const std::u16string& text, bool crlf = true) {
    window_.reset();  // the old view goes before its document
    doc_ = std::make_unique<CScribewrenDoc>();
    doc_->OnNewDocument();
    doc_->text.Assign(text);
    ViewSettings settings;
    settings.crlfMode = crlf;
    settings.tabSize = 4;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    window_ = std::make_unique<QWidget>();
    // The layout and both widgets become children of window_, so resetting window_ deletes them;
    // view_ and other_ are non-owning pointers into that tree.
    auto* layout = new QVBoxLayout(window_.get());
    view_ = new CScribewrenView(settings, doc_.get());
    other_ = new QLineEdit;  // something else that could take the focus
    layout->addWidget(view_);
    layout->addWidget(other_);
    window_->resize(480, 360);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    view_->OnDocumentReloaded();
    view_->setFocus();
    view_->SetActive(true);
  }
  void TearDown() override {
    window_.reset();  // the view before its document
    doc_.reset();
  }
  std::u16string Text() const { return doc_->text.Text(); }
  // Called through QWidget so the view's override of the public virtual query is reached by
  // dispatch; positions and rectangles come back in view coordinates, not viewport ones.
  QVariant Query(Qt::InputMethodQuery query) const { return static_cast<QWidget*>(view_)->inputMethodQuery(query); }
  const CLayoutModel& L() const { return view_->Layout(); }
  // The middle of cell `col` of screen row `row`, in viewport coordinates.
  QPoint Cell(double col, int row) const {
    // The x is col * charWidth + 1 past the margin, and y is the middle of the row; with a
    // charWidth of 8, col 3.5 gives 29 pixels past leftMargin, inside cell 3.
    return QPoint(L().leftMargin + static_cast<int>(col * L().charWidth) + 1,
                  L().topMargin + row * L().lineHeight + L().lineHeight / 2);
  }
  void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, mods, at);
  }
  // Sends a raw move with the held buttons set, so the view treats it as a drag and not a hover.
  void Move(QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, at, view_->viewport()->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &move);
  }
  // doc_ is declared before window_, so default destruction would also drop the view first;
  // TearDown and Make make that order explicit.
  std::unique_ptr<CScribewrenDoc> doc_;
  std::unique_ptr<QWidget> window_;
  CScribewrenView* view_ = nullptr;
  QLineEdit* other_ = nullptr;
};

// One key press: a key with modifiers, or text typed key by key.
struct Press {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  const char* text = nullptr;
};
Press Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {key, mods, nullptr}; }
Press Typed(const char* text) { return {Qt::Key_unknown, Qt::NoModifier, text}; }

TEST_F(EditingViewTest, KeySequences) {
  // line holds __LINE__ so SCOPED_TRACE names the failing row. The caret starts as an empty
  // selection. For example, Return in "ab" at 1 with CRLF mode gives "a\r\nb" and caret 3, past
  // both inserted units.
  struct Case {
    int line;
    std::u16string start;
    int32_t caret;
    std::vector<Press> keys;
    std::u16string text;
    int32_t expectCaret, anchor, selEnd;
    size_t undoSteps;  // steps that can be undone afterwards (a pending group counts once)
  } cases[] = {
      {__LINE__, u"", 0, {Typed("ab cd")}, u"ab cd", 5, 5, 5, 2},
      {__LINE__, u"abc", 3, {Key(Qt::Key_Backspace), Key(Qt::Key_Backspace)}, u"a", 1, 1, 1, 1},
      {__LINE__, u"abc", 0, {Key(Qt::Key_Delete)}, u"bc", 0, 0, 0, 1},
      {__LINE__, u"ab", 1, {Key(Qt::Key_Return)}, u"a\r\nb", 3, 3, 3, 1},
      {__LINE__, u"ab", 1, {Key(Qt::Key_Enter)}, u"a\r\nb", 3, 3, 3, 1},
      {__LINE__, u"abc\r\nxy", 0, {Key(Qt::Key_End), Key(Qt::Key_Right), Key(Qt::Key_Right)}, u"abc\r\nxy", 6, 6, 6, 0},
      {__LINE__, u"abcdef", 1, {Key(Qt::Key_Right, Qt::ShiftModifier), Key(Qt::Key_Right, Qt::ShiftModifier)},
       u"abcdef", 3, 1, 3, 0},
      {__LINE__, u"abc\ndef", 5, {Key(Qt::Key_Home, Qt::ShiftModifier), Key(Qt::Key_Up, Qt::ShiftModifier)},
       u"abc\ndef", 0, 5, 0, 0},
      {__LINE__, u"ab\ncd", 1, {Key(Qt::Key_Down), Key(Qt::Key_Home, Qt::ControlModifier)}, u"ab\ncd", 3, 3, 3, 0},
      // Ctrl without Alt never types; the key goes to the window's commands instead.
      {__LINE__, u"ab", 2, {Key(Qt::Key_B, Qt::ControlModifier)}, u"ab", 2, 2, 2, 0},
      {__LINE__, u"ab", 2, {Key(Qt::Key_B, Qt::AltModifier)}, u"ab", 2, 2, 2, 0},
      // Tab types a tab with nothing selected and stays in the view.
      {__LINE__, u"ab", 1, {Key(Qt::Key_Tab)}, u"a\tb", 2, 2, 2, 1},
      {__LINE__, u"ab\ncd", 0, {Key(Qt::Key_Down, Qt::ShiftModifier), Key(Qt::Key_Tab)}, u"\tab\n\tcd", 5, 0, 7, 1},
      {__LINE__, u"\tab\n\tcd", 0, {Key(Qt::Key_Down, Qt::ShiftModifier), Key(Qt::Key_Backtab, Qt::ShiftModifier)},
       u"ab\ncd", 3, 0, 5, 1},
      // Page Down leaves the caret where it is.
      {__LINE__, u"a\nb\nc", 1, {Key(Qt::Key_PageDown)}, u"a\nb\nc", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(c.start);
    // Anchor, selection end and caret all equal: an empty selection at the caret.
    view_->SetSelection(c.caret, c.caret, c.caret);
    for (const Press& p : c.keys) {
      if (p.text)
        QTest::keyClicks(view_, QString::fromUtf8(p.text));
      else
        QTest::keyClick(view_, p.key, p.mods);
    }
    // Checks that no key, Tab and Backtab included, moved the focus to the line edit.
    EXPECT_TRUE(view_->hasFocus());
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(view_->Caret(), c.expectCaret);
    EXPECT_EQ(view_->Selection().anchor, c.anchor);
    EXPECT_EQ(view_->Selection().selEnd, c.selEnd);
    size_t steps = 0;
    // Undoes until nothing is left, counting steps; ending on the start text shows each edit was
    // recorded in the history.
    while (view_->CanUndo()) {
      view_->Undo();
      ++steps;
    }
    EXPECT_EQ(steps, c.undoSteps);
    EXPECT_EQ(Text(), c.start);
    // The layout must still match the text after every undo.
    EXPECT_TRUE(view_->Layout().Check(view_->Text()));
  }
}

// Each row holds 11 units (ten digits and LF), so cell c of row r is offset 11r + c.
TEST_F(EditingViewTest, MouseClickDragShiftClickAndBox) {
  Make(u"0123456789\n0123456789\n0123456789\n0123456789\n");
  EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::IBeamCursor);
  Click(Cell(3.5, 1));
  // Row 1 begins at 11, and cell 3 gives 11 + 3 = 14.
  EXPECT_EQ(view_->Caret(), 14);
  EXPECT_TRUE(view_->Selection().Empty());
  Click(Cell(5, 2), Qt::ShiftModifier);
  EXPECT_EQ(view_->Selection().anchor, 14);
  // Shift-click keeps the anchor at 14 and moves the end to row 2, cell 5: 22 + 5 = 27.
  EXPECT_EQ(view_->Selection().selEnd, 27);

  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(2, 0));
  Move(Cell(4, 3), Qt::LeftButton);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(4, 3));
  EXPECT_EQ(view_->Selection().anchor, 2);
  // The drag runs from 0*11 + 2 = 2 to 3*11 + 4 = 37, and the caret follows the moving end.
  EXPECT_EQ(view_->Selection().selEnd, 37);
  EXPECT_EQ(view_->Caret(), 37);

  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(4, 1));
  Move(Cell(1, 3), Qt::LeftButton);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(1, 3));
  const CSelection& box = view_->Selection();
  // Ctrl-drag makes a box; it was dragged up and left, yet its edges come back ordered: top 1,
  // bottom 3, left 1, right 4.
  EXPECT_TRUE(box.boxMode);
  EXPECT_EQ(box.boxTop, 1);
  EXPECT_EQ(box.boxBottom, 3);
  EXPECT_EQ(box.boxLeft, 1);
  EXPECT_EQ(box.boxRight, 4);
  // Each box row ends with CRLF on the copy even though the document lines end in LF.
  EXPECT_EQ(view_->SelectedQString(), QStringLiteral("123\r\n123\r\n123\r\n"));
}

TEST_F(EditingViewTest, DoubleClickSelectsWords) {
  Make(u"say hello.");
  // Cell 5 of row 0 lies inside "hello"; the two expectations show that a second double-click at
  // the same place narrows "hello." to "hello".
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(5, 0));
  EXPECT_EQ(view_->SelectedQString(), QStringLiteral("hello."));
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(5, 0));
  EXPECT_EQ(view_->SelectedQString(), QStringLiteral("hello"));
}

TEST_F(EditingViewTest, DraggingPastTheTopScrollsUp) {
  std::u16string body;
  for (int i = 0; i < 200; ++i) body += u"line\n";
  Make(body);
  view_->verticalScrollBar()->setValue(100);
  // Setting the scroll bar moves the layout's first visible row directly.
  ASSERT_EQ(L().topRow, 100);
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(1, 2));
  Move(QPoint(20, -20), Qt::LeftButton);  // four rows per tick above the window
  // Long enough for the drag timer to fire more than once while the pointer stays above the
  // viewport.
  QTest::qWait(180);
  EXPECT_LT(L().topRow, 100);
  // The scroll bar has to follow the rows scrolled by the drag.
  EXPECT_EQ(view_->verticalScrollBar()->value(), L().topRow);
  const int32_t top = L().topRow;
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, -20));
  QTest::qWait(120);
  EXPECT_EQ(L().topRow, top);  // released: no more scrolling
  // The drag went upward, so the selection end lies before its anchor.
  EXPECT_LT(view_->Selection().selEnd, view_->Selection().anchor);
}

TEST_F(EditingViewTest, TypingScrollsBackToTheCaret) {
  std::u16string body;
  for (int i = 0; i < 200; ++i) body += u"line\n";
  Make(body);
  // Page Down scrolls but leaves the caret at 0, as the KeySequences case shows.
  QTest::keyClick(view_, Qt::Key_PageDown);
  QTest::keyClick(view_, Qt::Key_PageDown);
  ASSERT_GT(L().topRow, 0);
  QTest::keyClicks(view_, QStringLiteral("x"));
  // Inserting at the caret brings the view back to row 0, where the edit happened.
  EXPECT_EQ(L().topRow, 0);
  EXPECT_EQ(Text().substr(0, 5), u"xline");
}

TEST_F(EditingViewTest, FocusOutForgetsModifiers) {
  Make(u"abc");
  QTest::keyPress(view_, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(view_->shiftDown);
  // processEvents delivers the focus change; the view then has to drop the Shift it saw pressed,
  // or later clicks would act as Shift-clicks.
  other_->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(view_->shiftDown);
  EXPECT_FALSE(view_->ctrlDown);
}

TEST_F(EditingViewTest, InputMethodPreeditThenCommitAsOneStep) {
  Make(u"ab");
  view_->SetSelection(1, 1, 1);
  EXPECT_TRUE(Query(Qt::ImEnabled).toBool());
  EXPECT_EQ(Query(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
  EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 1);

  // A two-character composition whose input-method cursor sits after it (position 2, length 1).
  QInputMethodEvent composing(QStringLiteral("\u306b\u307b"),
                              {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
  QApplication::sendEvent(view_, &composing);
  EXPECT_EQ(Text(), u"ab");  // the composition stays out of the text
  EXPECT_EQ(view_->Preedit(), QStringLiteral("\u306b\u307b"));
  // The composition is not an edit, so there is nothing to undo.
  EXPECT_FALSE(view_->CanUndo());
  // The candidate window opens at the caret: a rectangle one row high at the caret's place.
  const QRect rect = Query(Qt::ImCursorRectangle).toRect();
  const PixelPoint at = L().CaretPoint(view_->Text());
  // CaretPoint is in viewport coordinates; the query answer is in view coordinates, so the point
  // is mapped before comparing.
  const QPoint caret = view_->viewport()->mapTo(view_, QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
  EXPECT_EQ(rect.topLeft(), caret);
  EXPECT_EQ(rect.height(), L().lineHeight);

  // The composition is painted at the caret, underlined, over what stands there.
  QImage image(view_->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    view_->Paint(painter);
  }
  // The underline is looked for two pixels above the bottom of the caret's row.
  const int underline = view_->CaretPixel().y() + L().lineHeight - 2;
  int dark = 0;
  // The scan covers four cells, the width the test expects for the two composed characters, and
  // allows two light pixels.
  for (int x = view_->CaretPixel().x(); x < view_->CaretPixel().x() + 4 * L().charWidth; ++x)
    if (qGray(image.pixel(x, underline)) < 100) ++dark;
  EXPECT_GE(dark, 4 * L().charWidth - 2);

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u65e5\u672c"));
  QApplication::sendEvent(view_, &commit);
  EXPECT_EQ(Text(), u"a\u65e5\u672cb");
  // The caret moves past the two inserted units: 1 + 2 = 3.
  EXPECT_EQ(view_->Caret(), 3);
  EXPECT_TRUE(view_->Preedit().isEmpty());
  view_->Undo();
  EXPECT_EQ(Text(), u"ab");  // the whole commit in one step
  EXPECT_FALSE(view_->CanUndo());
}

TEST_F(EditingViewTest, InputMethodCommitReplacingTextAroundTheCaret) {
  Make(u"kana");
  view_->SetSelection(4, 4, 4);
  QInputMethodEvent commit;
  // Replacement starts 4 units before the caret at 4 and spans 4 units, so all of "kana" is
  // replaced by the committed text.
  commit.setCommitString(QStringLiteral("\u304b\u306a"), -4, 4);
  QApplication::sendEvent(view_, &commit);
  EXPECT_EQ(Text(), u"\u304b\u306a");
  view_->Undo();
  EXPECT_EQ(Text(), u"kana");
}

TEST_F(EditingViewTest, ClipboardBothWays) {
  Make(u"one two\nthree four\n");
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Anchor 0 and end 3 cover "one".
  view_->SetSelection(0, 3, 3);
  view_->Copy();
  EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
  view_->SetSelection(4, 7, 7);
  view_->Cut();
  EXPECT_EQ(clipboard->text(), QStringLiteral("two"));
  EXPECT_EQ(Text(), u"one \nthree four\n");
  clipboard->setText(QStringLiteral("\u65e5\u672c\u8a9e"));
  EXPECT_TRUE(view_->CanPaste());
  // Paste goes at the caret left by the cut, offset 4.
  view_->Paste();
  EXPECT_EQ(Text(), u"one \u65e5\u672c\u8a9e\nthree four\n");
  clipboard->clear();
  EXPECT_FALSE(view_->CanPaste());
  // CanPaste is false here, and Paste leaves the text as it was.
  view_->Paste();  // nothing on the clipboard: nothing happens
  EXPECT_EQ(Text(), u"one \u65e5\u672c\u8a9e\nthree four\n");
}

TEST_F(EditingViewTest, BoxCutPutsPlainLinesOnTheClipboard) {
  Make(u"abcdef\nab\nabcdefgh\n");
  // The box spans cells 2 to 4 of rows 0 to 2.
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(2, 0));
  Move(Cell(4, 2), Qt::LeftButton);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(4, 2));
  view_->Cut();
  // Row 1 ("ab") is too short to reach the box, so it gives an empty line between the two "cd".
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cd\r\n\r\ncd\r\n"));
  EXPECT_EQ(Text(), u"abef\nab\nabefgh\n");
  // After the cut the selection is no longer a box.
  EXPECT_FALSE(view_->Selection().boxMode);
  view_->Undo();
  EXPECT_EQ(Text(), u"abcdef\nab\nabcdefgh\n");  // one undo for the whole box
}

TEST_F(EditingViewTest, CommandStatesFollowSelectionAndHistory) {
  Make(u"abc");
  // Only the count of emitted changes is checked; their arguments are not.
  QSignalSpy states(view_, &CMyEditView::editStateChanged);
  EXPECT_FALSE(view_->CanCopy());
  EXPECT_FALSE(view_->CanUndo());
  QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(view_->CanCopy());
  EXPECT_TRUE(view_->CanCut());
  EXPECT_GE(states.count(), 1);
  QTest::keyClicks(view_, QStringLiteral("x"));
  // Typing replaced the one-character selection, so nothing is left to copy.
  EXPECT_FALSE(view_->CanCopy());
  EXPECT_TRUE(view_->CanUndo());
  EXPECT_FALSE(view_->CanRedo());
  view_->Undo();
  EXPECT_TRUE(view_->CanRedo());
  EXPECT_FALSE(view_->CanFormat());  // highlight mode 0
  doc_->highlightMode = 1;
  view_->SelectAll();
  // With highlight mode 1 and everything selected, formatting becomes possible.
  EXPECT_TRUE(view_->CanFormat());
}

TEST_F(EditingViewTest, LineEndModeCommands) {
  Make(u"ab\r\ncd");
  view_->SetCrlfMode(false);
  view_->SetSelection(2, 2, 2);
  QTest::keyClick(view_, Qt::Key_Right);
  // In LF mode CR and LF are two characters, so one Right from 2 stops at 3, between them.
  EXPECT_EQ(view_->Caret(), 3);  // onto the LF: the CR is a character of its own now
  QTest::keyClick(view_, Qt::Key_Return);
  // Return inserts a lone LF at 3, giving "ab\r" + "\n" + "\ncd".
  EXPECT_EQ(Text(), u"ab\r\n\ncd");
  view_->SetCrlfMode(true);
  // Switching back to CRLF mode must leave the layout consistent with a text that now holds a CRLF
  // followed by a lone LF.
  EXPECT_TRUE(view_->Layout().Check(view_->Text()));
}

}  // namespace

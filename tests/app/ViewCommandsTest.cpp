// The view commands of the frame on the active document: case conversion, bookmarks with
// their keys, the context menu and its font command, and the status panes that follow the
// caret and the views.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "DialogTestSupport.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/ViewCommands.h"
#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

namespace {

// Fixture around one frame built from the default settings. Documents are written into dir_ and
// opened through the frame, and actions are looked up by command id.
class ViewCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    frame_ = FrameWith(DefaultSettings(), &saved_);
    // Answers No to every save prompt, so documents changed by a test close without a modal box at
    // teardown.
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
    // The view-command object is found among the frame's children. The context-menu test replaces
    // its showMenu and chooseFont hooks.
    commands_ = frame_->findChild<CViewCommands*>();
  }
  // Destroys the frame, and with it its windows and documents, while the temporary directory still
  // exists.
  void TearDown() override { frame_.reset(); }
  // Each call writes a fresh file, doc1.txt, doc2.txt and so on, so documents never share a path.
  // Any encoding other than exactly "UTF-8" writes the text as Latin-1 bytes. The return value is
  // whatever OpenDocument returns.
  CChildFrame* Open(const QString& text, const char* encoding = "UTF-8") {
    QFile file(dir_.filePath(QStringLiteral("doc%1.txt").arg(++documents_)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(encoding) == "UTF-8" ? text.toUtf8() : text.toLatin1());
    file.close();
    return frame_->OpenDocument(file.fileName());
  }
  // Key clicks and context-menu events need a window that is exposed and active, so tests that
  // send them call this first.
  void ShowFrame() {
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  }
  bool Enabled(int id) { return frame_->Action(id)->isEnabled(); }
  void Trigger(int id) { frame_->Action(id)->trigger(); }
  static std::u16string Text(CChildFrame* child) { return child->Document()->text.Text(); }

  QTemporaryDir dir_;
  // Given to FrameWith with the default settings; the tests here do not read it.
  std::vector<QuillmorphSettings> saved_;
  std::unique_ptr<CMainFrame> frame_;
  CViewCommands* commands_ = nullptr;
  // Counter for Open's file names; the first file is doc1.txt.
  int documents_ = 0;
};

TEST_F(ViewCommandsTest, CaseConversionOfTheSelection) {
  CChildFrame* child = Open(QStringLiteral("Mixed Case text"));
  EXPECT_FALSE(Enabled(cmd::ToUpper));  // nothing selected
  EXPECT_FALSE(Enabled(cmd::ToLower));
  // Selects the first ten characters, "Mixed Case". Because the menu state is read next,
  // UpdateCommandUi is called to recompute it after a selection set through the view API.
  child->View()->SetSelection(0, 10, 10);
  frame_->UpdateCommandUi();
  ASSERT_TRUE(Enabled(cmd::ToUpper));
  Trigger(cmd::ToUpper);
  EXPECT_EQ(Text(child), u"MIXED CASE text");
  Trigger(cmd::ToLower);
  EXPECT_EQ(Text(child), u"mixed case text");
  // The selection end stays at 10 after both conversions.
  EXPECT_EQ(child->View()->Selection().To(), 10);
  // Each conversion is its own undo step: two Undos go back through the upper-case text to the
  // original.
  Trigger(cmd::Undo);
  EXPECT_EQ(Text(child), u"MIXED CASE text");
  Trigger(cmd::Undo);
  EXPECT_EQ(Text(child), u"Mixed Case text");
}

TEST_F(ViewCommandsTest, BookmarkKeys) {
  CChildFrame* child = Open(QStringLiteral("l0\nl1\nl2\nl3"));
  ShowFrame();
  CScribewrenView* view = child->View();
  EXPECT_TRUE(Enabled(cmd::ToggleBookmark));
  EXPECT_FALSE(Enabled(cmd::NextBookmark));  // no bookmark yet
  view->SetSelection(6, 6, 6);
  QTest::keyClick(view, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(child->Document()->text.LineState(2), kLineBookmark);
  EXPECT_TRUE(Enabled(cmd::NextBookmark));
  EXPECT_TRUE(Enabled(cmd::PrevBookmark));
  view->SetSelection(0, 0, 0);
  QTest::keyClick(view, Qt::Key_F2);
  EXPECT_EQ(view->Caret(), 6);
  QTest::keyClick(view, Qt::Key_F2);  // none below: the caret stays
  EXPECT_EQ(view->Caret(), 6);
  view->SetSelection(10, 10, 10);
  QTest::keyClick(view, Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(view->Caret(), 6);
  // The caret is at 6, on the bookmarked line, so Ctrl+F2 clears the bookmark again.
  QTest::keyClick(view, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(child->Document()->text.LineState(2), 0);
  EXPECT_FALSE(Enabled(cmd::NextBookmark));
}

TEST_F(ViewCommandsTest, ContextMenuOffersTheEditCommandsAndTheFont) {
  CChildFrame* child = Open(QStringLiteral("abc"));
  ShowFrame();
  CScribewrenView* view = child->View();
  view->SetSelection(1, 1, 1);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));  // Paste needs text to paste
  QStringList shown;
  QMenu* last = nullptr;
  // Replaces showing the popup. It records each entry, with "-" for separators and " (grey)" for
  // disabled actions, while the menu still exists.
  commands_->showMenu = [&](QMenu& menu, const QPoint&) {
    shown.clear();
    for (QAction* a : menu.actions())
      shown << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (grey)"));
    last = &menu;
  };
  // Sends the event synchronously to the viewport, half-way across and 5 pixels down, as a mouse
  // right click would arrive.
  const auto rightClick = [view] {
    const QPoint at(view->viewport()->width() / 2, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  rightClick();
  // With a fresh document and only a caret, Undo, Redo, Cut and Copy are disabled. Paste is
  // enabled because of the clipboard text set above.
  EXPECT_EQ(shown, (QStringList{"&Undo (grey)", "&Redo (grey)", "-", "&Cut (grey)", "C&opy (grey)", "&Paste",
                                "-", "Select &All", "-", "Select &Font"}))
      << shown.join(u'|').toStdString();
  EXPECT_EQ(view->Caret(), 1);  // a right click moves neither caret nor selection
  // Typing makes Undo available, which the next menu shows.
  QTest::keyClicks(view, QStringLiteral("x"));
  rightClick();
  ASSERT_GE(shown.size(), 2);
  EXPECT_EQ(shown.mid(0, 2), (QStringList{"&Undo", "&Redo (grey)"})) << shown.join(u'|').toStdString();

  // Choosing from the menu runs the command on the view.
  commands_->showMenu = [](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions())
      if (a->text() == QStringLiteral("Select &All")) a->trigger();
  };
  rightClick();
  // The typed x makes the text four characters long, so Select All ends at 4.
  EXPECT_EQ(view->Selection().To(), 4);

  // The font belongs to this view alone: neither the settings nor other views take it.
  CChildFrame* other = Open(QStringLiteral("other"));
  // Opening the other document made it active; the font command must act on child's view.
  frame_->MdiArea()->setActiveSubWindow(child);
  const QFont otherFont = other->View()->ViewFont();
  QFont chosen(QStringLiteral("DejaVu Serif"));
  chosen.setPixelSize(31);
  int asked = 0;
  // Replaces the font dialog: counts how often it is asked and always returns the 31-pixel font.
  commands_->chooseFont = [&](const QFont&) -> std::optional<QFont> {
    ++asked;
    return chosen;
  };
  commands_->showMenu = [](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions())
      if (a->text() == QStringLiteral("Select &Font")) a->trigger();
  };
  rightClick();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(view->ViewFont().pixelSize(), 31);
  // The layout follows the new font, so a line is at least as tall as its pixel size.
  EXPECT_GE(view->Layout().lineHeight, 31);
  EXPECT_EQ(other->View()->ViewFont(), otherFont);
  EXPECT_EQ(frame_->Settings().font, DefaultSettings().font);
}

TEST_F(ViewCommandsTest, StatusPanesFollowTheCaret) {
  // Pane 2 shows the character under the caret as a four-digit hex code, or "CODE--" while no
  // document is open.
  QLabel* code = frame_->StatusPane(2);
  EXPECT_EQ(code->text(), QStringLiteral("CODE--"));
  CChildFrame* child = Open(QString::fromUtf16(u"A\u3042"));
  CScribewrenView* view = child->View();
  EXPECT_EQ(code->text(), QStringLiteral("0x0041"));
  view->SetSelection(1, 1, 1);
  EXPECT_EQ(code->text(), QStringLiteral("0x3042"));
  view->SetSelection(2, 2, 2);  // at the end: the pane keeps its text
  EXPECT_EQ(code->text(), QStringLiteral("0x3042"));
  // Pane 3 names the document's encoding.
  EXPECT_EQ(frame_->StatusPane(3)->text(), QStringLiteral("UTF8"));

  // The performance pane empties when a view goes.
  frame_->SetLastElapsedText(QStringLiteral("0.500000"));
  child->close();
  // Lets the event loop process the close before pane 1 is read.
  QTest::qWait(20);
  EXPECT_EQ(frame_->StatusPane(1)->text(), QString());
}

}  // namespace

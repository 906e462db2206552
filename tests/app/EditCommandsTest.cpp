// The Edit menu on the active document: each item and its key enabled exactly when it can act,
// and acting on the active view when chosen; and the current document after opening, whether
// or not the frame was showing yet.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ProfileSettingsStore.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

namespace {

class EditCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The clipboard is shared by every test, so it is cleared first: Paste is enabled only while
    // the clipboard offers text, and the first test expects Paste to be disabled on a new
    // document.
    QGuiApplication::clipboard()->clear();
    frame_ = std::make_unique<CMainFrame>(
        std::make_unique<CProfileSettingsStore>(dir_.filePath(QStringLiteral("quillmorph.ini")).toStdU16String()));
    // Answering No to every save prompt lets an edited document be discarded when the frame goes
    // away, instead of stopping on a question.
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
  }
  // Members are destroyed only after TearDown, and in reverse order, so resetting here destroys
  // the frame while its temporary directory still exists.
  void TearDown() override { frame_.reset(); }
  bool Enabled(int id) { return frame_->Action(id)->isEnabled(); }
  void Trigger(int id) { frame_->Action(id)->trigger(); }
  std::u16string Text(CChildFrame* child) const { return child->Document()->text.Text(); }
  // Returns the full path so the caller can open it; the QFile closes when it goes out of scope,
  // so the bytes are in the file by the time the caller opens it.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir_.filePath(name);
  }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
  RecordingMessageSink messages_;
};

TEST_F(EditCommandsTest, EnabledExactlyWhenTheyCanAct) {
  for (int id : {cmd::Undo, cmd::Redo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::EditSelectAll, cmd::Format})
    EXPECT_FALSE(Enabled(id)) << id << " without a document";
  CChildFrame* child = frame_->NewDocument();
  CScribewrenView* view = child->View();
  // Select All is left out here because a new document already enables it, as the next check
  // shows.
  for (int id : {cmd::Undo, cmd::Redo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::Format})
    EXPECT_FALSE(Enabled(id)) << id << " on a new document";
  EXPECT_TRUE(Enabled(cmd::EditSelectAll));
  // A new document starts in CR-LF mode, and the two line-end actions are checked one at a time.
  EXPECT_TRUE(frame_->Action(cmd::CrLf)->isChecked());
  EXPECT_FALSE(frame_->Action(cmd::Lf)->isChecked());

  QTest::keyClicks(view, QStringLiteral("one two"));
  EXPECT_TRUE(Enabled(cmd::Undo));
  EXPECT_FALSE(Enabled(cmd::Redo));
  // Typing leaves the caret after the text with nothing selected, so Copy stays disabled until
  // Select All.
  EXPECT_FALSE(Enabled(cmd::EditCopy));

  Trigger(cmd::EditSelectAll);
  EXPECT_TRUE(Enabled(cmd::EditCut));
  EXPECT_TRUE(Enabled(cmd::EditCopy));
  Trigger(cmd::EditCopy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one two"));
  EXPECT_TRUE(Enabled(cmd::EditPaste));  // the clipboard now offers text

  Trigger(cmd::EditCut);
  EXPECT_EQ(Text(child), u"");
  // Cutting everything leaves an empty text with no selection, so Copy turns off again.
  EXPECT_FALSE(Enabled(cmd::EditCopy));
  Trigger(cmd::EditPaste);
  Trigger(cmd::EditPaste);
  EXPECT_EQ(Text(child), u"one twoone two");
  // The text went "one two" → cut → "" → paste → "one two" → paste → "one twoone two"; three undos
  // walk back through both pastes and the cut, landing on "one two", and the redo then repeats the
  // cut, giving "".
  Trigger(cmd::Undo);
  Trigger(cmd::Undo);
  Trigger(cmd::Undo);
  EXPECT_EQ(Text(child), u"one two");
  EXPECT_TRUE(Enabled(cmd::Redo));
  Trigger(cmd::Redo);
  EXPECT_EQ(Text(child), u"");

  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(Enabled(cmd::EditPaste));

  // After switching to LF, Return in the empty text inserts only "\n", not a CR-LF pair.
  Trigger(cmd::Lf);
  EXPECT_FALSE(view->Layout().crlfMode);
  EXPECT_TRUE(frame_->Action(cmd::Lf)->isChecked());
  EXPECT_FALSE(frame_->Action(cmd::CrLf)->isChecked());
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(Text(child), u"\n");

  // Format acts in the C highlight mode on a selection only.
  child->Document()->highlightMode = 1;
  Trigger(cmd::EditSelectAll);
  EXPECT_TRUE(Enabled(cmd::Format));
}

// The keys go through the frame's shortcuts, so the frame must be shown and active and the view
// must have focus before any key is sent.
TEST_F(EditCommandsTest, KeysOfTheEditMenu) {
  CChildFrame* child = frame_->NewDocument();
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  CScribewrenView* view = child->View();
  ASSERT_TRUE(view->hasFocus());
  QTest::keyClicks(view, QStringLiteral("abc"));
  // Ctrl+A and Ctrl+C copy "abc", and End collapses the selection; Ctrl+V and Shift+Insert then
  // each append a copy: "abc" → "abcabc" → "abcabcabc".
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_End);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Text(child), u"abcabcabc");
  // One undo removes only the last paste, and Ctrl+Y brings it back.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(child), u"abcabc");
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(child), u"abcabcabc");
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Text(child), u"");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abcabcabc"));
}

TEST_F(EditCommandsTest, DocumentOpenedBeforeTheFrameShowsIsCurrent) {
  // As at start-up: the file is opened while the frame is still hidden.
  const QString path = Write(QStringLiteral("notes.txt"), "notes\n");
  CChildFrame* child = frame_->OpenDocument(path);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(frame_->ActiveChild(), child);
  EXPECT_TRUE(Enabled(cmd::FileSave));
  EXPECT_TRUE(Enabled(cmd::FileClose));
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  // The short wait lets pending activation events run after showing, which could otherwise change
  // which child is current.
  QTest::qWait(1);
  EXPECT_EQ(frame_->ActiveChild(), child);
  EXPECT_TRUE(Enabled(cmd::FileSave));
  // A second document opened while the frame shows becomes the current one.
  CChildFrame* other = frame_->OpenDocument(Write(QStringLiteral("other.txt"), "other\n"));
  EXPECT_EQ(frame_->ActiveChild(), other);
  EXPECT_TRUE(other->View()->IsActive());
  EXPECT_FALSE(child->View()->IsActive());
  // Opening the first again brings it forward.
  EXPECT_EQ(frame_->OpenDocument(path), child);
  EXPECT_EQ(frame_->ActiveChild(), child);
  // The caret of the reopened child is at the start, so the saved file reads "xnotes\n"; this
  // shows Save wrote this child's text to its original path.
  QTest::keyClicks(child->View(), QStringLiteral("x"));
  Trigger(cmd::FileSave);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("xnotes\n"));
}

}  // namespace

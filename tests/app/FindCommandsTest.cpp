// Finding in the active document and the search-and-replace window: Ctrl+F with the selection
// as search text, F3 and Shift+F3 going round the text with every hit marked, OK replacing in
// the document, and the two histories ending in the settings file.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "DialogTestSupport.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/FindCommands.h"
#include "app/ProfileSettingsStore.h"
#include "app/ReplaceDlg.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

namespace {

// Each test works on its own frame and settings file in a temporary directory, so histories and
// lists never carry over between tests.
class FindCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Start();
  }
  void TearDown() override { frame_.reset(); }
  // Kept apart from SetUp so a test can build a second frame on the same settings file and see
  // what the first one saved. dialog_ belongs to the frame's CFindCommands child, so it must be
  // fetched again after every new frame.
  void Start() {
    frame_ = std::make_unique<CMainFrame>(std::make_unique<CProfileSettingsStore>(Ini().toStdU16String()));
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
    dialog_ = frame_->findChild<CFindCommands*>()->Dialog();
  }
  QString Ini() const { return dir_.filePath(QStringLiteral("quillmorph.ini")); }
  // Each call writes a new numbered file (doc1.txt, doc2.txt, …), so no two documents opened in
  // one test share a path.
  CChildFrame* Open(const QString& text) {
    QFile file(dir_.filePath(QStringLiteral("doc%1.txt").arg(++documents_)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    return frame_->OpenDocument(file.fileName());
  }
  // This only fills in the window's controls; nothing is searched until a command or button acts.
  // The regex flag always goes to check box 4, which starts checked, so a call that leaves it out
  // turns pattern mode off.
  void Search(const QString& text, bool regex = false) {
    Control<QComboBox>(dialog_, 1016)->setEditText(text);
    Control<QCheckBox>(dialog_, 4)->setChecked(regex);
  }
  bool Enabled(int id) { return frame_->Action(id)->isEnabled(); }
  static std::u16string Text(CChildFrame* child) { return child->Document()->text.Text(); }
  static std::pair<int, int> Selected(CChildFrame* child) {
    return {child->View()->Selection().From(), child->View()->Selection().To()};
  }
  // Returns the combo box entries from top to bottom, which for the histories is newest first.
  QStringList Items(int id) const {
    QStringList items;
    auto* box = Control<QComboBox>(dialog_, id);
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
  CReplaceDlg* dialog_ = nullptr;
  RecordingMessageSink messages_;
  int documents_ = 0;
};

TEST_F(FindCommandsTest, WindowStartsHiddenWithItsControls) {
  EXPECT_FALSE(dialog_->isVisible());
  // Find is disabled because no document is open yet.
  EXPECT_FALSE(Enabled(cmd::Find));
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Search and Replace"));
  EXPECT_TRUE(Control<QCheckBox>(dialog_, 4)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog_, 1004)->isEnabled());
  for (int id : {1, 2, 57636}) EXPECT_NE(Control<QPushButton>(dialog_, id), nullptr) << id;
}

TEST_F(FindCommandsTest, CtrlFShowsTheSelectionInDocumentOrder) {
  CChildFrame* child = Open(QStringLiteral("one two three"));
  // The anchor is 7 and the caret 4; in "one two three" that span is "two", and the window must
  // show it the same way whichever end the selection was made from.
  child->View()->SetSelection(7, 4, 4);  // made from right to left
  ASSERT_TRUE(Enabled(cmd::Find));
  frame_->Action(cmd::Find)->trigger();
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(dialog_->SearchText(), QStringLiteral("two"));
  // Cancel hides it; it comes back with its state.
  Control<QPushButton>(dialog_, 2)->click();
  EXPECT_FALSE(dialog_->isVisible());
  // Selecting "one" (0 to 3) before triggering Find again replaces the search text the window
  // kept.
  child->View()->SetSelection(0, 3, 3);
  frame_->Action(cmd::Find)->trigger();
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(dialog_->SearchText(), QStringLiteral("one"));
}

// In "cat dog cat dog" the hits for "dog" are 4–7 and 12–15, and the caret of a newly opened
// document is at 0.
TEST_F(FindCommandsTest, FindGoesRoundBothWaysAndMarksHits) {
  CChildFrame* child = Open(QStringLiteral("cat dog cat dog"));
  CScribewrenView* view = child->View();
  EXPECT_FALSE(Enabled(cmd::EditFind));  // nothing to search for yet
  Search(QStringLiteral("dog"));
  ASSERT_TRUE(Enabled(cmd::EditFind));
  struct Press {
    int line;
    bool backward;
    std::pair<int, int> selected;
    bool wrapped;
  } presses[] = {
      {__LINE__, false, {4, 7}, false},
      {__LINE__, false, {12, 15}, false},
      {__LINE__, false, {4, 7}, true},
      {__LINE__, true, {12, 15}, true},
      {__LINE__, true, {4, 7}, false},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.line);
    // With shiftDown set on the view, the same EditFind command searches backward.
    view->shiftDown = p.backward;
    frame_->Action(cmd::EditFind)->trigger();
    EXPECT_EQ(Selected(child), p.selected);
    EXPECT_EQ(view->Caret(), p.selected.first);
    EXPECT_EQ(frame_->statusBar()->currentMessage().startsWith(QStringLiteral("Passed")), p.wrapped);
  }
  // Reset so that every later trigger searches forward.
  view->shiftDown = false;
  // After a plain search the document holds mode 2 and the search text; the regex search below
  // leaves mode 1.
  EXPECT_EQ(child->Document()->text.searchMode, 2);
  EXPECT_EQ(child->Document()->text.searchText, u"dog");
  Search(QStringLiteral("c.t"), true);
  frame_->Action(cmd::EditFind)->trigger();
  // The last press left the selection at 4–7, so the forward pattern search skips the cat at 0 and
  // finds the one at 8–11.
  EXPECT_EQ(Selected(child), (std::pair<int, int>{8, 11}));
  EXPECT_EQ(child->Document()->text.searchMode, 1);
  Search(QStringLiteral("bird"));
  frame_->Action(cmd::EditFind)->trigger();
  // A miss leaves the selection where it was and reports the text in the status bar.
  EXPECT_EQ(Selected(child), (std::pair<int, int>{8, 11}));
  EXPECT_EQ(frame_->statusBar()->currentMessage(), QStringLiteral("\"bird\" was not found"));
  EXPECT_EQ(Items(1016), (QStringList{"bird", "c.t", "dog"}));  // each search once, newest first
}

TEST_F(FindCommandsTest, KeysFindForwardAndBackward) {
  CChildFrame* child = Open(QStringLiteral("ab ab ab"));
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  Search(QStringLiteral("ab"));
  CScribewrenView* view = child->View();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F3);
  // Starting from caret 0, two forward presses in "ab ab ab" select 0–2 and then 3–5.
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_EQ(Selected(child), (std::pair<int, int>{3, 5}));
  QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Selected(child), (std::pair<int, int>{0, 2}));
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_EQ(Selected(child), (std::pair<int, int>{3, 5}));
  // The window's own button searches forward whatever the view saw last.
  frame_->Action(cmd::Find)->trigger();
  Search(QStringLiteral("ab"));
  Control<QPushButton>(dialog_, 57636)->click();
  EXPECT_EQ(Selected(child), (std::pair<int, int>{6, 8}));
}

TEST_F(FindCommandsTest, OkReplacesAndMarksTheReplacement) {
  CChildFrame* child = Open(QStringLiteral("cat cat dog"));
  frame_->Action(cmd::Find)->trigger();
  auto* ok = Control<QPushButton>(dialog_, 1);
  // With an empty search text, OK is disabled.
  Search(QString());
  EXPECT_FALSE(ok->isEnabled());
  // Plain, on the selection only.
  child->View()->SetSelection(4, 11, 11);
  Search(QStringLiteral("cat"));
  Control<QComboBox>(dialog_, 1015)->setEditText(QStringLiteral("cow"));
  ok->click();
  // OK replaces without closing the window.
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(Text(child), u"cat cow dog");
  // After a plain replacement the document's search text becomes the replacement text, "cow".
  EXPECT_EQ(child->Document()->text.searchMode, 2);
  EXPECT_EQ(child->Document()->text.searchText, u"cow");
  // A pattern and a template, on the whole text.
  child->View()->SetSelection(0, 0, 0);
  // The pattern's first match in "cat cow dog" is "cat cow", and the template swaps its two
  // groups, giving "cow cat dog".
  Search(QStringLiteral("(c\\a+) (\\a+)"), true);
  Control<QComboBox>(dialog_, 1015)->setEditText(QStringLiteral("\\2 \\1"));
  ok->click();
  EXPECT_EQ(Text(child), u"cow cat dog");
  EXPECT_EQ(child->Document()->text.searchMode, 1);
  // After a pattern replacement the mode stays 1 but the search text is emptied, while the window
  // keeps its pattern.
  EXPECT_EQ(child->Document()->text.searchText, u"");
  EXPECT_EQ(dialog_->SearchText(), QStringLiteral("(c\\a+) (\\a+)"));
  EXPECT_EQ(Items(1015), (QStringList{"\\2 \\1", "cow"}));
  // Each replacement is one undo step.
  frame_->Action(cmd::Undo)->trigger();
  EXPECT_EQ(Text(child), u"cat cow dog");
  frame_->Action(cmd::Undo)->trigger();
  EXPECT_EQ(Text(child), u"cat cat dog");
}

TEST_F(FindCommandsTest, HistoriesReachTheSettingsFile) {
  CChildFrame* child = Open(QStringLiteral("abc def"));
  frame_->Action(cmd::Find)->trigger();
  // The searches abc, def, abc collapse to abc, def (newest first); the search behind the OK below
  // then moves def back to the top, so the saved order is def, abc.
  for (const char* text : {"abc", "def", "abc"}) {
    Search(QString::fromUtf8(text));
    frame_->Action(cmd::EditFind)->trigger();
  }
  child->View()->SetSelection(0, 0, 0);  // the whole text
  Search(QStringLiteral("def"));
  Control<QComboBox>(dialog_, 1015)->setEditText(QStringLiteral("xyz"));
  Control<QPushButton>(dialog_, 1)->click();
  EXPECT_EQ(Text(child), u"abc xyz");
  // The histories reach the file only once the frame is destroyed, so it is reset before the file
  // is read.
  frame_.reset();
  QuillmorphSettings saved;
  ASSERT_TRUE(LoadSettings(Ini().toStdU16String(), saved));
  EXPECT_EQ(saved.searchHistory, (std::vector<std::u16string>{u"def", u"abc"}));
  EXPECT_EQ(saved.replaceHistory, (std::vector<std::u16string>{u"xyz"}));

  // The next start lists them, and 52 distinct searches keep the newest 51.
  Start();
  EXPECT_EQ(Items(1016), (QStringList{"def", "abc"}));
  Open(QStringLiteral("text"));
  // Loaded def and abc plus s0 to s51 make 54 distinct entries; only the newest 51 survive, s51
  // down to s1, so s0, def and abc are dropped.
  for (int i = 0; i < 52; ++i) {
    Search(QStringLiteral("s%1").arg(i));
    frame_->Action(cmd::EditFind)->trigger();
  }
  EXPECT_EQ(Items(1016).size(), 51);
  frame_.reset();
  ASSERT_TRUE(LoadSettings(Ini().toStdU16String(), saved));
  ASSERT_EQ(saved.searchHistory.size(), 51u);
  EXPECT_EQ(saved.searchHistory.front(), u"s51");
  EXPECT_EQ(saved.searchHistory.back(), u"s1");
}

}  // namespace

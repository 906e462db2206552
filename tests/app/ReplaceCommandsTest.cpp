// The list commands, Step and the rule set on the active document: the selection or the whole
// text rewritten as one undo step, messages for undefined, missing and refused lists with the
// text left alone, list files read again when they change, and a long run stopped from its
// progress dialog with nothing changed.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "DialogTestSupport.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/EditBar.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

namespace {

class ReplaceCommandsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { frame_.reset(); }

  // A list file written as UTF-8 in the test's folder; its full path.
  std::u16string List(const QString& name, const QByteArray& lines) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines);
    return dir_.filePath(name).toStdU16String();
  }
  void Start() {
    frame_ = FrameWith(settings_);
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
  }
  // A document holding `text`, made current.
  CChildFrame* Open(const QString& text) {
    QFile file(dir_.filePath(QStringLiteral("doc%1.txt").arg(++documents_)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    CChildFrame* child = frame_->OpenDocument(file.fileName());
    EXPECT_NE(child, nullptr);
    return child;
  }
  bool Enabled(int id) { return frame_->Action(id)->isEnabled(); }
  void Trigger(int id) { frame_->Action(id)->trigger(); }
  static std::u16string Text(CChildFrame* child) { return child->Document()->text.Text(); }
  QStringList Messages() const {
    QStringList out;
    for (const auto& e : messages_.entries) out << QString::fromStdU16String(e.text);
    return out;
  }

  QTemporaryDir dir_;
  QuillmorphSettings settings_ = DefaultSettings();
  std::unique_ptr<CMainFrame> frame_;
  RecordingMessageSink messages_;
  int documents_ = 0;
};

TEST_F(ReplaceCommandsTest, ListCommandsRewriteSelectionOrWholeTextAsOneUndoStep) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "a b\nb c\n"), u"");
  settings_.regexLists[9].Set(10, ListKind::Regex, List("r10.txt", "\"(\\w+) (\\w+)\" \\2-\\1\n"), u"");
  settings_.plainLists[0].Set(1, ListKind::Plain, List("p1.txt", "cat chat\n# x y\n\ndog 'big dog'\n"), u"");
  settings_.plainLists[1].Set(2, ListKind::Plain, List("p2.txt", "ab X\nabc Y\nx y\ny z\n"), u"");
  Start();
  struct Case {
    int line;
    int id;
    const char* text;
    int anchor, selEnd;  // equal: nothing selected
    const char* expected;
    int selectedFrom, selectedTo;  // the selection afterwards
  } cases[] = {
      // Each rule sees the previous rule's output.
      {__LINE__, 118, "a-b-a", 0, 0, "c-c-c", 0, 0},
      {__LINE__, 128, "cat and dog", 0, 0, "chat and big dog", 0, 0},
      // Longest key first, no rescanning of what was written.
      {__LINE__, 130, "abcab xy", 0, 0, "YX yz", 0, 0},
      // Only the selected middle word; it stays selected in its new form.
      {__LINE__, 128, "cat cat cat", 4, 7, "cat chat cat", 4, 8},
      {__LINE__, 128, "cat cat cat", 7, 4, "cat chat cat", 4, 8},
      {__LINE__, 119, "one two three", 4, 13, "one three-two", 4, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CChildFrame* child = Open(QString::fromUtf8(c.text));
    CScribewrenDoc* doc = child->Document();
    CScribewrenView* view = child->View();
    const std::u16string before = Text(child);
    if (c.anchor != c.selEnd) view->SetSelection(c.anchor, c.selEnd, c.selEnd);
    const size_t steps = doc->UndoListSize();
    ASSERT_TRUE(Enabled(c.id));
    Trigger(c.id);
    EXPECT_EQ(QString::fromStdU16String(Text(child)), QString::fromUtf8(c.expected));
    EXPECT_EQ(doc->UndoListSize(), steps + 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->Selection().From(), c.selectedFrom);
    EXPECT_EQ(view->Selection().To(), c.selectedTo);
    Trigger(cmd::Undo);
    EXPECT_EQ(Text(child), before);
    EXPECT_EQ(doc->UndoListSize(), steps);
    child->close();
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
}

TEST_F(ReplaceCommandsTest, CaretKeepsItsOffsetWithinTheNewText) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "long x\n"), u"");
  Start();
  CChildFrame* child = Open(QStringLiteral("long long long"));
  child->View()->SetSelection(12, 12, 12);
  Trigger(118);
  EXPECT_EQ(Text(child), u"x x x");
  EXPECT_EQ(child->View()->Caret(), 5);
  EXPECT_TRUE(child->View()->Selection().Empty());
}

TEST_F(ReplaceCommandsTest, NothingRecordedWhenNothingChanges) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "zzz y\n"), u"");
  settings_.plainLists[0].Set(1, ListKind::Plain, List("p1.txt", "a b\n"), u"");
  Start();
  struct Case {
    int line;
    int id;
    const char* text;
  } cases[] = {
      {__LINE__, 118, "no match here"},
      {__LINE__, 128, "a"},  // one character: no list command changes it
      {__LINE__, 118, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CChildFrame* child = Open(QString::fromUtf8(c.text));
    const std::u16string before = Text(child);
    const size_t steps = child->Document()->UndoListSize();
    Trigger(c.id);
    EXPECT_EQ(Text(child), before);
    EXPECT_EQ(child->Document()->UndoListSize(), steps);
    EXPECT_FALSE(child->Document()->IsModified());
    child->close();
  }
}

TEST_F(ReplaceCommandsTest, ListCommandsEnabledOnlyForDefinedListsWithADocument) {
  settings_.regexLists[2].Set(3, ListKind::Regex, List("r3.txt", "a b\n"), u"");
  settings_.plainLists[9].Set(10, ListKind::Plain, List("p10.txt", "a b\n"), u"");
  Start();
  for (int id : {122, 129, cmd::Step, cmd::SearchReplaceSet}) EXPECT_FALSE(Enabled(id)) << id << " without a document";
  Open(QStringLiteral("aaa"));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Enabled(cmd::kRegexListCommands[i]), i == 2) << i;
    EXPECT_EQ(Enabled(cmd::kPlainListCommands[i]), i == 9) << i;
  }
  EXPECT_FALSE(Enabled(cmd::Step));  // list 1 is not defined
  EXPECT_FALSE(Enabled(cmd::SearchReplaceSet));  // the rule set has no row
  // Defining a list in the settings enables its command at the next update.
  frame_->Settings().regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "a b\n"), u"");
  emit frame_->listsChanged();
  frame_->UpdateCommandUi();
  EXPECT_TRUE(Enabled(118));
  EXPECT_TRUE(Enabled(cmd::Step));
}

TEST_F(ReplaceCommandsTest, ListProblemsLeaveTheTextAndHistoryAlone) {
  settings_.plainLists[0].Set(1, ListKind::Plain, dir_.filePath(QStringLiteral("missing.txt")).toStdU16String(), u"");
  settings_.regexLists[0].Set(1, ListKind::Regex, List("bad.txt", "a b\n*x y\n"), u"");
  settings_.regexLists[1].Set(2, ListKind::Regex, List("empty.txt", "\n\n"), u"");
  Start();
  struct Case {
    int line;
    int id;
    const char* message;  // the start of the message shown; empty: none
  } cases[] = {
      {__LINE__, 128, "the Replace1[missing.txt] not exist2"},
      {__LINE__, 118, "Regexpression have err"},
      {__LINE__, 120, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    messages_.entries.clear();
    CChildFrame* child = Open(QStringLiteral("a cat and a dog"));
    const size_t steps = child->Document()->UndoListSize();
    Trigger(c.id);
    EXPECT_EQ(Text(child), u"a cat and a dog");
    EXPECT_EQ(child->Document()->UndoListSize(), steps);
    EXPECT_FALSE(child->Document()->IsModified());
    if (*c.message) {
      ASSERT_EQ(Messages().size(), 1) << Messages().join(u'|').toStdString();
      EXPECT_EQ(Messages().front(), QString::fromUtf8(c.message));
    } else {
      EXPECT_TRUE(Messages().isEmpty());
    }
    child->close();
  }
}

TEST_F(ReplaceCommandsTest, ListFileReadAgainWhenItChanges) {
  const std::u16string path = List("p1.txt", "a b\n");
  settings_.plainLists[0].Set(1, ListKind::Plain, path, u"");
  Start();
  CChildFrame* child = Open(QStringLiteral("aaa"));
  Trigger(128);
  EXPECT_EQ(Text(child), u"bbb");
  List("p1.txt", "b c\n");
  // A later last-write time, whatever the file system's time resolution.
  std::filesystem::last_write_time(std::filesystem::path(path),
                                    std::filesystem::last_write_time(std::filesystem::path(path)) + std::chrono::seconds(5));
  Trigger(128);
  EXPECT_EQ(Text(child), u"ccc");
}

TEST_F(ReplaceCommandsTest, DirectionOfTheSettingsAppliesAfterAChange) {
  settings_.plainLists[0].Set(1, ListKind::Plain, List("p1.txt", "ab X\nabc Y\n"), u"");
  Start();
  CChildFrame* child = Open(QStringLiteral("YX"));
  frame_->Settings().direction = 1;
  emit frame_->listsChanged();
  Trigger(128);
  EXPECT_EQ(Text(child), u"abcab");
}

TEST_F(ReplaceCommandsTest, ElapsedTimeGoesToThePerformancePane) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "a b\n"), u"");
  Start();
  EXPECT_EQ(frame_->StatusPane(1)->text(), QStringLiteral("Performance Time"));
  Open(QStringLiteral("aaaa"));
  Trigger(118);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{6}$")).match(frame_->StatusPane(1)->text()).hasMatch())
      << frame_->StatusPane(1)->text().toStdString();
}

TEST_F(ReplaceCommandsTest, StepAppliesOneRuleAfterAnotherAndFillsTheStepBox) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "a b\nb c\n\"c\" \"d d\"\n"), u"");
  Start();
  CChildFrame* child = Open(QStringLiteral("ab"));
  QComboBox* box = frame_->EditBar()->StepBox();
  EXPECT_EQ(box->currentText(), QStringLiteral("0::--------"));
  struct Press {
    int line;
    const char* text;
    int position;
    const char* entry;
  } presses[] = {
      {__LINE__, "bb", 1, "0::a  =>  b"},
      {__LINE__, "cc", 2, "1::b  =>  c"},
      {__LINE__, "d dd d", 3, "2::c  =>  d d"},
      {__LINE__, "d dd d", 3, "2::c  =>  d d"},  // no rule 3: nothing changes, nothing added
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.line);
    Trigger(cmd::Step);
    EXPECT_EQ(QString::fromStdU16String(Text(child)), QString::fromUtf8(p.text));
    EXPECT_EQ(child->View()->stepPosition, p.position);
    EXPECT_EQ(box->currentText(), QString::fromUtf8(p.entry));
  }
  EXPECT_TRUE(frame_->statusBar()->currentMessage().startsWith(QStringLiteral("Step: list 1 has no rule 3;")))
      << frame_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(box->count(), 4);
  // Three steps, three undos.
  Trigger(cmd::Undo);
  Trigger(cmd::Undo);
  Trigger(cmd::Undo);
  EXPECT_EQ(Text(child), u"ab");
  // Choosing an entry sets the step position.
  emit box->textActivated(QStringLiteral("1::b  =>  c"));
  EXPECT_EQ(child->View()->stepPosition, 1);
  Trigger(cmd::Step);
  EXPECT_EQ(Text(child), u"ac");
}

TEST_F(ReplaceCommandsTest, RuleSetRewritesInOneUndoStep) {
  Start();
  struct Case {
    int line;
    bool regex, advanced;
    std::vector<std::pair<const char16_t*, const char16_t*>> rows;  // from row 0
    const char* expected;
  } cases[] = {
      {__LINE__, false, false, {{u"cat", u"dog"}}, "dog (x) dog"},
      {__LINE__, true, false, {{u"\\((\\w)\\)", u"[\\1]"}}, "cat [x] cat"},
      // Advanced: rows 1 and 2, up to the empty row 3; row 0 is not used.
      {__LINE__, false, true, {{u"cat", u"zzz"}, {u"cat", u"a"}, {u"a", u"b"}, {u"", u""}, {u"x", u"y"}}, "b (x) b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SearchReplaceRuleSet& set = frame_->Settings().ruleSet;
    set = SearchReplaceRuleSet{};
    set.isRegex = c.regex;
    set.advanced = c.advanced;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      set.search[r] = c.rows[r].first;
      set.replace[r] = c.rows[r].second;
    }
    CChildFrame* child = Open(QStringLiteral("cat (x) cat"));
    const size_t steps = child->Document()->UndoListSize();
    frame_->UpdateCommandUi();
    ASSERT_TRUE(Enabled(cmd::SearchReplaceSet));
    Trigger(cmd::SearchReplaceSet);
    EXPECT_EQ(QString::fromStdU16String(Text(child)), QString::fromUtf8(c.expected));
    EXPECT_EQ(child->Document()->UndoListSize(), steps + 1);
    Trigger(cmd::Undo);
    EXPECT_EQ(Text(child), u"cat (x) cat");
    child->close();
  }
}

// A long run is stopped from its progress dialog: the text, the selection, the caret, the
// undo history and the modified flag are as they were. The pattern backtracks without end on
// a long line, so only the cancel can stop it.
TEST_F(ReplaceCommandsTest, CancelledRunChangesNothing) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "q Q\n(a|aa)*c x\n"), u"");
  settings_.plainLists[0].Set(1, ListKind::Plain, List("p1.txt", "bbb ddd\n"), u"");
  Start();
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  // The c after the a's makes the pattern worth trying, and the b before it fails every try.
  const QString line = QString(4000, u'a') + QStringLiteral("b c");
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape);
    CChildFrame* child = Open(line + QStringLiteral("\nbbb"));
    CScribewrenDoc* doc = child->Document();
    CScribewrenView* view = child->View();
    Trigger(128);  // one step in the history before the run
    view->SetSelection(2, 4003, 4003);
    const std::u16string before = Text(child);
    const size_t steps = doc->UndoListSize();
    bool cancelled = false;
    WhenModal<QProgressDialog>([&cancelled, byEscape](QProgressDialog* dialog) {
      cancelled = true;
      if (byEscape)
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        dialog->findChild<QPushButton*>()->click();
    });
    Trigger(118);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Text(child), before);
    EXPECT_EQ(doc->UndoListSize(), steps);
    EXPECT_EQ(view->Selection().anchor, 2);
    EXPECT_EQ(view->Selection().selEnd, 4003);
    EXPECT_EQ(view->Caret(), 4003);
    // The history still holds what it held: the plain list's step undoes as before.
    Trigger(cmd::Undo);
    EXPECT_EQ(Text(child), (line + QStringLiteral("\nbbb")).toStdU16String());
    child->close();
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
}

TEST_F(ReplaceCommandsTest, KeysRunTheLists) {
  settings_.regexLists[0].Set(1, ListKind::Regex, List("r1.txt", "a b\n"), u"");
  settings_.regexLists[9].Set(10, ListKind::Regex, List("r10.txt", "b c\n"), u"");
  settings_.plainLists[1].Set(2, ListKind::Plain, List("p2.txt", "c d\n"), u"");
  Start();
  CChildFrame* child = Open(QStringLiteral("aaa"));
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  QTest::keyClick(child->View(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(Text(child), u"bbb");
  QTest::keyClick(child->View(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(Text(child), u"ccc");
  QTest::keyClick(child->View(), Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(Text(child), u"ddd");
  QTest::keyClick(child->View(), Qt::Key_3, Qt::AltModifier);  // list 3 is not defined
  EXPECT_EQ(Text(child), u"ddd");
}

}  // namespace

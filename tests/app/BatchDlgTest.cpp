// The batch dialog in the frame: opening it, collecting files through the file dialog, the
// ticks, the rule-set dialog, a preview with a file unticked, a run with its report, a cancel
// halfway through, and the undo of the run from the File menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/BatchDlg.h"
#include "app/BatchPreviewDlg.h"
#include "app/BatchReplaceDlg.h"
#include "app/CommandIds.h"
#include "app/DialogCommands.h"
#include "app/FilesDlg.h"
#include "batch/RunJournal.h"
#include "core/MessageSink.h"
#include "core/Utf.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Q turns a path into the QString the dialogs show by going through its narrow string() form, so
// the tests can compare paths with widget texts.
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// One call of a dialog's report callback; reports_ keeps them in call order, so a test can check
// both how many reports came and what each said.
struct Report {
  QString title, text, details;
};

class BatchDlgTest : public ::testing::Test {
protected:
  // XDG_STATE_HOME is pointed into the temporary directory before the frame is built, so anything
  // that reads it during the test finds a folder under dir_. The old value is saved so TearDown
  // can put it back.
  void SetUp() override {
    previousState_ = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((dir_.path() / "state").string()));
    // The list holds the single line "hello bye". The runs below expect it to turn "hello a" into
    // "bye a".
    list_ = dir_.Write("lists/hello.txt", "hello bye\n");
    QuillmorphSettings settings = DefaultSettings();
    // Regex list 1 uses that file and is offered as "Regular1-hello.txt". Plain list 2 names a
    // file that does not exist, under the name "gone"; it is offered as "Replace2-gone" and cannot
    // be loaded in the last test. The search history fills the rule-set dialog's pattern box, with
    // "older" first.
    settings.regexLists[0].Set(1, ListKind::Regex, Utf8ToUtf16(list_.string()), u"");
    settings.plainLists[1].Set(2, ListKind::Plain, u"/nowhere/gone.txt", u"gone");
    settings.searchHistory = {u"older", u"oldest"};
    // FrameWith keeps these settings in memory, so the dialogs can change them and the tests can
    // read them back from frame_->Settings().
    frame_ = FrameWith(settings);
  }
  void TearDown() override {
    // The frame is destroyed first, while XDG_STATE_HOME still points into dir_, and only then is
    // the variable restored.
    frame_.reset();
    qputenv("XDG_STATE_HOME", previousState_);
  }

  // A batch dialog as the batch command makes it, its reports recorded.
  std::unique_ptr<CBatchDlg> MakeDialog() {
    // The dialog gets the frame's live settings, so what it changes can be seen in
    // frame_->Settings(). Its report callback is replaced to record into reports_. It is shown
    // without exec(), so the tests drive it directly instead of through WhenModal.
    auto dialog = std::make_unique<CBatchDlg>(frame_->Settings(), DefaultJournalDirectory(), frame_.get());
    dialog->report = [this](const QString& title, const QString& text, const QString& details) {
      reports_.push_back({title, text, details});
    };
    dialog->show();
    return dialog;
  }
  // Moves one available entry to the chosen list: it selects only the entry whose text matches
  // exactly and clicks button 1046. The ASSERT fails the test when the text matches no entry or
  // more than one, but it only returns from Choose.
  static void Choose(CBatchDlg& dialog, const QString& entry) {
    auto* available = Control<QListWidget>(&dialog, 1025);
    const QList<QListWidgetItem*> items = available->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << entry.toStdString();
    available->clearSelection();
    items.first()->setSelected(true);
    QTest::mouseClick(Control<QPushButton>(&dialog, 1046), Qt::LeftButton);
  }
  // Polls for up to 30 seconds while processing events, since the run ends through the event loop
  // and not inside the click that started it.
  static void WaitForTheRun(CBatchDlg& dialog) { QTRY_VERIFY_WITH_TIMEOUT(!dialog.Running(), 30000); }

  TempDir dir_;
  QByteArray previousState_;
  fs::path list_;
  std::unique_ptr<CMainFrame> frame_;
  std::vector<Report> reports_;
};

}  // namespace

// The dialog is made by the BatchReplace command and run modally, so every check on it sits in the
// WhenModal action, which runs inside exec().
TEST_F(BatchDlgTest, TheBatchCommandOpensTheDialogWithTheDefinedLists) {
  const fs::path a = dir_.Write("tree/a.txt", "hello a\n");
  ASSERT_TRUE(frame_->OpenDocument(Q(a)));
  bool shown = false;
  WhenModal<CBatchDlg>([&](CBatchDlg* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Batch");
    QStringList available;
    for (int i = 0; i < Control<QListWidget>(dialog, 1025)->count(); ++i)
      available << Control<QListWidget>(dialog, 1025)->item(i)->text();
    // Only lists that have a file are offered: plain list 2, regex list 1, then the rule set, in
    // that order.
    EXPECT_EQ(available, (QStringList{"Replace2-gone", "Regular1-hello.txt", "Search/Replace"}));
    EXPECT_EQ(Control<QListWidget>(dialog, 1044)->count(), 0);
    EXPECT_EQ(Control<QLabel>(dialog, 1012)->text(), "0 count choosed");
    auto* files = Control<QTreeWidget>(dialog, 1021);
    EXPECT_EQ(files->headerItem()->text(0), "name");
    EXPECT_EQ(files->headerItem()->text(1), "Path");
    // Nothing to run yet: OK and Preview would do nothing, so they are off.
    EXPECT_FALSE(Control<QPushButton>(dialog, 1)->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("batchPreview")->isEnabled());

    // The report names a changed file that the editor has open with the old text.
    dialog->report = [this](const QString& title, const QString& text, const QString& details) {
      reports_.push_back({title, text, details});
    };
    // Collect is called directly, so the file dialog is skipped: it collects without subfolders
    // and finds only a.txt.
    dialog->Collect(Q(dir_.path() / "tree"), "*.txt", false);
    Choose(*dialog, "Regular1-hello.txt");
    // OK (id 1) starts the run. The test waits for the run before clicking Cancel (id 2), because
    // a Cancel during a run stops the run instead of closing the dialog.
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    WaitForTheRun(*dialog);
    QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
  });
  // trigger() returns only after the action has clicked Cancel and exec() has ended, so the checks
  // below see the finished run.
  frame_->Action(cmd::BatchReplace)->trigger();
  EXPECT_TRUE(shown);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].text.startsWith("1 changed, 0 unchanged, 0 skipped\nOpen in the editor"));
  EXPECT_TRUE(reports_[0].text.endsWith(Q(a))) << reports_[0].text.toStdString();
  // The file on disk is rewritten even though the editor holds it open with the old text.
  EXPECT_EQ(TempDir::Read(a), "bye a\n");
}

TEST_F(BatchDlgTest, TheFileDialogKeepsFolderAndMasksEitherWay) {
  dir_.Write("tree/sub/x.txt", "hello x\n");
  dir_.Write("tree/y.txt", "hello y\n");
  dir_.Write("tree/z.log", "hello z\n");
  // These settings are the file dialog's starting folder and mask, as its first checks show.
  frame_->Settings().batchPath = u"/start/";
  frame_->Settings().batchMask = u"*.htm";
  auto dialog = MakeDialog();

  // Browse, then Cancel: the browsed folder and the masks typed before it are kept; the list is not touched.
  WhenModal<CFilesDlg>([&](CFilesDlg* files) {
    EXPECT_EQ(files->windowTitle(), "Dialog");
    EXPECT_EQ(Control<QLineEdit>(files, 1018)->text(), "/start/");
    EXPECT_EQ(Control<QLineEdit>(files, 1017)->text(), "*.htm");
    EXPECT_TRUE(Control<QCheckBox>(files, 1013)->isChecked());
    Control<QLineEdit>(files, 1017)->setText("*.txt");
    // chooseFolder is replaced so no folder picker opens. It must be given the folder box's
    // current text and returns the tree folder.
    files->chooseFolder = [&](const QString& initial) {
      EXPECT_EQ(initial, "/start/");
      return Q(dir_.path() / "tree");
    };
    QTest::mouseClick(Control<QPushButton>(files, 1028), Qt::LeftButton);
    // The browsed folder comes back with a "/" added.
    EXPECT_EQ(Control<QLineEdit>(files, 1018)->text(), Q(dir_.path() / "tree") + "/");
    Control<QLineEdit>(files, 1017)->setText("typed after browsing");
    QTest::mouseClick(Control<QPushButton>(files, 2), Qt::LeftButton);
  });
  // Button 1022 opens the file dialog; the click returns only after the action has clicked Cancel
  // in it.
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1022), Qt::LeftButton);
  EXPECT_EQ(frame_->Settings().batchPath, Utf8ToUtf16((dir_.path() / "tree").string() + "/"));
  EXPECT_EQ(frame_->Settings().batchMask, u"*.txt");
  EXPECT_EQ(dialog->Files().Size(), 0u);

  // OK collects, every file ticked, the subfolder's first.
  WhenModal<CFilesDlg>([](CFilesDlg* files) { QTest::mouseClick(Control<QPushButton>(files, 1), Qt::LeftButton); });
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1022), Qt::LeftButton);
  auto* list = Control<QTreeWidget>(dialog.get(), 1021);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "x.txt");
  EXPECT_EQ(list->topLevelItem(0)->text(1), Q(dir_.path() / "tree" / "sub" / "x.txt"));
  EXPECT_EQ(list->topLevelItem(1)->text(0), "y.txt");
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "2 count choosed");

  // Ticks: by hand, "Empty(&C)" and "All(&F)".
  list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "1 count choosed");
  // Button 1014 unticks every file but keeps the rows.
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1014), Qt::LeftButton);
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "0 count choosed");
  EXPECT_EQ(list->topLevelItemCount(), 2);
  Choose(*dialog, "Regular1-hello.txt");
  EXPECT_FALSE(Control<QPushButton>(dialog.get(), 1)->isEnabled());  // no file ticked
  // Button 1038 ticks every file again.
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1038), Qt::LeftButton);
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "2 count choosed");
  EXPECT_TRUE(Control<QPushButton>(dialog.get(), 1)->isEnabled());

  // "<<" sends the chosen entry back to the end of the available ones; a double click too.
  auto* chosen = Control<QListWidget>(dialog.get(), 1044);
  auto* available = Control<QListWidget>(dialog.get(), 1025);
  chosen->item(0)->setSelected(true);
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1045), Qt::LeftButton);
  EXPECT_EQ(chosen->count(), 0);
  EXPECT_EQ(available->item(available->count() - 1)->text(), "Regular1-hello.txt");
  // With the chosen list empty again, OK is off even though both files are ticked.
  EXPECT_FALSE(Control<QPushButton>(dialog.get(), 1)->isEnabled());
  // The signal is emitted directly, with no click position needed. Row 0 is now "Replace2-gone",
  // because the sent-back entry went to the end.
  emit available->itemDoubleClicked(available->item(0));
  ASSERT_EQ(chosen->count(), 1);
  EXPECT_EQ(chosen->item(0)->text(), "Replace2-gone");
}

TEST_F(BatchDlgTest, CollectionProblemsAreSaid) {
  auto dialog = MakeDialog();
  // A missing folder gives exactly one report and collects nothing.
  dialog->Collect(Q(dir_.path() / "missing"), "*.txt", true);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].text.contains("does not exist")) << reports_[0].text.toStdString();
  // A mask made only of spaces and semicolons counts as no mask at all.
  dialog->Collect(Q(dir_.path()), " ; ", true);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_TRUE(reports_[1].text.contains("No file name mask")) << reports_[1].text.toStdString();
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "0 count choosed");
}

// Index 0 of the rule set fills the two boxes. Grid row r shows search[r+1], so search[3] appears
// in row 2.
TEST_F(BatchDlgTest, TheRuleSetDialogEditsTheRuleSet) {
  frame_->Settings().ruleSet.search[0] = u"find";
  frame_->Settings().ruleSet.replace[0] = u"put";
  frame_->Settings().ruleSet.search[3] = u"r3";
  auto dialog = MakeDialog();

  // Advanced switches at once, also when the dialog is then cancelled; the rows stay.
  WhenModal<CBatchReplaceDlg>([](CBatchReplaceDlg* rules) {
    EXPECT_EQ(rules->windowTitle(), "Search/Replace");
    auto* pattern = Control<QComboBox>(rules, 1001);
    EXPECT_EQ(pattern->currentText(), "find");
    // The pattern box lists only the two history entries; its current text "find" is not one of
    // its items.
    EXPECT_EQ(pattern->count(), 2);
    EXPECT_EQ(pattern->itemText(0), "older");
    EXPECT_EQ(Control<QComboBox>(rules, 1000)->currentText(), "put");
    auto* grid = Control<QTableWidget>(rules, 1026);
    EXPECT_TRUE(grid->isHidden());
    EXPECT_TRUE(Control<QPushButton>(rules, 1027)->isHidden());
    // Button 1002 shows the grid and its "out" button (1030). Before that, both the grid and the
    // "in" button (1027) are hidden.
    QTest::mouseClick(Control<QPushButton>(rules, 1002), Qt::LeftButton);
    EXPECT_FALSE(grid->isHidden());
    EXPECT_FALSE(Control<QPushButton>(rules, 1030)->isHidden());
    EXPECT_EQ(grid->rowCount(), 29);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Search for");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Replace");
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), "R1");
    EXPECT_EQ(grid->verticalHeaderItem(28)->text(), "R29");
    EXPECT_EQ(grid->item(2, 0)->text(), "r3");
    // This edit is dropped by the Cancel below, so search[1] stays empty.
    grid->item(0, 0)->setText("discarded");
    QTest::mouseClick(Control<QPushButton>(rules, 2), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1036), Qt::LeftButton);
  EXPECT_TRUE(frame_->Settings().ruleSet.advanced);
  EXPECT_EQ(frame_->Settings().ruleSet.search[1], u"");

  // "in" and "out" copy between the boxes and the selected cells; OK stores every row.
  WhenModal<CBatchReplaceDlg>([](CBatchReplaceDlg* rules) {
    auto* grid = Control<QTableWidget>(rules, 1026);
    EXPECT_FALSE(grid->isHidden());
    // Both cells of row 0 are selected, so "in" copies the pattern box to search[1] and the
    // replace box to replace[1].
    Control<QComboBox>(rules, 1001)->setCurrentText("(\\d+)");
    Control<QComboBox>(rules, 1000)->setCurrentText("<\\1>");
    grid->item(0, 0)->setSelected(true);
    grid->item(0, 1)->setSelected(true);
    QTest::mouseClick(Control<QPushButton>(rules, 1027), Qt::LeftButton);
    EXPECT_EQ(grid->item(0, 0)->text(), "(\\d+)");
    EXPECT_EQ(grid->item(0, 1)->text(), "<\\1>");
    grid->clearSelection();
    // Only a search cell is selected, so "out" fills the pattern box with "r3" and leaves the
    // replace box as it was.
    grid->item(2, 0)->setSelected(true);
    QTest::mouseClick(Control<QPushButton>(rules, 1030), Qt::LeftButton);
    EXPECT_EQ(Control<QComboBox>(rules, 1001)->currentText(), "r3");
    EXPECT_EQ(Control<QComboBox>(rules, 1000)->currentText(), "<\\1>");
    // Box 1037 sets isRegex. The dialog's position is stored on OK as batchReplaceDialogX and
    // batchReplaceDialogY.
    Control<QCheckBox>(rules, 1037)->setChecked(true);
    rules->move(40, 50);
    QTest::mouseClick(Control<QPushButton>(rules, 1), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1036), Qt::LeftButton);
  const SearchReplaceRuleSet& rules = frame_->Settings().ruleSet;
  EXPECT_TRUE(rules.isRegex);
  // The boxes are stored as index 0, so search[0] now holds "r3", which "out" put in the pattern
  // box.
  EXPECT_EQ(rules.search[0], u"r3");
  EXPECT_EQ(rules.search[1], u"(\\d+)");
  EXPECT_EQ(rules.replace[1], u"<\\1>");
  EXPECT_EQ(rules.search[3], u"r3");
  EXPECT_EQ(frame_->Settings().batchReplaceDialogX, 40);
  EXPECT_EQ(frame_->Settings().batchReplaceDialogY, 50);
}

TEST_F(BatchDlgTest, PreviewUntickRunAndUndoFromTheMenu) {
  const fs::path a = dir_.Write("tree/a.txt", "hello a\n");
  const fs::path b = dir_.Write("tree/b.txt", "hello b\n");
  const fs::path c = dir_.Write("tree/c.txt", "nothing here\n");
  const fs::path d = dir_.Write("tree/sub/d.txt", "hello d\n");
  auto dialog = MakeDialog();
  // With subfolders, four files are collected: sub/d.txt first, then a, b and c.
  dialog->Collect(Q(dir_.path() / "tree"), "*.txt", true);
  Choose(*dialog, "Regular1-hello.txt");

  bool previewed = false;
  WhenModal<CBatchPreviewDlg>([&](CBatchPreviewDlg* preview) {
    previewed = true;
    auto* files = preview->findChild<QTreeWidget*>("previewFiles");
    ASSERT_EQ(files->topLevelItemCount(), 3);  // the unchanged file is only counted
    // The rows come in collection order without c: d, a, b. Row 2 is b.
    EXPECT_EQ(files->topLevelItem(0)->text(0), Q(d));
    EXPECT_EQ(files->topLevelItem(2)->text(0), Q(b));
    EXPECT_TRUE(preview->findChild<QLabel*>("previewSummary")->text().startsWith("3 would change, 1 unchanged"));
    const QString diff = preview->findChild<QPlainTextEdit*>("previewDiff")->toPlainText();
    EXPECT_TRUE(diff.contains("-hello d\n+bye d")) << diff.toStdString();
    files->setCurrentItem(files->topLevelItem(1));
    EXPECT_TRUE(preview->findChild<QPlainTextEdit*>("previewDiff")->toPlainText().contains("+bye a"));
    // Unticking b in the preview keeps it out of the run that previewRun starts.
    files->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(preview->findChild<QPushButton*>("previewRun"), Qt::LeftButton);
  });
  // The preview dialog opens only after the dry run behind it has finished, so the test polls for
  // it.
  QTest::mouseClick(dialog->findChild<QPushButton*>("batchPreview"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(previewed, 30000);
  // The single report comes from the real run started by previewRun.
  QTRY_VERIFY_WITH_TIMEOUT(reports_.size() == 1, 30000);
  WaitForTheRun(*dialog);
  // Nothing was written by the preview; the run left the unticked file alone.
  EXPECT_EQ(TempDir::Read(a), "bye a\n");
  EXPECT_EQ(TempDir::Read(b), "hello b\n");
  EXPECT_EQ(TempDir::Read(c), "nothing here\n");
  EXPECT_EQ(TempDir::Read(d), "bye d\n");
  // a and d changed and c did not. b, unticked in the preview, is not counted at all, and the
  // dialog's own list shows it unticked too: 3 of 4.
  EXPECT_EQ(reports_[0].text, "2 changed, 1 unchanged, 0 skipped");
  EXPECT_TRUE(reports_[0].details.contains("changed: " + Q(a) + " (1 replacement)"));
  EXPECT_EQ(Control<QLabel>(dialog.get(), 1012)->text(), "3 count choosed");
  // The dialog stays open with its lists for another run.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Control<QListWidget>(dialog.get(), 1044)->count(), 1);
  dialog->close();

  // The undo keeps a file changed since the run as it is, and says so; the run stays the one to
  // undo until the user gives it up.
  dir_.Write("tree/sub/d.txt", "edited by hand\n");
  CDialogCommands* commands = frame_->findChild<CDialogCommands*>();
  QStringList questions;
  bool giveUp = false;
  QString text, details;
  // Every question is answered yes except the "Give up" one, which gets giveUp.
  commands->confirm = [&](const QString& q) {
    questions << q;
    return !q.startsWith("Give up") || giveUp;
  };
  commands->report = [&](const QString& t, const QString& dt) { text = t; details = dt; };
  // The first undo asks whether to undo and then, because d was left alone, whether to give up the
  // rest; the answer is no.
  frame_->Action(cmd::UndoBatchRun)->trigger();
  ASSERT_EQ(questions.size(), 2);
  EXPECT_TRUE(questions[0].startsWith("Undo the last batch run?"));
  EXPECT_TRUE(questions[1].startsWith("Give up undoing the rest of this run?"));
  EXPECT_TRUE(text.startsWith("1 restored, 1 left alone")) << text.toStdString();
  EXPECT_TRUE(details.contains("restored: " + Q(a)));
  EXPECT_TRUE(details.contains("left alone: " + Q(d)));
  EXPECT_EQ(TempDir::Read(a), "hello a\n");
  EXPECT_EQ(TempDir::Read(d), "edited by hand\n");

  // Kept: the next undo works on the same run. Given up: there is nothing left to undo.
  giveUp = true;
  frame_->Action(cmd::UndoBatchRun)->trigger();
  EXPECT_EQ(questions.size(), 4);
  EXPECT_TRUE(text.startsWith("The run was given up; 1 of its files")) << text.toStdString();
  EXPECT_EQ(TempDir::Read(d), "edited by hand\n");
  frame_->Action(cmd::UndoBatchRun)->trigger();
  EXPECT_TRUE(text.startsWith("Nothing was undone")) << text.toStdString();
}

// The run stops at a file boundary: a file that takes long is interrupted and left as it was,
// the files before it are whole and new, the files after it untouched.
TEST_F(BatchDlgTest, CancelHalfwayLeavesEveryFileWhole) {
  std::vector<fs::path> files;
  // The four fast files come before the slow one in name order, and the three after it follow.
  // files leaves out the slow one, so indexes 0 to 3 are files 1 to 4.
  for (int i = 1; i <= 4; ++i) files.push_back(dir_.Write("tree/" + std::to_string(i) + ".txt", "hello " + std::to_string(i) + "\n"));
  const fs::path slow = dir_.Write("tree/5slow.txt", "y hello " + std::string(40, 'x') + "!\n");
  for (int i = 6; i <= 8; ++i) files.push_back(dir_.Write("tree/" + std::to_string(i) + ".txt", "hello " + std::to_string(i) + "\n"));
  SearchReplaceRuleSet& rules = frame_->Settings().ruleSet;
  // Two advanced rows: row 1 replaces hello, and row 2 is the pattern that stalls on the slow
  // file.
  rules.isRegex = true;
  rules.advanced = true;
  rules.search[1] = u"hello";
  rules.replace[1] = u"bye";
  rules.search[2] = u"(x+x+)+y";  // backtracks for ever on the slow file
  rules.replace[2] = u"Z";
  auto dialog = MakeDialog();
  dialog->Collect(Q(dir_.path() / "tree"), "*.txt", false);
  // "Search/Replace" applies the rule set above.
  Choose(*dialog, "Search/Replace");
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1), Qt::LeftButton);
  auto* current = dialog->findChild<QLabel*>("batchCurrentFile");
  // The label names the slow file while rule 2 stalls on it, so the Esc below arrives in the
  // middle of that file.
  QTRY_VERIFY_WITH_TIMEOUT(current->text().contains("5slow.txt"), 30000);
  EXPECT_TRUE(current->text().startsWith("Rewriting 5 of 8")) << current->text().toStdString();
  EXPECT_EQ(Control<QProgressBar>(dialog.get(), 1031)->maximum(), 8);
  EXPECT_FALSE(Control<QPushButton>(dialog.get(), 1022)->isEnabled());  // nothing to change while it runs

  // Esc is a Cancel too: the run stops, the dialog stays.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  WaitForTheRun(*dialog);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(reports_.size(), 1u);
  // Files 1 to 4 changed. The slow file was interrupted and 6 to 8 were never reached: 4 skipped.
  EXPECT_EQ(reports_[0].text, "4 changed, 0 unchanged, 4 skipped (cancelled)");
  EXPECT_TRUE(dialog->LastOutcome().cancelled);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].string());
    const std::string n = files[i].stem().string();
    // Index 0 to 3 are files 1 to 4, which were rewritten; the rest still say hello.
    EXPECT_EQ(TempDir::Read(files[i]), (i < 4 ? "bye " : "hello ") + n + "\n");
  }
  // Even the "hello" that rule 1 would have changed is still there, so an interrupted file is not
  // written at all.
  EXPECT_EQ(TempDir::Read(slow), "y hello " + std::string(40, 'x') + "!\n");
  // With no run going, Cancel closes the dialog.
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 2), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(BatchDlgTest, AListThatCannotBeLoadedStopsTheRunBeforeAnyFile) {
  // messages takes any ShowMessage made during the test; it must stay empty.
  RecordingMessageSink messages;
  const fs::path a = dir_.Write("tree/a.txt", "hello a\n");
  auto dialog = MakeDialog();
  dialog->Collect(Q(dir_.path() / "tree"), "*.txt", false);
  Choose(*dialog, "Replace2-gone");
  QTest::mouseClick(Control<QPushButton>(dialog.get(), 1), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(reports_.size() == 1, 30000);
  EXPECT_TRUE(reports_[0].text.contains("Plain list 2 could not be loaded")) << reports_[0].text.toStdString();
  // The loader's own message comes with it, not as a box from the worker thread.
  EXPECT_TRUE(reports_[0].details.contains("the Replace2[gone] not exist")) << reports_[0].details.toStdString();
  EXPECT_TRUE(messages.entries.empty());
  // The run stops before any file is touched.
  EXPECT_EQ(TempDir::Read(a), "hello a\n");
}

// The "&JavaScript" menu at work: a slot's item is enabled only when it can run something, and
// running it drives the active document through the frame (saving included).

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <algorithm>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/ScriptCommands.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoding.h"
#include "macro/ScriptHost.h"
#include "view/ScribewrenView.h"

namespace {

class NoStore : public IFrameSettingsStore {
public:
  explicit NoStore(QuillmorphSettings s) : settings_(std::move(s)) {}
  QuillmorphSettings Load() override { return settings_; }
  bool Save(const QuillmorphSettings&) override { return true; }

private:
  QuillmorphSettings settings_;
};

class ScriptCommandsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Writes the bytes unchanged and returns the full path; it is also used for plain data files.
  // QFile's WriteOnly open truncates, so writing the same name again replaces the earlier bytes,
  // which the encoding rows below rely on.
  QString WriteScript(const QString& name, const QByteArray& source) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    return path;
  }

  // A frame whose slot `slot` (0..29) runs `path`.
  void MakeFrame(int slot, const QString& path) {
    // Each call starts from fresh defaults, so only the one slot named here is set up for scripts.
    QuillmorphSettings s = DefaultSettings();
    // Slots count from 0 while the descriptor's number counts from 1, so slot 2 is script number
    // 3.
    s.scripts[static_cast<size_t>(slot)] = MakeListDescriptor(slot + 1, ListKind::Script, path.toStdU16String(), u"");
    // Assigning a new frame destroys any earlier one, so a test may call MakeFrame more than once.
    frame_ = std::make_unique<CMainFrame>(std::make_unique<NoStore>(std::move(s)));
    commands_ = frame_->findChild<CScriptCommands*>();
    ASSERT_NE(commands_, nullptr);
    // Script messages are recorded instead of shown modally and always answered with 1; an empty
    // shown_ after a run means the script ended without any message.
    commands_->Host().dialogs.messageBox = [this](const QString& text, const QString&, int) {
      shown_.push_back(text);
      return 1;
    };
  }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
  CScriptCommands* commands_ = nullptr;
  std::vector<QString> shown_;
};

// An item needs both a document window and a defined slot; the states are read only after
// UpdateCommandUi has refreshed them.
TEST_F(ScriptCommandsTest, ItemsAreEnabledOnlyWhenTheyCanRun) {
  MakeFrame(2, WriteScript(QStringLiteral("s.js"), "InsText('x');"));
  QAction* defined = frame_->Action(cmd::ScriptFirst + 2);
  QAction* empty = frame_->Action(cmd::ScriptFirst);
  frame_->UpdateCommandUi();
  EXPECT_FALSE(defined->isEnabled());  // no document window
  frame_->NewDocument();
  frame_->UpdateCommandUi();
  EXPECT_TRUE(defined->isEnabled());
  EXPECT_FALSE(empty->isEnabled());
}

// The script saves under a new name and then inserts GetFilename's result, so the name must
// already be the new one when it is asked for.
TEST_F(ScriptCommandsTest, MenuItemRunsTheSlotOnTheActiveDocument) {
  const QString saved = dir_.filePath(QStringLiteral("out.txt"));
  const QString source = QStringLiteral("InsText('hello');\nFileSaveAs('%1');\nInsText(GetFilename());").arg(saved);
  MakeFrame(0, WriteScript(QStringLiteral("run.js"), source.toUtf8()));
  CChildFrame* child = frame_->NewDocument();
  frame_->UpdateCommandUi();
  frame_->Action(cmd::ScriptFirst)->trigger();
  EXPECT_TRUE(shown_.empty());
  // "hello" followed by the saved path: the second insert happens after the save.
  EXPECT_EQ(child->Document()->text.Text(), u"hello" + saved.toStdU16String());
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds the text as it stood at the save, so it ends with "hello" and has no path in
  // it.
  EXPECT_TRUE(file.readAll().endsWith("hello"));
  // Once the run is over the host is idle and the item can be used again.
  EXPECT_FALSE(commands_->Host().Running());
  EXPECT_TRUE(frame_->Action(cmd::ScriptFirst)->isEnabled());
}

// FileOpen and FileNew each move the script on to the window they make, so the three inserts land
// in three different documents.
TEST_F(ScriptCommandsTest, ScriptGoesOnInTheWindowItOpens) {
  const QString other = dir_.filePath(QStringLiteral("other.txt"));
  QFile file(other);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("other");
  file.close();
  const QString source = QStringLiteral("InsText('1');\nFileOpen('%1');\nInsText('2');\nFileNew();\nInsText('3');").arg(other);
  MakeFrame(0, WriteScript(QStringLiteral("open.js"), source.toUtf8()));
  CChildFrame* first = frame_->NewDocument();
  frame_->UpdateCommandUi();
  frame_->Action(cmd::ScriptFirst)->trigger();
  EXPECT_TRUE(shown_.empty());
  const std::vector<CChildFrame*> children = frame_->Children();
  // The first window, the opened file and the new document.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(first->Document()->text.Text(), u"1");
  std::vector<std::u16string> texts;
  for (CChildFrame* child : children) texts.push_back(child->Document()->text.Text());
  // '2' goes in at the start of the opened file, before its "other".
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"2other"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"3"), texts.end());
  // Each document's share of the run is one undo step of its own.
  for (CChildFrame* child : children) {
    if (child == first) continue;
    child->View()->Undo();
    const std::u16string undone = child->Document()->text.Text();
    EXPECT_TRUE(undone == u"other" || undone == u"") << std::string(undone.begin(), undone.end());
  }
}

// savePrompt stands in for the save question; its answer is switched between the two runs.
TEST_F(ScriptCommandsTest, FileCloseAsksAboutChangesAndTheScriptGoesOnInTheWindowLeft) {
  MakeFrame(0, WriteScript(QStringLiteral("close.js"), "InsText('a');\nFileClose();\nInsText('b');"));
  CChildFrame* first = frame_->NewDocument();
  CChildFrame* second = frame_->NewDocument();
  std::vector<QString> prompts;
  int answer = QMessageBox::Cancel;
  frame_->savePrompt = [&](const QString& text) {
    prompts.push_back(text);
    return answer;
  };
  frame_->UpdateCommandUi();

  // Cancel at the prompt: the window stays, and the script stops at the close.
  frame_->Action(cmd::ScriptFirst)->trigger();
  // The script works on the active window, the second one, which holds an unsaved 'a', so exactly
  // one question is asked.
  EXPECT_EQ(prompts.size(), 1u);
  ASSERT_EQ(shown_.size(), 1u);
  // The message names the script line and the command that stopped.
  EXPECT_TRUE(shown_[0].startsWith(QStringLiteral("[Line 2] FileClose"))) << shown_[0].toStdString();
  EXPECT_EQ(frame_->Children().size(), 2u);
  EXPECT_EQ(second->Document()->text.Text(), u"a");

  // Discarding the changes closes the window; the script goes on in the one left.
  answer = QMessageBox::No;
  shown_.clear();
  frame_->Action(cmd::ScriptFirst)->trigger();
  EXPECT_TRUE(shown_.empty()) << shown_[0].toStdString();
  ASSERT_EQ(frame_->Children().size(), 1u);
  EXPECT_EQ(frame_->Children()[0], first);
  EXPECT_EQ(first->Document()->text.Text(), u"b");
}

TEST_F(ScriptCommandsTest, FileReopenReadsTheFileAgainInTheNamedEncoding) {
  // "日本" in each encoding; each file is first opened in an encoding that misreads it.
  struct Row {
    const char* command;
    QByteArray bytes;
    TextEncoding misread;
    TextEncoding expected;
  };
  // Each row gives the bytes, an encoding that misreads them at the first open, and the encoding
  // expected after the script's reopen.
  const Row rows[] = {
      {"FileReopenSJIS", QByteArray("\x93\xfa\x96\x7b"), Utf16Be, Ansi},
      {"FileReopenEUC", QByteArray("\xc6\xfc\xcb\xdc"), Utf16Be, Euc},
      {"FileReopenJIS", QByteArray("\x1b$BF|K\\\x1b(B"), Utf16Be, Jis},
      {"FileReopenUNICODE", QByteArray("\xe5\x65\x2c\x67", 4), Utf16Be, Utf16Le},
      {"FileReopenUNICODEBE", QByteArray("\x65\xe5\x67\x2c", 4), Utf16Le, Utf16Be},
      {"FileReopenUTF8", QByteArray("\xe6\x97\xa5\xe6\x9c\xac"), Utf16Be, Utf8},
      {"FileReopen", QByteArray("\xe6\x97\xa5\xe6\x9c\xac"), Utf16Be, Utf8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    const QString path = WriteScript(QStringLiteral("text.txt"), row.bytes);
    MakeFrame(0, WriteScript(QStringLiteral("reopen.js"), QByteArray(row.command) + "();\nInsText('>');"));
    // The forced encoding applies only to this open; it goes back to Auto at once so that later
    // opens detect.
    SetForcedOpenEncoding(row.misread);
    CChildFrame* child = frame_->OpenDocument(path);
    SetForcedOpenEncoding(Auto);
    ASSERT_NE(child, nullptr);
    // Checks that the misread really differs, so a pass shows the reopen did the work.
    ASSERT_NE(child->Document()->text.Text(), u"日本");
    frame_->UpdateCommandUi();
    frame_->Action(cmd::ScriptFirst)->trigger();
    EXPECT_TRUE(shown_.empty()) << shown_[0].toStdString();
    // The script goes on in the text as read.
    EXPECT_EQ(child->Document()->text.Text(), u">日本");
    EXPECT_EQ(child->Document()->GetEncoding(), row.expected);
    // A fresh frame per row; the next MakeFrame also rewrites text.txt with the next row's bytes.
    frame_.reset();
  }
}

TEST_F(ScriptCommandsTest, FileReopenAsksAboutChangesAndNeedsAFile) {
  const QString path = WriteScript(QStringLiteral("text.txt"), "on disk");
  MakeFrame(0, WriteScript(QStringLiteral("reopen.js"), "InsText('x');\nFileReopenUTF8();\nInsText('y');"));
  CChildFrame* child = frame_->OpenDocument(path);
  ASSERT_NE(child, nullptr);
  int answer = QMessageBox::Cancel;
  frame_->savePrompt = [&](const QString&) { return answer; };
  frame_->UpdateCommandUi();

  // Kept at the prompt: nothing is read, the script stops at the reopen.
  frame_->Action(cmd::ScriptFirst)->trigger();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].startsWith(QStringLiteral("[Line 2] FileReopenUTF8"))) << shown_[0].toStdString();
  // 'x' is inserted before the file's text, and the cancelled reopen keeps it.
  EXPECT_EQ(child->Document()->text.Text(), u"xon disk");

  // Changes discarded: the file's text, and the script goes on in it.
  answer = QMessageBox::No;
  shown_.clear();
  // This run inserts another 'x' ("xxon disk"), the reopen throws both away and reads "on disk"
  // again, and 'y' goes in at the start.
  frame_->Action(cmd::ScriptFirst)->trigger();
  EXPECT_TRUE(shown_.empty()) << shown_[0].toStdString();
  EXPECT_EQ(child->Document()->text.Text(), u"yon disk");
  EXPECT_EQ(child->Document()->checkpointHold, 0);

  // A new document has no file to read.
  CChildFrame* fresh = frame_->NewDocument();
  frame_->UpdateCommandUi();
  shown_.clear();
  frame_->Action(cmd::ScriptFirst)->trigger();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].contains(QStringLiteral("no file"))) << shown_[0].toStdString();
  EXPECT_EQ(fresh->Document()->text.Text(), u"x");
}

}  // namespace

// The "&JavaScript" menu at work: a slot's item is enabled only when it can run something, and
// running it drives the active document through the frame (saving included).

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/ScriptCommands.h"
#include "core/ScribewrenDoc.h"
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

  QString WriteScript(const QString& name, const QByteArray& source) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    return path;
  }

  // A frame whose slot `slot` (0..29) runs `path`.
  void MakeFrame(int slot, const QString& path) {
    QuillmorphSettings s = DefaultSettings();
    s.scripts[static_cast<size_t>(slot)] = MakeListDescriptor(slot + 1, ListKind::Script, path.toStdU16String(), u"");
    frame_ = std::make_unique<CMainFrame>(std::make_unique<NoStore>(std::move(s)));
    commands_ = frame_->findChild<CScriptCommands*>();
    ASSERT_NE(commands_, nullptr);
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

TEST_F(ScriptCommandsTest, MenuItemRunsTheSlotOnTheActiveDocument) {
  const QString saved = dir_.filePath(QStringLiteral("out.txt"));
  const QString source = QStringLiteral("InsText('hello');\nFileSaveAs('%1');\nInsText(GetFilename());").arg(saved);
  MakeFrame(0, WriteScript(QStringLiteral("run.js"), source.toUtf8()));
  CChildFrame* child = frame_->NewDocument();
  frame_->UpdateCommandUi();
  frame_->Action(cmd::ScriptFirst)->trigger();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(child->Document()->text.Text(), u"hello" + saved.toStdU16String());
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().endsWith("hello"));
  EXPECT_FALSE(commands_->Host().Running());
  EXPECT_TRUE(frame_->Action(cmd::ScriptFirst)->isEnabled());
}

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
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(first->Document()->text.Text(), u"1");
  std::vector<std::u16string> texts;
  for (CChildFrame* child : children) texts.push_back(child->Document()->text.Text());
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

}  // namespace

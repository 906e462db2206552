// The highlight mode commands in the frame: enabled with a document, checked for the active
// document's mode, switching colours what the view shows, and the mode kept in the settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/HighlightCommands.h"
#include "app/MainFrame.h"
#include "app/ProfileSettingsStore.h"
#include "core/ScribewrenDoc.h"
#include "settings/QuillmorphSettings.h"
#include "view/ScribewrenView.h"

namespace {

// Indexed by mode number: entry m is the command that selects mode m, which the round-trip check
// in the first test confirms for every entry.
const int kModeCommands[8] = {173, 168, 167, 174, 169, 170, 171, 172};

class HighlightCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The old value is kept so TearDown can restore it; a null value means the variable was unset,
    // and then TearDown unsets it instead of setting it to empty.
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    // The user's own keyword.ini lives in the configuration folder.
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    // QFile does not create folders, so the folder must exist before WriteKeywords opens its file.
    QDir().mkpath(dir_.filePath(QStringLiteral("config/quillmorph")));
  }
  void TearDown() override {
    frame_.reset();
    if (oldConfig_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", oldConfig_);
  }
  void WriteKeywords(const QByteArray& bytes) {
    QFile file(dir_.filePath(QStringLiteral("config/quillmorph/keyword.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  std::filesystem::path SettingsFile() const {
    return dir_.filePath(QStringLiteral("quillmorph.ini")).toStdU16String();
  }
  void MakeFrame() {
    frame_ = std::make_unique<CMainFrame>(std::make_unique<CProfileSettingsStore>(SettingsFile()));
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
  }
  // The modes whose command shows a check mark.
  std::vector<int> Checked() {
    // The check marks are read right after a refresh, so they reflect whichever document is active
    // at that moment.
    frame_->UpdateCommandUi();
    std::vector<int> modes;
    for (int mode = 0; mode < 8; ++mode)
      if (frame_->Action(kModeCommands[mode])->isChecked()) modes.push_back(mode);
    return modes;
  }
  // The view paints into an image that is thrown away, and the colour is read from the document
  // afterwards, so the value is the one in place once the text has been drawn.
  uint32_t ColorAt(CChildFrame* child, int32_t pos) {
    QImage image(child->View()->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    child->View()->Paint(painter);
    return child->Document()->text.foreColors.Get(static_cast<size_t>(pos));
  }

  QTemporaryDir dir_;
  QByteArray oldConfig_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(HighlightCommandsTest, CommandsFollowTheActiveDocument) {
  WriteKeywords("--C\nint, 0, 0, 255\n--\n--SH\necho, 255, 0, 0\n--\n");
  MakeFrame();
  for (int id : kModeCommands) {
    EXPECT_EQ(CHighlightCommands::CommandOfMode(CHighlightCommands::ModeOfCommand(id)), id);
    EXPECT_FALSE(frame_->Action(id)->isEnabled()) << id;  // no document yet
  }
  // The toolbar carries the same actions, so its buttons show the same state.
  const QList<QAction*> toolbar = frame_->MainToolBar()->actions();
  for (int id : kModeCommands) EXPECT_TRUE(toolbar.contains(frame_->Action(id))) << id;

  CChildFrame* child = frame_->NewDocument();
  ASSERT_NE(child, nullptr);
  child->Document()->text.Assign(u"int echo");
  // After Assign the view is told the text was reloaded, so painting works on the new text.
  child->View()->OnDocumentReloaded();
  for (int id : kModeCommands) EXPECT_TRUE(frame_->Action(id)->isEnabled()) << id;
  // A new document starts in mode 0, and nothing is coloured.
  EXPECT_EQ(Checked(), std::vector<int>{0});
  EXPECT_EQ(ColorAt(child, 0), 0u);

  frame_->Action(cmd::ModeC)->trigger();
  EXPECT_EQ(child->Document()->highlightMode, 1);
  EXPECT_EQ(Checked(), std::vector<int>{1});
  // "int, 0, 0, 255" reads back as 0xFF0000, so the third number lands in the high byte; "echo" at
  // 4 stays 0 because only the SH section names it.
  EXPECT_EQ(ColorAt(child, 0), 0xFF0000u);
  EXPECT_EQ(ColorAt(child, 4), 0u);

  frame_->Action(cmd::ModeShell)->trigger();
  EXPECT_EQ(Checked(), std::vector<int>{3});
  EXPECT_EQ(ColorAt(child, 0), 0u);
  // In shell mode the colours swap places: "int" is plain, and "echo, 255, 0, 0" reads back as
  // 0x0000FF.
  EXPECT_EQ(ColorAt(child, 4), 0x0000FFu);

  // A second document has its own mode; the commands follow whichever is active.
  CChildFrame* second = frame_->NewDocument();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Document()->highlightMode, 0);
  EXPECT_EQ(Checked(), std::vector<int>{0});
  frame_->Action(172)->trigger();  // Customize4: not in the file, chosen all the same
  EXPECT_EQ(second->Document()->highlightMode, 7);
  // Changing the second document's mode leaves the first one in mode 3.
  EXPECT_EQ(child->Document()->highlightMode, 3);
  EXPECT_EQ(Checked(), std::vector<int>{7});
}

TEST_F(HighlightCommandsTest, NextDocumentStartsInTheModeLastClosedAndTheSettingsKeepIt) {
  WriteKeywords("--SH\necho, 255, 0, 0\n--\n");
  MakeFrame();
  CChildFrame* child = frame_->NewDocument();
  ASSERT_NE(child, nullptr);
  frame_->Action(cmd::ModeShell)->trigger();
  child->close();
  // The short wait lets the close finish before the settings are checked for the mode of the
  // closed document.
  QTest::qWait(1);
  EXPECT_EQ(frame_->Settings().modeType, 3);

  CChildFrame* next = frame_->NewDocument();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Document()->highlightMode, 3);
  EXPECT_EQ(Checked(), std::vector<int>{3});
  next->Document()->text.Assign(u"echo");
  next->View()->OnDocumentReloaded();
  EXPECT_EQ(ColorAt(next, 0), 0x0000FFu);  // its definition came with it
  // The frame is closed and destroyed before the file is read back, and a fresh frame is then
  // built on the same file.
  frame_->close();
  frame_.reset();

  QuillmorphSettings read;
  ASSERT_TRUE(LoadSettings(SettingsFile(), read));
  EXPECT_EQ(read.modeType, 3);
  MakeFrame();
  CChildFrame* restarted = frame_->NewDocument();
  ASSERT_NE(restarted, nullptr);
  EXPECT_EQ(restarted->Document()->highlightMode, 3);
}

TEST_F(HighlightCommandsTest, WithoutADefinitionFileEveryModeColoursNothing) {
  WriteKeywords("");  // the user's empty file wins over any other
  MakeFrame();
  CChildFrame* child = frame_->NewDocument();
  ASSERT_NE(child, nullptr);
  child->Document()->text.Assign(u"int x; /* c */ \"s\"");
  child->View()->OnDocumentReloaded();
  // Every mode from 1 to 7 is tried on a text holding a keyword, a comment and a string, and each
  // position must stay 0.
  for (int mode = 1; mode < 8; ++mode) {
    frame_->Action(kModeCommands[mode])->trigger();
    EXPECT_EQ(child->Document()->highlightMode, mode);
    for (int32_t pos = 0; pos < child->Document()->text.GetLength(); ++pos)
      ASSERT_EQ(ColorAt(child, pos), 0u) << mode << " " << pos;
  }
}

}  // namespace

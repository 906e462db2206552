// The frame's document windows: the numbered list in the "&Window" menu, Cascade, the tab that
// comes forward when one is closed, where Save As starts, and the messages of a failed open.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ProfileSettingsStore.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"

namespace {

// Fixture whose frame keeps its settings in an ini file inside the test's temporary directory.
// Every save prompt is answered No.
class WindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    frame_ = std::make_unique<CMainFrame>(
        std::make_unique<CProfileSettingsStore>(dir_.filePath(QStringLiteral("quillmorph.ini")).toStdU16String()));
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
  }
  // Writes the bytes, "text" by default, and returns the path. The QFile closes, flushing the
  // bytes, when it goes out of scope on return.
  QString Write(const QString& name, const QByteArray& bytes = "text") {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir_.filePath(name);
  }
  // Opens the named files, in tab order.
  std::vector<CChildFrame*> Open(const QStringList& names) {
    std::vector<CChildFrame*> children;
    for (const QString& name : names) children.push_back(frame_->OpenDocument(Write(name)));
    return children;
  }
  // Empty when no document window is active.
  QString ActiveTitle() const {
    CChildFrame* child = frame_->ActiveChild();
    return child ? child->windowTitle() : QString();
  }
  // The document entries of the Window menu as it opens: "text" with "*" when checked.
  QStringList WindowList() {
    QMenu* menu = nullptr;
    for (QMenu* m : frame_->DocumentMenus())
      if (m->title() == QStringLiteral("&Window")) menu = m;
    EXPECT_NE(menu, nullptr);
    if (!menu) return {};
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* action : menu->actions())
      if (action->objectName().startsWith(QStringLiteral("window")))
        entries << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    return entries;
  }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(WindowsTest, ClosingTheActiveTabBringsItsNeighbourForward) {
  // Each case activates one tab of a b c d, closes another, and names the tab expected to be
  // active afterwards.
  struct Case {
    int line;
    QString activate;
    QString close;
    QString expected;
  } cases[] = {
      {__LINE__, "b.txt", "b.txt", "c.txt"},  // the tab to the right
      {__LINE__, "d.txt", "d.txt", "c.txt"},  // the last tab: the one to its left
      {__LINE__, "a.txt", "c.txt", "a.txt"},  // closing another tab leaves the active one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case starts from an empty frame; the wait lets the closes finish before new tabs open.
    for (CChildFrame* child : frame_->Children()) child->close();
    QTest::qWait(1);
    std::vector<CChildFrame*> children = Open({"a.txt", "b.txt", "c.txt", "d.txt"});
    // Returns null when no opened window has that title.
    auto find = [&](const QString& title) {
      for (CChildFrame* child : children)
        if (child->windowTitle() == title) return child;
      return static_cast<CChildFrame*>(nullptr);
    };
    frame_->MdiArea()->setActiveSubWindow(find(c.activate));
    ASSERT_EQ(ActiveTitle(), c.activate);
    find(c.close)->close();
    QTest::qWait(1);
    EXPECT_EQ(ActiveTitle(), c.expected);
  }
}

// The neighbour is taken from the current tab order, not the order of opening.
TEST_F(WindowsTest, TheNeighbourFollowsMovedTabs) {
  Open({"a.txt", "b.txt", "c.txt"});
  auto* tabs = frame_->MdiArea()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  tabs->moveTab(0, 2);  // b c a
  // After the move, Children()[1] is c.txt, as asserted, and its right-hand neighbour is a.txt.
  frame_->MdiArea()->setActiveSubWindow(frame_->Children()[1]);
  ASSERT_EQ(ActiveTitle(), QStringLiteral("c.txt"));
  frame_->ActiveChild()->close();
  QTest::qWait(1);
  EXPECT_EQ(ActiveTitle(), QStringLiteral("a.txt"));
}

TEST_F(WindowsTest, WindowMenuListsTheOpenDocuments) {
  EXPECT_TRUE(WindowList().isEmpty());
  std::vector<CChildFrame*> children = Open({"a.txt", "b&c.txt", "d.txt"});
  frame_->MdiArea()->setActiveSubWindow(children[1]);
  // Entries are numbered with an accelerator. A literal "&" in a file name is doubled so it is not
  // taken as one. The active window carries the check.
  EXPECT_EQ(WindowList(), (QStringList{"&1 a.txt", "&2 b&&c.txt*", "&3 d.txt"}));

  QMenu* menu = nullptr;
  for (QMenu* m : frame_->DocumentMenus())
    if (m->title() == QStringLiteral("&Window")) menu = m;
  ASSERT_NE(menu, nullptr);
  // Triggering the entry named window3 activates the third document.
  menu->findChild<QAction*>(QStringLiteral("window3"))->trigger();
  EXPECT_EQ(ActiveTitle(), QStringLiteral("d.txt"));

  // Closing the first window renumbers the rest from 1.
  children[0]->close();
  QTest::qWait(1);
  EXPECT_EQ(WindowList(), (QStringList{"&1 b&&c.txt", "&2 d.txt*"}));
}

TEST_F(WindowsTest, CascadeKeepsUsableSizesAndTheProgramIcon) {
  // The frame is sized and shown so the area has a real viewport before cascading.
  frame_->resize(900, 700);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  std::vector<CChildFrame*> children = Open({"a.txt", "b.txt", "c.txt"});
  const QSize area = frame_->MdiArea()->viewport()->size();
  frame_->Action(cmd::WindowCascade)->trigger();
  QTest::qWait(1);

  std::vector<QRect> rects;
  for (CChildFrame* child : children) {
    EXPECT_FALSE(child->isMaximized());
    // Each cascaded window keeps at least two thirds of the viewport in each direction.
    EXPECT_GE(child->width(), area.width() * 2 / 3);
    EXPECT_GE(child->height(), area.height() * 2 / 3);
    // The icons are compared as 16-pixel images.
    EXPECT_EQ(child->windowIcon().pixmap(16).toImage(), frame_->windowIcon().pixmap(16).toImage());
    rects.push_back(child->geometry());
  }
  // Each window one step down and right of the one behind it; the active one in front.
  std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  for (size_t i = 1; i < rects.size(); ++i) {
    EXPECT_GT(rects[i].top(), rects[i - 1].top());
    EXPECT_EQ(rects[i].top() - rects[i - 1].top(), rects[i].left() - rects[i - 1].left());
  }

  // Activating another window keeps the arrangement; maximising one ends it.
  frame_->MdiArea()->setActiveSubWindow(children[0]);
  QTest::qWait(1);
  EXPECT_FALSE(children[0]->isMaximized());
  // Maximising one window and then activating another leaves the newly active one maximised.
  children[0]->showMaximized();
  frame_->MdiArea()->setActiveSubWindow(children[1]);
  QTest::qWait(1);
  EXPECT_TRUE(children[1]->isMaximized());

  // Tile shows every window side by side inside the area, and they stay so when activated.
  frame_->Action(cmd::WindowTile)->trigger();
  frame_->MdiArea()->setActiveSubWindow(children[2]);
  QTest::qWait(1);
  const QRect inside(QPoint(0, 0), frame_->MdiArea()->viewport()->size());
  for (CChildFrame* child : children) {
    EXPECT_FALSE(child->isMaximized());
    EXPECT_TRUE(inside.contains(child->geometry())) << child->windowTitle().toStdString();
  }
  EXPECT_FALSE(children[0]->geometry().intersects(children[1]->geometry()));
}

TEST_F(WindowsTest, SaveAsStartsAtTheDocumentsFolderAndName) {
  QStringList suggested;
  // Records each suggested start path. The empty return means the dialog was cancelled, so nothing
  // is saved.
  frame_->saveAsDialog = [&](const QString& start) {
    suggested << start;
    return QString();  // cancelled
  };
  const QString path = Write(QStringLiteral("named.txt"));
  ASSERT_NE(frame_->OpenDocument(path), nullptr);
  frame_->Action(cmd::FileSaveAs)->trigger();
  frame_->NewDocument();
  frame_->Action(cmd::FileSaveAs)->trigger();
  frame_->Action(cmd::FileSave)->trigger();  // a new document's Save asks the same way
  // A named document starts at its own path; a new one starts at dir_ with a trailing slash and no
  // name.
  EXPECT_EQ(suggested, (QStringList{path, dir_.path() + '/', dir_.path() + '/'}));
}

TEST_F(WindowsTest, AFailedOpenSaysWhyOnceNamingThePathOnce) {
  // Records the messages reported; each case expects exactly one entry.
  RecordingMessageSink messages;
  struct Case {
    int line;
    QString name;
    QByteArray bytes;  // empty: the file does not exist
    QString reason;
  } cases[] = {
      {__LINE__, "missing.txt", {}, "No such file or directory"},
      {__LINE__, "nul.txt", QByteArray("ab\0cd", 5), "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    messages.entries.clear();
    // With empty bytes nothing is written, so the path names a file that does not exist.
    const QString path = c.bytes.isEmpty() ? dir_.filePath(c.name) : Write(c.name, c.bytes);
    EXPECT_EQ(frame_->OpenDocument(path), nullptr);
    ASSERT_EQ(messages.entries.size(), 1u);
    const QString text = QString::fromStdU16String(messages.entries[0].text);
    // The file name must appear exactly once, and the reason must be in the text.
    EXPECT_EQ(text.count(c.name), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
  }
}

}  // namespace

// Documents in the frame: the menu bar that follows them, opening files in every encoding with
// the status text, the two encoding menus, the save prompt, reading progress, the display
// toggles, printing, and the settings file read at start and written at exit.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DocumentPrinterPreview.h"
#include "app/EditBar.h"
#include "app/MainFrame.h"
#include "app/ProfileSettingsStore.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoding.h"
#include "view/ScribewrenView.h"

namespace {

class DocumentTest : public ::testing::Test {
protected:
  // The frame stores its settings in quillmorph.ini inside the test's folder. Its save prompt is
  // replaced to record each question and reply with answer_.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The forced open encoding is global, so it is reset both here and in TearDown. That keeps a
    // test that forces UTF-16 from changing how later tests open files.
    SetForcedOpenEncoding(Auto);
    frame_ = std::make_unique<CMainFrame>(
        std::make_unique<CProfileSettingsStore>(Path("quillmorph.ini").toStdU16String()));
    frame_->savePrompt = [this](const QString& text) {
      prompts_ << text;
      return answer_;
    };
  }
  void TearDown() override {
    if (!frame_) return;
    // Before the frame is destroyed, the prompt is switched to No, so any document still modified
    // is dropped rather than handled by answer_.
    frame_->savePrompt = [](const QString&) { return int(QMessageBox::No); };
    frame_.reset();
    SetForcedOpenEncoding(Auto);
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A failed open is recorded but not fatal. The path is returned either way so callers can open
  // it.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return Path(name);
  }
  QByteArray Read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  // Waiting one millisecond runs pending events, so closes and window removals queued by the frame
  // are done before the checks.
  void Settle() { QTest::qWait(1); }

  QTemporaryDir dir_;
  std::unique_ptr<CMainFrame> frame_;
  RecordingMessageSink messages_;
  QStringList prompts_;
  // Cancel by default: a test that closes a modified document without setting an answer keeps it
  // open.
  int answer_ = QMessageBox::Cancel;
};

TEST_F(DocumentTest, MenuBarFollowsTheOpenDocuments) {
  EXPECT_FALSE(frame_->ShowsDocumentMenu());
  CChildFrame* first = frame_->NewDocument();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(frame_->ShowsDocumentMenu());
  // With a document open the menu bar has 8 top-level entries, and 4 with none.
  EXPECT_EQ(frame_->menuBar()->actions().size(), 8);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
  CChildFrame* second = frame_->NewDocument();
  EXPECT_TRUE(first->close());
  Settle();
  EXPECT_TRUE(frame_->ShowsDocumentMenu());
  EXPECT_TRUE(second->close());
  Settle();
  EXPECT_FALSE(frame_->ShowsDocumentMenu());
  EXPECT_EQ(frame_->menuBar()->actions().size(), 4);
  EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Scribewren"));
}

TEST_F(DocumentTest, OpensEveryEncodingAndShowsItsName) {
  struct Case {
    int line;
    QByteArray bytes;
    TextEncoding encoding;
    const char* status;
    std::u16string text;
  } cases[] = {
      {__LINE__, QByteArray("\xFE\xFF\x00\x61\x30\x42", 6), Utf16Be, "UNICODE BIG", u"a\u3042"},
      {__LINE__, QByteArray("\xFF\xFE\x61\x00\x42\x30", 6), Utf16Le, "UNICODE", u"a\u3042"},
      {__LINE__, QByteArray("\xEF\xBB\xBF" "a\xE3\x81\x82"), Utf8Bom, "UTF8_BOM", u"a\u3042"},
      {__LINE__, QByteArray("a\xE3\x81\x82\r\nb"), Utf8, "UTF8", u"a\u3042\r\nb"},
      {__LINE__, QByteArray("abc\n"), Ansi, "ANSIC", u"abc\n"},
      {__LINE__, QByteArray("\x82\xA0\x82\xA2"), Ansi, "ANSIC", u"\u3042\u3044"},  // Shift-JIS
      {__LINE__, QByteArray("\xA4\xA2\xA4\xA4"), Euc, "EUC", u"\u3042\u3044"},
      {__LINE__, QByteArray("\x1B$B$\"\x1B(Bx"), Jis, "JIS", u"\u3042x"},
      {__LINE__, QByteArray("a"), Auto, "????", u"a"},
      {__LINE__, QByteArray(), Auto, "????", u""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const QString path = Write(QStringLiteral("file%1.txt").arg(n++), c.bytes);
    CChildFrame* child = frame_->OpenDocument(path);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(frame_->ActiveChild(), child);
    EXPECT_EQ(child->Document()->GetEncoding(), c.encoding);
    EXPECT_EQ(child->Document()->text.Text(), c.text);
    EXPECT_EQ(frame_->StatusPane(3)->text(), QString::fromUtf8(c.status));
    // n was already advanced when the file was written, so n - 1 is this case's file number.
    EXPECT_EQ(child->windowTitle(), QStringLiteral("file%1.txt").arg(n - 1));
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Scribewren - file%1.txt").arg(n - 1));
  }
  // None of the files may raise a message.
  EXPECT_TRUE(messages_.entries.empty());
}

TEST_F(DocumentTest, ClosingTheProgramWithDocumentsOpen) {
  frame_->resize(800, 600);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  frame_->NewDocument();
  frame_->OpenDocument(Write(QStringLiteral("x.txt"), "x"));
  QTest::qWait(1);
  // Destroying the frame while it still holds two document windows must not fail.
  frame_.reset();  // former crash: the document area reported activations while going
}

TEST_F(DocumentTest, OpeningTheSameFileTwiceShowsOneWindow) {
  const QString path = Write(QStringLiteral("a.txt"), "abc");
  CChildFrame* first = frame_->OpenDocument(path);
  frame_->NewDocument();
  // Opening a path already open returns its window and activates it, and adds no third child.
  EXPECT_EQ(frame_->OpenDocument(path), first);
  EXPECT_EQ(frame_->Children().size(), 2u);
  EXPECT_EQ(frame_->ActiveChild(), first);
}

TEST_F(DocumentTest, UnreadableFileOpensNothingAndSaysSo) {
  EXPECT_EQ(frame_->OpenDocument(Path(QStringLiteral("missing.txt"))), nullptr);
  EXPECT_TRUE(frame_->Children().empty());
  // A missing file gives exactly one message naming the file, and the status pane returns to
  // Ready.
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_NE(messages_.entries[0].text.find(u"missing.txt"), std::u16string::npos);
  EXPECT_EQ(frame_->StatusPane(0)->text(), QStringLiteral("Ready"));
}

TEST_F(DocumentTest, ReadingShowsProgressInTheStatusBar) {
  const QString path = Write(QStringLiteral("p.txt"), "text");
  QStringList seen;
  // Each progress signal records the position together with status pane 0 as it is at that moment.
  // A read therefore shows 0 and 100 under "Reading:", then Ready.
  QObject::connect(frame_.get(), &CMainFrame::progressChanged, [&](int position) {
    seen << QStringLiteral("%1 %2").arg(position).arg(frame_->StatusPane(0)->text());
  });
  ASSERT_NE(frame_->OpenDocument(path), nullptr);
  EXPECT_EQ(seen, (QStringList{"0 Reading:", "100 Reading:"}));
  EXPECT_EQ(frame_->StatusPane(0)->text(), QStringLiteral("Ready"));
}

TEST_F(DocumentTest, ForcedOpenEncoding) {
  // Three UTF-16LE units with no byte order mark, so only the forced encoding can read them as
  // "abc".
  const QString path = Write(QStringLiteral("le.txt"), QByteArray("a\0b\0c\0", 6));
  QAction* utf16 = frame_->Action(cmd::OpenUtf16Le);
  QAction* automatic = frame_->Action(cmd::OpenAuto);
  EXPECT_TRUE(automatic->isChecked());
  // The open-encoding actions act as one choice: checking UTF-16LE unchecks Auto.
  utf16->trigger();
  EXPECT_TRUE(utf16->isChecked());
  EXPECT_FALSE(automatic->isChecked());
  CChildFrame* child = frame_->OpenDocument(path);
  ASSERT_NE(child, nullptr);
  // Forced UTF-16 without a mark: the text starts at the first byte.
  EXPECT_EQ(child->Document()->text.Text(), u"abc");
  EXPECT_EQ(frame_->StatusPane(3)->text(), QStringLiteral("UNICODE"));
  automatic->trigger();
  EXPECT_EQ(GetForcedOpenEncoding(), Auto);
}

TEST_F(DocumentTest, SaveEncodingMenu) {
  const QString path = Write(QStringLiteral("s.txt"), "\xEF\xBB\xBF" "abc");
  CChildFrame* child = frame_->OpenDocument(path);
  ASSERT_NE(child, nullptr);
  // UpdateCommandUi sets the checks from the active document, which was opened as UTF-8 with a
  // mark.
  frame_->UpdateCommandUi();
  EXPECT_TRUE(frame_->Action(cmd::SaveUtf8Bom)->isChecked());
  struct Case {
    int line;
    int command;
    QByteArray bytes;
    const char* status;
  } cases[] = {
      {__LINE__, cmd::SaveUtf8, "abc", "UTF8"},
      {__LINE__, cmd::SaveUtf16Be, QByteArray("\xFE\xFF\0a\0b\0c", 8), "UNICODE BIG"},
      {__LINE__, cmd::SaveUtf16Le, QByteArray("\xFF\xFE" "a\0b\0c\0", 8), "UNICODE"},
      {__LINE__, cmd::SaveEuc, "abc", "EUC"},
      {__LINE__, cmd::SaveUtf8Bom, "\xEF\xBB\xBF" "abc", "UTF8_BOM"},
  };
  // The cases run in order on one file. Each save overwrites it in the newly chosen encoding, and
  // plain "abc" comes out the same in UTF-8 and EUC.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    frame_->Action(c.command)->trigger();
    EXPECT_TRUE(frame_->Action(c.command)->isChecked());
    EXPECT_FALSE(child->Document()->IsModified());  // choosing an encoding changes nothing yet
    EXPECT_EQ(frame_->StatusPane(3)->text(), QString::fromUtf8(c.status));
    frame_->Action(cmd::FileSave)->trigger();
    EXPECT_EQ(Read(path), c.bytes);
  }
}

TEST_F(DocumentTest, ClosingAModifiedDocumentAsks) {
  const QString path = Write(QStringLiteral("m.txt"), "abc");
  struct Case {
    int line;
    int answer;
    bool closes;
    bool saved;
  } cases[] = {
      {__LINE__, QMessageBox::Cancel, false, false},
      {__LINE__, QMessageBox::No, true, false},
      {__LINE__, QMessageBox::Yes, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts from a fresh "abc" file. Switching to UTF-16LE makes a save show as
    // different bytes from the original.
    Write(QStringLiteral("m.txt"), "abc");
    CChildFrame* child = frame_->OpenDocument(path);
    ASSERT_NE(child, nullptr);
    child->Document()->SetEncoding(Utf16Le);
    child->Document()->SetModifiedFlag(true);
    prompts_.clear();
    answer_ = c.answer;
    frame_->Action(cmd::FileClose)->trigger();
    Settle();
    // The question names the document's full path.
    EXPECT_EQ(prompts_, QStringList{QStringLiteral("Save changes to %1?").arg(path)});
    EXPECT_EQ(frame_->Children().size(), c.closes ? 0u : 1u);
    EXPECT_EQ(Read(path), c.saved ? QByteArray("\xFF\xFE" "a\0b\0c\0", 8) : QByteArray("abc"));
    // After Cancel the window stays; its flag is cleared so it closes without asking and the next
    // case opens a new window.
    if (!c.closes) {
      child->Document()->SetModifiedFlag(false);
      child->close();
      Settle();
    }
  }
  // An unmodified document closes without a question.
  prompts_.clear();
  frame_->NewDocument();
  frame_->Action(cmd::FileClose)->trigger();
  Settle();
  EXPECT_TRUE(prompts_.isEmpty());
  EXPECT_TRUE(frame_->Children().empty());
}

TEST_F(DocumentTest, UnsavableDocumentStaysOpenAndModified) {
  CChildFrame* child = frame_->NewDocument();
  child->Document()->SetModifiedFlag(true);
  // The Save As hook gives a path in a folder that does not exist. The Yes answer then leads to a
  // failed save, which must stop the close.
  frame_->saveAsDialog = [this](const QString&) { return Path(QStringLiteral("no-such-folder/x.txt")); };
  answer_ = QMessageBox::Yes;
  EXPECT_FALSE(child->close());
  EXPECT_TRUE(child->Document()->IsModified());
  EXPECT_EQ(messages_.entries.size(), 1u);  // the failure is reported, never silent
  // The flag is cleared so the window closes without a prompt at teardown.
  child->Document()->SetModifiedFlag(false);
}

TEST_F(DocumentTest, DisplayTogglesActOnTheActiveView) {
  CChildFrame* child = frame_->NewDocument();
  QAction* wrap = frame_->Action(cmd::ToggleWrap);
  QAction* numbers = frame_->Action(cmd::ToggleLineNumbers);
  EXPECT_TRUE(wrap->isEnabled());
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_TRUE(numbers->isChecked());
  wrap->trigger();  // "Bending" wraps lines and leaves the line numbers alone
  EXPECT_TRUE(child->View()->Layout().wrapLines);
  EXPECT_TRUE(child->View()->Layout().showLineNumbers);
  EXPECT_TRUE(wrap->isChecked());
  numbers->trigger();
  EXPECT_FALSE(child->View()->Layout().showLineNumbers);
  EXPECT_FALSE(numbers->isChecked());
  child->close();
  Settle();
  // With no document left, the wrap toggle is disabled.
  EXPECT_FALSE(wrap->isEnabled());
}

TEST_F(DocumentTest, StepBoxFollowsTheActiveView) {
  QComboBox* box = frame_->EditBar()->StepBox();
  CChildFrame* first = frame_->NewDocument();
  CChildFrame* second = frame_->NewDocument();
  EXPECT_EQ(box->count(), 1);  // the first entry is in the list once
  // Entries read "position::text". The first entry sits at position 0.
  EXPECT_EQ(box->currentText(), QStringLiteral("0::--------"));
  box->addItem(QStringLiteral("5::rule five"));
  box->addItem(QStringLiteral("no separator"));
  struct Case {
    int line;
    int index;
    int32_t position;
  } cases[] = {{__LINE__, 1, 5}, {__LINE__, 2, 0}, {__LINE__, 1, 5}, {__LINE__, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Emitting the signal stands for the user picking the entry. "no separator" has no "::" and
    // sets position 0.
    emit box->textActivated(box->itemText(c.index));
    EXPECT_EQ(second->View()->stepPosition, c.position);
    // Only the view created last, which is active, follows the box.
    EXPECT_EQ(first->View()->stepPosition, 0);  // only the active window's position changes
  }
}

TEST_F(DocumentTest, DroppedFilesAskToBeOpened) {
  QStringList asked;
  // Dropped files are passed on through openFileRequested, not opened here. The web URL is left
  // out and only the two local paths come through.
  QObject::connect(frame_.get(), &CMainFrame::openFileRequested, [&](const QString& path) { asked << path; });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path(QStringLiteral("d1.txt"))), QUrl::fromLocalFile(Path(QStringLiteral("d2.txt"))),
                QUrl(QStringLiteral("https://example.org/x.txt"))});
  frame_->show();
  // Qt delivers a drop to the widget that accepted the drag on its way in.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // A move event follows the enter event, as during a real drag, before the drop is sent.
  QDragMoveEvent move(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame_.get(), &move);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame_.get(), &drop);
  EXPECT_EQ(asked, (QStringList{Path(QStringLiteral("d1.txt")), Path(QStringLiteral("d2.txt"))}));
}

TEST_F(DocumentTest, ActiveViewHandsTheColouringWindowToTheStore) {
  QString body;
  for (int i = 0; i < 200; ++i) body += QStringLiteral("line %1\n").arg(i);
  CChildFrame* child = frame_->OpenDocument(Write(QStringLiteral("c.txt"), body.toUtf8()));
  ASSERT_NE(child, nullptr);
  // Colouring mode 1 is turned on, and colorPass records each pass the view starts.
  child->Document()->highlightMode = 1;
  std::vector<int32_t> passes;
  child->View()->colorPass = [&](int32_t argument) { passes.push_back(argument); };
  child->View()->Layout().topRow = 20;
  // Painting into an off-screen image of the viewport's size drives a paint without showing the
  // window.
  QImage image(child->View()->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    child->View()->Paint(painter);
  }
  ASSERT_EQ(passes, std::vector<int32_t>{1});  // the first paint starts the colouring over
  const CColorString& store = child->Document()->text;
  EXPECT_EQ(store.colorScrollKind, 5);
  EXPECT_EQ(store.colorFromLine, 20);
  EXPECT_EQ(store.colorToLine, 20 + child->View()->Layout().pageLines + 2);
}

TEST_F(DocumentTest, PrintPreviewShowsTheActiveDocument) {
  QByteArray lines;
  for (int i = 1; i <= 500; ++i) lines += QByteArray::number(i) + '\n';
  ASSERT_NE(frame_->OpenDocument(Write(QStringLiteral("n.txt"), lines)), nullptr);
  QString count;
  // The zero timer runs the check from the event loop while the trigger is still showing the
  // preview. It reads the count, then rejects the dialog so the trigger returns.
  QTimer::singleShot(0, frame_.get(), [&] {
    auto* preview = frame_->findChild<CPrintPreviewDialog*>();
    ASSERT_NE(preview, nullptr);
    count = preview->findChild<QLabel*>(QStringLiteral("pageCount"))->text();
    preview->reject();
  });
  frame_->Action(cmd::FilePrintPreview)->trigger();
  // 500 lines fill several pages of any paper at the editor's font.
  EXPECT_GE(count.trimmed().mid(2).toInt(), 5) << count.toStdString();
}

TEST(SettingsFile, StartWithoutFileAndWriteItAtExit) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath(QStringLiteral("quillmorph.ini")).toStdU16String();
  {
    // With no settings file the frame starts at 500 by 500 at (300, 200), with tab size 1. The
    // closing brace destroys the frame before the file is read back.
    CMainFrame frame(std::make_unique<CProfileSettingsStore>(file));
    EXPECT_EQ(frame.size(), QSize(500, 500));
    EXPECT_EQ(frame.pos(), QPoint(300, 200));
    EXPECT_EQ(frame.Settings().tabSize, 1);
    frame.show();
    frame.resize(700, 450);
    frame.SaveSettings();
  }
  QuillmorphSettings read;
  ASSERT_TRUE(LoadSettings(file, read));
  EXPECT_EQ(read.windowWidth, 700);
  EXPECT_EQ(read.windowHeight, 450);
  {
    // A second frame on the same file restores the size saved by the first.
    CMainFrame frame(std::make_unique<CProfileSettingsStore>(file));
    EXPECT_EQ(frame.size(), QSize(700, 450));
  }
}

}  // namespace

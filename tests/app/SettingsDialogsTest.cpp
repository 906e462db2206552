// The small dialogs of the Setting and Help menus: Config, Font, About, the file dialog with its
// preview, and the export and import of the lists; what each leaves in the settings and in
// every open view.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/AboutDlg.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/ConfigDlg.h"
#include "app/DialogCommands.h"
#include "app/FontChoice.h"
#include "app/MyOpenDlg.h"
#include "app/MyOpenDlgModel.h"
#include "core/MessageSink.h"
#include "core/TextEncoding.h"
#include "core/Utf.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/support/TempDir.h"
#include "view/ScribewrenView.h"
#include "view/ViewFont.h"

namespace {

// The frame's dialog command object, or null if none; tests replace its chooseFiles so that no
// real file dialog opens.
CDialogCommands* Commands(CMainFrame& frame) { return frame.findChild<CDialogCommands*>(); }

}  // namespace

// Surrounding blanks are allowed; only ASCII digits up to three places count, and 0 or 000 becomes
// 1. A blank field, 1000, a sign, trailing letters or a full-width digit gives no value.
TEST(ConfigDlgModel, TabStopIsAWholeNumberOfAtMostThreeDigits) {
  struct Case {
    int line;
    std::u16string text;
    std::optional<int32_t> expected;
  } cases[] = {
      {__LINE__, u"4", 4},          {__LINE__, u" 12 ", 12},      {__LINE__, u"0", 1},
      {__LINE__, u"000", 1},        {__LINE__, u"999", 999},      {__LINE__, u"", std::nullopt},
      {__LINE__, u"  ", std::nullopt}, {__LINE__, u"1000", std::nullopt}, {__LINE__, u"-1", std::nullopt},
      {__LINE__, u"4x", std::nullopt}, {__LINE__, u"\uFF14", std::nullopt},  // a full-width digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseTabStop(c.text), c.expected);
  }
}

// Two windows are open so that the change can be checked in the one that is not active as well.
TEST(ConfigDlg, ShowsTheSettingsAndOkReachesEveryOpenView) {
  QuillmorphSettings settings = DefaultSettings();
  settings.showFullSpace = 1;
  settings.tabSize = 4;
  settings.lineEndMode = 1;
  auto frame = FrameWith(settings);
  CChildFrame* first = frame->NewDocument();
  CChildFrame* second = frame->NewDocument();

  WhenModal<CConfigDlg>([](CConfigDlg* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Config");
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1009)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1006)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1011)->isChecked());
    // The field shows the stored tabSize of 4.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1019)->text(), "4");
    EXPECT_EQ(Control<QLabel>(dialog, 1043)->text(), "TAB STOP");
    EXPECT_FALSE(Control<QRadioButton>(dialog, 1032)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1033)->isChecked());
    Control<QCheckBox>(dialog, 1009)->setChecked(true);
    Control<QCheckBox>(dialog, 1006)->setChecked(false);
    Control<QCheckBox>(dialog, 1011)->setChecked(true);
    // "0" is taken as a tab stop of 1, as ParseTabStop above shows.
    Control<QLineEdit>(dialog, 1019)->setText("0");
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
  });
  // trigger returns only after the dialog closes; the callback runs while it is modal.
  frame->Action(cmd::Config)->trigger();
  const QuillmorphSettings& s = frame->Settings();
  EXPECT_EQ(s.showSpace, 1);
  EXPECT_EQ(s.showFullSpace, 0);
  EXPECT_EQ(s.showTab, 1);
  EXPECT_EQ(s.tabSize, 1);  // 0 is stored as 1
  // Both windows, not just the active one, lay tabs out one column wide now.
  EXPECT_EQ(first->View()->Layout().tabSize, 1);
  EXPECT_EQ(second->View()->Layout().tabSize, 1);
}

TEST(ConfigDlg, AnEmptyTabStopKeepsTheDialogOpen) {
  RecordingMessageSink messages;
  auto frame = FrameWith();
  bool stayedOpen = false;
  // The first OK with an empty field is refused and the dialog stays visible; the second, with 7,
  // goes through.
  WhenModal<CConfigDlg>([&](CConfigDlg* dialog) {
    Control<QLineEdit>(dialog, 1019)->clear();
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    stayedOpen = dialog->isVisible();
    Control<QLineEdit>(dialog, 1019)->setText("7");
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
  });
  frame->Action(cmd::Config)->trigger();
  EXPECT_TRUE(stayedOpen);
  // The refusal gives exactly one message.
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, u"Please enter an integer.");
  EXPECT_EQ(frame->Settings().tabSize, 7);
}

// The radio click stores lineEndMode at once, so it stays after Cancel, while the check box change
// is dropped.
TEST(ConfigDlg, LineEndClickHoldsThroughCancelForNewViews) {
  auto frame = FrameWith();
  CChildFrame* before = frame->NewDocument();
  WhenModal<CConfigDlg>([](CConfigDlg* dialog) {
    Control<QRadioButton>(dialog, 1033)->click();
    Control<QCheckBox>(dialog, 1009)->setChecked(true);
    QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
  });
  frame->Action(cmd::Config)->trigger();
  EXPECT_EQ(frame->Settings().lineEndMode, 1);
  EXPECT_EQ(frame->Settings().showSpace, 0);  // Cancel dropped the rest
  // With lineEndMode 1 a new view's crlfMode is false; the view opened under the earlier setting
  // still has true.
  EXPECT_FALSE(frame->NewDocument()->View()->Layout().crlfMode);
  // A window already open keeps the line-end mode it has (commands 104 and 105 set it per view).
  EXPECT_TRUE(before->View()->Layout().crlfMode);
}

// The pixel size 17 is stored as the negative height -17 and Bold as 700. charSet, outPrecision
// and quality come from the previous settings, not from the font. Italic is not stored, so the
// font read back is upright.
TEST(FontChoice, OnlyTheEightStoredValuesSurvive) {
  const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  QFont chosen(family);
  chosen.setPixelSize(17);
  chosen.setWeight(QFont::Bold);
  chosen.setItalic(true);
  FontSettings previous;
  previous.charSet = 128;
  previous.outPrecision = 3;
  previous.clipPrecision = 2;
  previous.quality = 1;
  const FontSettings stored = FontSettingsFromFont(chosen, previous);
  EXPECT_EQ(QString::fromStdU16String(stored.faceName), family);
  EXPECT_EQ(stored.height, -17);
  EXPECT_EQ(stored.weight, 700);
  EXPECT_EQ(stored.charSet, 128);
  EXPECT_EQ(stored.outPrecision, 3);
  EXPECT_EQ(stored.quality, 1);
  const QFont back = FontFromSettings(stored);
  EXPECT_EQ(back.family(), family);
  EXPECT_EQ(back.pixelSize(), 17);
  EXPECT_EQ(back.weight(), QFont::Bold);
  EXPECT_FALSE(back.italic());
}

TEST(FontChoice, TheChosenFontReachesEveryOpenView) {
  auto frame = FrameWith();
  CChildFrame* first = frame->NewDocument();
  CChildFrame* second = frame->NewDocument();
  const int lineHeight = first->View()->Layout().lineHeight;
  QFont big(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  // Three times the old line height, so the new line height exceeding twice the old one proves the
  // font was changed, whatever the leading.
  big.setPixelSize(lineHeight * 3);
  WhenModal<QFontDialog>([&](QFontDialog* dialog) {
    dialog->setCurrentFont(big);
    dialog->accept();
  });
  frame->Action(cmd::Font)->trigger();
  // The stored height is the negative of the pixel size the font actually resolves to, not of the
  // size that was asked for.
  EXPECT_EQ(frame->Settings().font.height, -QFontInfo(big).pixelSize());
  EXPECT_GT(first->View()->Layout().lineHeight, lineHeight * 2);
  EXPECT_EQ(second->View()->Layout().lineHeight, first->View()->Layout().lineHeight);

  // Cancel changes nothing.
  const FontSettings kept = frame->Settings().font;
  WhenModal<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
  frame->Action(cmd::Font)->trigger();
  EXPECT_EQ(frame->Settings().font, kept);
}

TEST(AboutDlg, ShowsTheVersionAndOkCloses) {
  auto frame = FrameWith();
  bool shown = false;
  // `shown` proves that the dialog appeared at all, since the checks inside run only if it did.
  WhenModal<CAboutDlg>([&](CAboutDlg* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "About Quillmorph");
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Quillmorph  Version 0.0.40"));
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
  });
  frame->Action(cmd::AppAbout)->trigger();
  EXPECT_TRUE(shown);
}

// The string is description|pattern pairs ended by "||". "*.*" becomes "*", ';' between patterns
// becomes a space, and a description with no patterns in brackets gets them appended, as in "Lists
// (*.lst)". An empty string gives no filters.
TEST(MyOpenDlgModel, FilterPairsBecomeNameFilters) {
  EXPECT_EQ(NameFiltersFromPairs(u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"),
            (std::vector<std::u16string>{u"Text Files (*.txt)", u"All Files (*)"}));
  EXPECT_EQ(NameFiltersFromPairs(u"Jscript Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||"),
            (std::vector<std::u16string>{u"Jscript Files (*.js *.vbs)", u"All Files (*)"}));
  EXPECT_EQ(NameFiltersFromPairs(u"Lists|*.lst||"), (std::vector<std::u16string>{u"Lists (*.lst)"}));
  EXPECT_TRUE(NameFiltersFromPairs(u"").empty());
}

// Only names ending in .txt, in any letter case, are previewed. A file of exactly kPreviewBytes
// bytes gets "..." added, while one byte less shows in full. The encoding is detected, a NUL ends
// the text, and a missing file gives nothing.
TEST(MyOpenDlgModel, PreviewOfTextFiles) {
  SetForcedOpenEncoding(Auto);
  TempDir dir;
  const std::string line = "hello preview\n";
  std::string exactly250;
  while (exactly250.size() < kPreviewBytes) exactly250 += "0123456789";
  exactly250.resize(kPreviewBytes);
  struct Case {
    int line;
    std::string name;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {__LINE__, "NOTES.TXT", line, u"hello preview\n"},
      {__LINE__, "notes.Txt", line, u"hello preview\n"},
      {__LINE__, "notes.log", line, u""},
      {__LINE__, "notes.txt.bak", line, u""},
      {__LINE__, "full.txt", exactly250, Utf8ToUtf16(exactly250) + u"..."},
      {__LINE__, "short.txt", exactly250.substr(1), Utf8ToUtf16(exactly250.substr(1))},
      {__LINE__, "utf16.txt", std::string("\xFF\xFE\x2C\x67\x87\x65", 6), u"\u672C\u6587"},
      {__LINE__, "utf8.txt", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {__LINE__, "sjis.txt", "\x93\xFA\x96\x7B\x8C\xEA", u"\u65E5\u672C\u8A9E"},
      {__LINE__, "nul.txt", std::string("ab\0cd", 5), u"ab"},
      {__LINE__, "empty.txt", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FilePreviewText(dir.Write(c.name, c.bytes)), c.expected);
  }
  EXPECT_EQ(FilePreviewText(dir.path() / "missing.txt"), u"");
  // A FIFO named *.txt previews as nothing instead of waiting for a writer.
  const std::filesystem::path fifo = dir.path() / "pipe.txt";
  // A POSIX named pipe that would block any plain read until something writes to it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(FilePreviewText(fifo), u"");
}

TEST(MyOpenDlg, PreviewFollowsTheFileUnderTheCursor) {
  TempDir dir;
  const std::filesystem::path text = dir.Write("list.txt", "cat chat\n");
  const std::filesystem::path other = dir.Write("list.log", "cat chat\n");
  CMyOpenDlg dialog(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
  EXPECT_EQ(dialog.windowTitle(), "select file or folder");
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
  // The preview pane is the control with id 16; it is read-only, and currentChanged refills it: a
  // .txt file shows its text, a .log file clears it.
  auto* preview = Control<QPlainTextEdit>(&dialog, 16);
  ASSERT_EQ(preview, dialog.Preview());
  EXPECT_TRUE(preview->isReadOnly());
  emit dialog.currentChanged(QString::fromStdString(text.string()));
  EXPECT_EQ(preview->toPlainText(), "cat chat\n");
  emit dialog.currentChanged(QString::fromStdString(other.string()));
  EXPECT_EQ(preview->toPlainText(), "");

  // Picking any name turns the dialog into a save dialog that still confirms an overwrite.
  CMyOpenDlg save(QStringLiteral("Text Files (*.txt)|*.txt||"), CMyOpenDlg::Pick::AnyName);
  EXPECT_EQ(save.fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(ListExportCommands, ExportThenImportGivesTheSameDescriptors) {
  TempDir dir;
  QuillmorphSettings settings = DefaultSettings();
  // Every third index is set: plain list i and regex list i+1, with non-ASCII names and a space in
  // the regex paths, so the export and import are tested with those as well.
  for (int i = 0; i < kListsPerKind; i += 3) {
    const auto n = static_cast<size_t>(i);
    settings.plainLists[n].Set(i + 1, ListKind::Plain, Utf8ToUtf16("/p/" + std::to_string(i) + ".txt"),
                               u"\u540D" + Utf8ToUtf16(std::to_string(i)), u"f", u"[\\0]", u"");
    settings.regexLists[n + 1].Set(i + 2, ListKind::Regex, Utf8ToUtf16("/r/ " + std::to_string(i) + ".txt"), u"x y");
  }
  auto frame = FrameWith(settings);
  CDialogCommands* commands = Commands(*frame);
  const QString chosen = QString::fromStdString((dir.path() / "lists").string());
  // Export asks for any name and is given one without an extension; import is given the same name
  // with .txt. The checks below show that export writes lists.txt.
  commands->chooseFiles = [&](const QString& pairs, CMyOpenDlg::Pick pick) {
    EXPECT_EQ(pairs, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    return QStringList{pick == CMyOpenDlg::Pick::AnyName ? chosen : chosen + ".txt"};
  };
  frame->Action(cmd::ExportList)->trigger();
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "lists.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "lists"));

  // Both kinds of list are reset to the defaults, so only the import can bring the descriptors
  // back.
  frame->Settings().plainLists = DefaultSettings().plainLists;
  frame->Settings().regexLists = DefaultSettings().regexLists;
  QSignalSpy changed(frame.get(), &CMainFrame::listsChanged);
  frame->Action(cmd::ImportList)->trigger();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(frame->Settings().plainLists, settings.plainLists);
  EXPECT_EQ(frame->Settings().regexLists, settings.regexLists);
  // Command 128's menu text is rebuilt from plain list 1's number and name.
  EXPECT_EQ(frame->Action(128)->text(), QString::fromStdU16String(u"1:\u540D0"));
}

TEST(ListExportCommands, ImportErrorsLeaveTheListsAlone) {
  RecordingMessageSink messages;
  TempDir dir;
  QuillmorphSettings settings = DefaultSettings();
  settings.plainLists[0].Set(1, ListKind::Plain, u"/p/keep.txt", u"keep");
  auto frame = FrameWith(settings);
  QSignalSpy changed(frame.get(), &CMainFrame::listsChanged);
  Commands(*frame)->chooseFiles = [&](const QString&, CMyOpenDlg::Pick) {
    return QStringList{QString::fromStdString((dir.path() / "missing.txt").string())};
  };
  // A file that cannot be read leaves the lists as they were, emits no listsChanged and shows one
  // message that names the file.
  frame->Action(cmd::ImportList)->trigger();
  EXPECT_EQ(frame->Settings().plainLists, settings.plainLists);
  EXPECT_EQ(changed.count(), 0);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_NE(messages.entries[0].text.find(u"missing.txt"), std::u16string::npos);

  // Of two files the last one read wins.
  const std::filesystem::path one = dir.Write("one.txt", "[ReplaceList]\nReplace0=/one\n");
  const std::filesystem::path two = dir.Write("two.txt", "[ReplaceList]\nReplace0=/two\n");
  Commands(*frame)->chooseFiles = [&](const QString&, CMyOpenDlg::Pick) {
    return QStringList{QString::fromStdString(one.string()), QString::fromStdString(two.string())};
  };
  frame->Action(cmd::ImportList)->trigger();
  EXPECT_EQ(frame->Settings().plainLists[0].path, u"/two");
  EXPECT_EQ(changed.count(), 1);
}

TEST(ListExportCommands, TheNameWithTxtAddedIsNotReplacedUnasked) {
  TempDir dir;
  const std::filesystem::path existing = dir.Write("lists.txt", "my own notes\n");
  auto frame = FrameWith();
  // The name has no extension, so the export aims at lists.txt, which already exists; answering No
  // must leave that file's text as it was.
  Commands(*frame)->chooseFiles = [&](const QString&, CMyOpenDlg::Pick) {
    return QStringList{QString::fromStdString((dir.path() / "lists").string())};
  };
  bool asked = false;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    asked = true;
    EXPECT_TRUE(box->text().contains("already exists"));
    box->button(QMessageBox::No)->click();
  });
  frame->Action(cmd::ExportList)->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(TempDir::Read(existing), "my own notes\n");
}

// The main frame: start-up geometry, the two menu bars with every item and id, the accelerator
// table, list and script items, the bars, the status panes and the settings written at exit.

#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/EditBar.h"
#include "app/HelpWindow.h"
#include "app/MemoBar.h"
#include "app/MenuTables.h"

namespace {

// Settings kept in memory; remembers what the frame saved.
class MemoryStore : public IFrameSettingsStore {
public:
  // Keeps the starting settings and a non-owning pointer to the vector that collects every save.
  // The vector must outlive the store.
  explicit MemoryStore(QuillmorphSettings initial, std::vector<QuillmorphSettings>* saved)
      : initial_(std::move(initial)), saved_(saved) {}
  // Returns the same starting settings on every call. A frame built on this store never reads back
  // what it saved.
  QuillmorphSettings Load() override { return initial_; }
  // Appends each snapshot and reports success. Tests count writes by the vector's size and read
  // the last entry as the written settings.
  bool Save(const QuillmorphSettings& settings) override {
    saved_->push_back(settings);
    return true;
  }

private:
  QuillmorphSettings initial_;
  // Points either at a test's own vector or at MakeFrame's function-static vector.
  std::vector<QuillmorphSettings>* saved_;
};

// Builds a frame over a MemoryStore. When no vector is given, saves go to a static vector shared
// by every such frame; nothing ever reads it.
std::unique_ptr<CMainFrame> MakeFrame(QuillmorphSettings settings = DefaultSettings(),
                                      std::vector<QuillmorphSettings>* saved = nullptr) {
  static std::vector<QuillmorphSettings> ignored;
  return std::make_unique<CMainFrame>(
      std::make_unique<MemoryStore>(std::move(settings), saved ? saved : &ignored));
}

// One line per entry: "text|id", "-" for a separator, "text>" opening a popup and "<" closing it.
void Describe(const QMenu* menu, QStringList& out) {
  // Walks the menu in order and skips hidden actions, so the lines show only what a user would
  // see. Submenus are walked recursively, and the command id is read from the action's data as an
  // int.
  for (QAction* action : menu->actions()) {
    if (!action->isVisible()) continue;
    if (action->isSeparator()) {
      out << QStringLiteral("-");
    } else if (action->menu()) {
      // A popup becomes its title plus '>', then its entries, then "<". For example, the encoding
      // popup yields "Specified Encoding>", eight "text|id" lines, then "<".
      out << action->text() + u'>';
      Describe(action->menu(), out);
      out << QStringLiteral("<");
    } else {
      out << QStringLiteral("%1|%2").arg(action->text()).arg(action->data().toInt());
    }
  }
}

// Each top-level action of the bar is treated as a menu title and written in the same nested form
// Describe uses for popups. This lets one flat list compare a whole menu bar.
QStringList DescribeBar(const QMenuBar* bar) {
  QStringList out;
  for (QAction* action : bar->actions()) {
    out << action->text() + u'>';
    Describe(action->menu(), out);
    out << QStringLiteral("<");
  }
  return out;
}

// The encoding popup expected in the File menu of both menu bars, spliced into each expected list.
const QStringList kOpenEncoding = {
    "Specified Encoding>", "Auto|183", "UTF16-BIG|187", "UTF16|186", "UTF8-BOM|189", "UTF8|188",
    "ANSI(shift-jis)|182", "EUC|184",  "JIS|185",       "<"};

// A stored size is used only when both width and height are non-zero. With either one zero, the
// frame falls back to 500x500 at (300, 200).
TEST(MainFrame, StartsAt300x200With500x500WithoutStoredSize) {
  struct Case {
    int line;
    int width, height;
    QSize expected;
  } cases[] = {
      {__LINE__, 0, 0, QSize(500, 500)},
      {__LINE__, 640, 0, QSize(500, 500)},  // one of the two missing: the default
      {__LINE__, 0, 480, QSize(500, 500)},
      {__LINE__, 640, 480, QSize(640, 480)},
  };
  for (const Case& c : cases) {
    // Makes a failing check report the table row it came from.
    SCOPED_TRACE(c.line);
    QuillmorphSettings settings = DefaultSettings();
    settings.windowWidth = c.width;
    settings.windowHeight = c.height;
    auto frame = MakeFrame(settings);
    EXPECT_EQ(frame->size(), c.expected);
    // The position is checked only for the default geometry, because a stored size sets no
    // position in these cases.
    if (c.expected == QSize(500, 500)) { EXPECT_EQ(frame->pos(), QPoint(300, 200)); }
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Scribewren"));
  }
}

// A fresh frame with no document shows the short menu bar. The list below is its whole content in
// order, including separators and ids.
TEST(MainFrame, NoDocumentMenuHasEveryItem) {
  auto frame = MakeFrame();
  ASSERT_FALSE(frame->ShowsDocumentMenu());
  QStringList expected = {"&File>", "&New\tCtrl+N|57600", "&Open...\tCtrl+O|57601"};
  expected << kOpenEncoding;
  expected << QStringList{"-", "&Batch...|102", "Undo the last batch run|230", "-",
                          "P&rint Setup...|57606", "-", "Recent File|57616", "-", "E&xit|57665",
                          "<", "&View>", "&Toolbar|59392", "&Status Bar|59393", "<", "&Setting>",
                          "R&eplaceList|180", "&QuillmorphList|179", "Config|166", "Font|181", "<",
                          "&Help>", "&About Quillmorph...|57664", "<"};
  EXPECT_EQ(DescribeBar(frame->menuBar()), expected);
  // The recent-file placeholder is grayed while the list is empty.
  EXPECT_FALSE(frame->Action(cmd::FileMru)->isEnabled());
  // Opening a menu of this bar changes nothing in it.
  emit frame->NoDocumentMenus()[0]->aboutToShow();
  // Compared again after aboutToShow on the first menu, to prove that opening it leaves the items
  // unchanged.
  EXPECT_EQ(DescribeBar(frame->menuBar()), expected);
}

// The document menus can be read through DocumentMenus even while the no-document bar is shown.
// Their titles start the top-level lines.
TEST(MainFrame, DocumentMenuHasEveryItem) {
  auto frame = MakeFrame();
  QStringList actual;
  for (QMenu* menu : frame->DocumentMenus()) {
    actual << menu->title() + u'>';
    Describe(menu, actual);
    actual << QStringLiteral("<");
  }
  QStringList expected = {"File(&F)>", "&New\tCtrl+N|57600", "&Open...\tCtrl+O|57601", "&Close|57602",
                          "&Save\tCtrl+S|57603", "Save &As...|57604"};
  expected << kOpenEncoding;
  expected << QStringList{
      "Encoding>", "UTF16-Big Endian|144", "UNICODE(utf16)|142", "UTF8-BOM|146", "UTF8|145",
      "ANSIC(shift-jis)|139", "EUC|140", "JIS|141", "<", "-", "&Batch...|102",
      "Undo the last batch run|230", "-", "&Print...\tCtrl+P|57607",
      "Print Pre&view|57609", "P&rint Setup...|57606", "-", "Recent File|57616", "-", "E&xit|57665",
      "<", "&Edit>", "&Undo\tCtrl+Z|191", "&Redo\tCtrl+Y|160", "-", "Cu&t\tCtrl+X|57635",
      "&Copy\tCtrl+C|57634", "&Paste\tCtrl+V|57637", "Paste &Special...|57639",
      "Select A&ll\tCtrl+A|57642", "-", "&Find...\tCtrl+F|161", "F&ind Next\tF3|57640",
      "R&eplace\tCtrl+H|57641", "Next Bookmark\tF2|116", "Previous Bookmark\tShift+f2|117",
      "Toggle Bookmark\tCtrl+f2|138", "Replace&List...\tCtrl+L>", "1:Replace1|128",
      "2:Replace2|130", "3:Replace3|131", "4:Replace4|132", "5:Replace5|133", "6:Replace6|134",
      "7:Replace7|135", "8:Replace8|136", "9:Replace9|137", "10:Replace10|129", "<",
      "Quillmorph(&P)...\tCtrl+P>", "1:Quillmorph1|118", "2:Quillmorph2|120", "3:Quillmorph3|121",
      "4:Quillmorph4|122", "5:Quillmorph5|123", "6:Quillmorph6|124", "7:Quillmorph7|125",
      "8:Quillmorph8|126", "9:Quillmorph9|127", "10:Quillmorph10|119", "<", "more>", "Format|114",
      "Search/Replace|162", "TO upper case|158", "TO lower case|156", "<", "-",
      "Insert &New Object...|57856", "Lin&ks...|57857", "Object P&roperties\tAlt+Enter|57860",
      "<<OLE VERBS GO HERE>>|57872", "<", "&Debug>", "Step\tF10|113", "<", "&View>",
      "&Toolbar|59392", "&Status Bar|59393", "V-M-T|196", "-", "Show LineNumber|106", "Bending|103",
      "<", "&Setting>", "Config>", "CRLF|104", "LF|105", "<", "Config|166", "High light mode>",
      "non|173", "C,C++|168", "shell|174", "AUTOKEY|167", "Customize1|169", "Customize2|170",
      "Customize3|171", "Customize4|172", "<", "R&eplaceList|180", "&QuillmorphList|179",
      "&JScriptList|178", "importList|177", "ExportList|176", "Font|181", "<", "&Window>",
      "&New Window|57648", "&Cascade|57650", "&Tile|57651", "&Arrange Icons|57649", "<",
      "&JavaScript>", "js1|197", "<", "&Help>", "&About Quillmorph...|57664", "help|149", "<"};
  // Exact order matters. A missing, extra or moved item, or a changed id or key text, fails here.
  EXPECT_EQ(actual, expected);
}

// The first ids have no handler and must be disabled. The second group must be enabled.
TEST(MainFrame, CommandsWithoutHandlerAreDisabled) {
  auto frame = MakeFrame();
  for (int id : {57639, 57640, 57641, 57643, 107, 57856, 57857, 57860, 57872})
    EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
  for (int id : {57665, 59392, 59393, 196, 149}) EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
  // Every registered command's action is named "id" plus its id, so id 57665 gives "id57665".
  for (const auto& [id, action] : frame->Commands().All())
    EXPECT_EQ(action->objectName(), QStringLiteral("id%1").arg(id));
}

// Both sides are parsed and printed back in PortableText form, so the table and the actions'
// shortcuts compare in one spelling. One id may carry several keys, as 57636 does with F3 and
// Shift+F3.
TEST(MainFrame, AcceleratorTableIsExact) {
  auto frame = MakeFrame();
  const std::pair<const char*, int> table[] = {
      {"Esc", 107},       {"F10", 113},         {"Ctrl+C", 57634},     {"Ctrl+X", 57635},
      {"F3", 57636},      {"Shift+F3", 57636},  {"Alt+F8", 114},       {"Ctrl+V", 57637},
      {"Shift+Ins", 57637}, {"Ctrl+1", 118},    {"Ctrl+2", 120},       {"Ctrl+3", 121},
      {"Ctrl+4", 122},    {"Ctrl+5", 123},      {"Ctrl+6", 124},       {"Ctrl+7", 125},
      {"Ctrl+8", 126},    {"Ctrl+9", 127},      {"Ctrl+0", 119},       {"Ctrl+H", 57641},
      {"Alt+1", 128},     {"Alt+2", 130},       {"Alt+3", 131},        {"Alt+4", 132},
      {"Alt+5", 133},     {"Alt+6", 134},       {"Alt+7", 135},        {"Alt+8", 136},
      {"Alt+9", 137},     {"Alt+0", 129},       {"Ctrl+A", 57642},     {"Alt+Backspace", 57643},
      {"Ctrl+N", 57600},  {"Ctrl+O", 57601},    {"Ctrl+P", 57607},     {"Ctrl+S", 57603},
      {"Ctrl+U", 156},    {"Ctrl+Shift+U", 158}, {"F6", 57680},        {"Shift+F6", 57681},
      {"Alt+Return", 57860}, {"Ctrl+Y", 160},   {"Ctrl+F", 161},       {"Ctrl+Z", 191},
      {"F2", 116},        {"Shift+F2", 117},    {"Ctrl+F2", 138},
  };
  std::map<QString, int> expected;
  // The table strings are turned into the same canonical text that is read from the actions.
  for (const auto& [keys, id] : table)
    expected[QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::PortableText)] = id;
  std::map<QString, int> actual;
  for (const auto& [id, action] : frame->Commands().All()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString(QKeySequence::PortableText);
      // Fails when a key already seen under an earlier command shows up again, before that key's
      // entry is overwritten.
      EXPECT_EQ(actual.count(text), 0u) << text.toStdString() << " bound twice";
      actual[text] = id;
    }
    // Every bound command must use the window shortcut context, so its keys work wherever focus is
    // inside the frame.
    if (!action->shortcuts().isEmpty()) { EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut); }
  }
  EXPECT_EQ(actual, expected);
}

// The frame must be shown, exposed and active before a key click can reach a window-context
// shortcut. Without these steps the F10 press would be lost.
TEST(MainFrame, KeysRunEnabledCommandsOnly) {
  auto frame = MakeFrame();
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  frame->activateWindow();
  int steps = 0;
  frame->Commands().SetHandler(cmd::Step, [&] { ++steps; });
  QTest::keyClick(frame.get(), Qt::Key_F10);
  EXPECT_EQ(steps, 1);
  // The third argument is an enabled-state callback. Because it returns false, Format is disabled,
  // so Alt+F8 (bound to 114) must leave the counter at 1.
  frame->Commands().SetHandler(cmd::Format, [&] { ++steps; }, [] { return false; });
  QTest::keyClick(frame.get(), Qt::Key_F8, Qt::AltModifier);
  EXPECT_EQ(steps, 1);  // a disabled command does nothing when its key is pressed
}

// Each Set takes the item's number, kind, path and name. A given name is shown as is; an empty
// name shows the path's file name. Undefined slots keep "N:ReplaceN" or "N:QuillmorphN" and stay
// disabled.
TEST(MainFrame, ListItemsShowNamesAndDefinedState) {
  QuillmorphSettings settings = DefaultSettings();
  settings.plainLists[1].Set(2, ListKind::Plain, u"/lists/x.txt", u"abc");
  settings.plainLists[9].Set(10, ListKind::Plain, u"/lists/tenth.txt", u"");
  settings.regexLists[0].Set(1, ListKind::Regex, u"C:\\lists\\win.txt", u"");
  auto frame = MakeFrame(settings);
  // Refreshes enabled states while no document exists, so even the defined lists must be disabled.
  frame->UpdateCommandUi();
  // Without a document no list command has anything to act on.
  for (int id : {130, 129, 118}) EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
  // With a document open, an item's enabled state follows only whether its slot is defined.
  frame->NewDocument();
  struct Case {
    int line;
    int id;
    const char* text;
    bool enabled;
  } cases[] = {
      {__LINE__, 128, "1:Replace1", false},     {__LINE__, 130, "2:abc", true},
      {__LINE__, 131, "3:Replace3", false},     {__LINE__, 129, "10:tenth.txt", true},
      {__LINE__, 118, "1:win.txt", true},       {__LINE__, 120, "2:Quillmorph2", false},
      {__LINE__, 119, "10:Quillmorph10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    QAction* action = frame->Action(c.id);
    EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(action->isEnabled(), c.enabled);
  }
}

// Script items show the full path, not the file name, and their id is 196 plus the script's
// number. Number 3 gives 199, and number 30 gives 226.
TEST(MainFrame, JavaScriptPopupListsDefinedScripts) {
  QuillmorphSettings settings = DefaultSettings();
  settings.scripts[2].Set(3, ListKind::Script, u"/home/u/s.js", u"");
  auto frame = MakeFrame(settings);
  QMenu* menu = frame->JavaScriptMenu();
  ASSERT_NE(menu, nullptr);
  // The popup is filled only when it is about to show. Before this signal its item count is not
  // meaningful.
  emit menu->aboutToShow();  // menu activation rebuilds the items
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("3:/home/u/s.js"));
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 199);
  // Clearing the path removes script 3 from the menu. RebuildScriptMenu then refills the popup
  // directly, without the show signal.
  frame->Settings().scripts[2].Set(3, ListKind::Script, u"", u"");
  frame->Settings().scripts[29].Set(30, ListKind::Script, u"/z.js", u"");
  frame->RebuildScriptMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 226);
}

TEST(MainFrame, MemoBarToggleAndCheckMark) {
  QuillmorphSettings settings = DefaultSettings();
  // Each stored line is written to the memo followed by a newline, empty lines included. This
  // gives "first\n\nthird\n".
  settings.memoLines = {u"first", u"", u"third"};
  auto frame = MakeFrame(settings);
  frame->show();
  EXPECT_TRUE(frame->MemoBar()->isHidden());  // the memo bar starts hidden
  EXPECT_EQ(frame->MemoBar()->windowTitle(), QStringLiteral("V--M--T"));
  EXPECT_EQ(frame->MemoBar()->MemoEdit()->toPlainText(), QStringLiteral("first\n\nthird\n"));
  QAction* toggle = frame->Action(cmd::MemoBar);
  EXPECT_FALSE(toggle->isChecked());
  // One trigger flips both the bar's visibility and the action's check mark, and a second trigger
  // flips them back.
  toggle->trigger();
  EXPECT_FALSE(frame->MemoBar()->isHidden());
  EXPECT_TRUE(toggle->isChecked());
  toggle->trigger();
  EXPECT_TRUE(frame->MemoBar()->isHidden());
  EXPECT_FALSE(toggle->isChecked());
}

// The step box keeps a fixed width of 400 in the horizontal layout. The frame is widened so the
// bar does not push it into the overflow menu.
TEST(MainFrame, EditBarLayouts) {
  auto frame = MakeFrame();
  frame->resize(1400, 500);  // wide enough that nothing goes to the bar's overflow menu
  frame->show();
  CEditBar* bar = frame->EditBar();
  QComboBox* box = bar->StepBox();
  EXPECT_EQ(box->objectName(), QStringLiteral("id1020"));
  EXPECT_EQ(box->width(), 400);
  EXPECT_TRUE(box->isVisible());
  bar->SetVerticalLayout(true);  // docked at a side: the box gives way to a find button
  // Lets queued layout work run before visibility is checked.
  QTest::qWait(0);
  EXPECT_FALSE(box->isVisible());
  QAction* find = bar->findChild<QAction*>(QStringLiteral("editBarFind"));
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  bar->SetVerticalLayout(false);
  QTest::qWait(0);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(find->isVisible());

  // Docking at the left side switches the layout by itself, and back at the top again.
  frame->addToolBar(Qt::LeftToolBarArea, bar);
  // Moving the bar to the left area must switch it to the vertical layout without a
  // SetVerticalLayout call. Moving it back to the top restores the box at its width.
  QTest::qWait(0);
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_TRUE(find->isVisible());
  frame->addToolBar(Qt::TopToolBarArea, bar);
  QTest::qWait(0);
  EXPECT_FALSE(bar->IsVertical());
  EXPECT_EQ(box->width(), 400);
}

// StepPosition reads the number before the first "::". "12::a::b" gives 12, while text without
// "::" or with a non-numeric prefix gives 0. StepEntry builds the same "number::text" form.
TEST(MainFrame, StepBoxEntries) {
  struct Case {
    int line;
    const char* entry;
    unsigned position;
  } cases[] = {
      {__LINE__, "5::abc", 5},  {__LINE__, "0::--------", 0}, {__LINE__, "abc", 0},
      {__LINE__, "12::a::b", 12}, {__LINE__, "x::y", 0},      {__LINE__, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CEditBar::StepPosition(QString::fromUtf8(c.entry)), c.position);
  }
  EXPECT_EQ(CEditBar::StepEntry(0, QStringLiteral("--------")), QStringLiteral("0::--------"));
}

// Pane 0 starts with "Ready" and pane 1 with "Performance Time". Pane 3, the encoding, is empty
// without a document.
TEST(MainFrame, StatusPanes) {
  auto frame = MakeFrame();
  EXPECT_EQ(frame->StatusPane(0)->text(), QStringLiteral("Ready"));
  EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("Performance Time"));
  EXPECT_EQ(frame->StatusPane(3)->text(), QString());  // no document: no encoding
  // An empty elapsed text keeps the pane's placeholder. Any other text, trailing newline included,
  // is shown unchanged.
  frame->SetLastElapsedText(QString());
  EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("Performance Time"));
  frame->SetLastElapsedText(QStringLiteral("0.125000\n"));
  EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("0.125000\n"));
}

// The toolbar command hides only the edit bar. The main toolbar stays visible and the check mark
// clears.
TEST(MainFrame, ToolbarAndStatusBarToggles) {
  auto frame = MakeFrame();
  frame->show();
  QAction* toolbar = frame->Action(cmd::ViewToolbar);
  EXPECT_TRUE(toolbar->isChecked());
  toolbar->trigger();
  EXPECT_TRUE(frame->EditBar()->isHidden());
  EXPECT_FALSE(frame->MainToolBar()->isHidden());  // the command belongs to the edit bar
  EXPECT_FALSE(toolbar->isChecked());
}

// Closing writes the settings exactly once, holding the frame's size and the memo text split into
// lines.
TEST(MainFrame, SettingsAreWrittenOnceAtClose) {
  std::vector<QuillmorphSettings> saved;
  QuillmorphSettings settings = DefaultSettings();
  settings.memoLines = {u"one", u"two"};
  {
    auto frame = MakeFrame(settings, &saved);
    frame->show();
    frame->resize(620, 410);
    frame->MemoBar()->MemoEdit()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_TRUE(frame->close());
    // Checked before the frame is destroyed, so the single write is known to come from close
    // itself.
    ASSERT_EQ(saved.size(), 1u);
  }
  // Still one entry after destruction, so closing and then destroying the frame does not save
  // twice.
  ASSERT_EQ(saved.size(), 1u);  // destruction after close does not write again
  EXPECT_EQ(saved[0].windowWidth, 620);
  EXPECT_EQ(saved[0].windowHeight, 410);
  EXPECT_EQ(saved[0].memoLines, (std::vector<std::u16string>{u"one", u"two", u"three"}));
}

// Each run destroys a frame without closing it, then feeds the written settings into the next
// frame. The memo keeps two lines, so the newline written after each line never adds an empty one.
TEST(MainFrame, MemoLinesRoundTripWithoutGrowing) {
  std::vector<QuillmorphSettings> saved;
  QuillmorphSettings settings = DefaultSettings();
  settings.memoLines = {u"a", u"b"};
  for (int run = 0; run < 3; ++run) {
    { auto frame = MakeFrame(settings, &saved); }
    // Relies on destruction alone having saved; otherwise saved would be empty here.
    settings = saved.back();
    EXPECT_EQ(settings.memoLines, (std::vector<std::u16string>{u"a", u"b"})) << "run " << run;
  }
}

TEST(MainFrame, HelpShowsThePatternPage) {
  auto frame = MakeFrame();
  // Triggering Help creates a CHelpWindow as a child of the frame, found below by type.
  frame->Action(cmd::Help)->trigger();
  auto* help = frame->findChild<CHelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  const QString text = help->Browser()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Pattern syntax")));
  // The page must contain the pattern-syntax text, including the literal counter placeholder with
  // its three fields.
  EXPECT_TRUE(text.contains(QStringLiteral("\\C{start,format,step}")));
}

// QM_BINARY_DIR comes from the build. A help file that exists is loaded by file URL; a missing one
// falls back to the copy in Qt resources, seen by the "qrc" scheme.
TEST(MainFrame, HelpPageFromTheDataFolderElseTheBuiltInCopy) {
  // The build tree keeps a copy of the data folder where the installed programs find theirs.
  const QString staged = QStringLiteral(QM_BINARY_DIR "/share/quillmorph/help/index.html");
  CHelpWindow installed(nullptr, staged);
  EXPECT_EQ(installed.Browser()->source(), QUrl::fromLocalFile(staged));
  EXPECT_TRUE(installed.Browser()->toPlainText().contains(QStringLiteral("Pattern syntax")));

  CHelpWindow builtIn(nullptr, QStringLiteral(QM_BINARY_DIR "/no-such-folder/index.html"));
  EXPECT_EQ(builtIn.Browser()->source().scheme(), QStringLiteral("qrc"));
  EXPECT_TRUE(builtIn.Browser()->toPlainText().contains(QStringLiteral("Pattern syntax")));
}

TEST(MainFrame, RecentFilesReplaceThePlaceholder) {
  auto frame = MakeFrame();
  // Adding a path that is already listed moves it to the front instead of duplicating it, so a, b,
  // a gives {a, b}.
  frame->AddRecentFile(QStringLiteral("/a.txt"));
  frame->AddRecentFile(QStringLiteral("/b.txt"));
  frame->AddRecentFile(QStringLiteral("/a.txt"));
  EXPECT_EQ(frame->Settings().recentFiles, (std::vector<std::u16string>{u"/a.txt", u"/b.txt"}));
  QStringList items;
  // The File menu of the no-document bar is walked for the recent-file entries.
  Describe(frame->NoDocumentMenus()[0], items);
  // Entries take ids upward from 57616 in list order, numbered from "&1". The "Recent File"
  // placeholder disappears once the list has entries.
  EXPECT_TRUE(items.contains(QStringLiteral("&1 /a.txt|57616")));
  EXPECT_TRUE(items.contains(QStringLiteral("&2 /b.txt|57617")));
  EXPECT_FALSE(items.contains(QStringLiteral("Recent File|57616")));
  // Twelve more additions cap the list at 10, with the newest path, /f11, in front.
  for (int i = 0; i < 12; ++i) frame->AddRecentFile(QStringLiteral("/f%1").arg(i));
  EXPECT_EQ(frame->Settings().recentFiles.size(), 10u);
  EXPECT_EQ(frame->Settings().recentFiles.front(), u"/f11");
}

}  // namespace

// The list dialog and the naming dialog: the rows of each family, the buttons that fill in,
// name, filter, clear and move the selected row, the direction, and what OK and Cancel leave
// in the settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/CommandIds.h"
#include "app/EditBar.h"
#include "app/ListDlg.h"
#include "app/ListDlgModel.h"
#include "app/NameDlg.h"
#include "core/MessageSink.h"
#include "tests/app/DialogTestSupport.h"

namespace {

// Rows are numbered from 1 in order, then empty descriptors pad the family up to kListsPerKind, so
// row index i always has number i + 1.
std::vector<ListDescriptor> Family(ListKind kind, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
  std::vector<ListDescriptor> family;
  for (const auto& [path, name] : rows)
    family.push_back(MakeListDescriptor(static_cast<int32_t>(family.size() + 1), kind, path, name));
  while (family.size() < kListsPerKind)
    family.push_back(MakeListDescriptor(static_cast<int32_t>(family.size() + 1), kind, {}, {}));
  return family;
}

QString Cell(QTreeWidget* list, int row, int column) { return list->topLevelItem(row)->text(column); }

// The row is scrolled into view first because a row below the visible area has its rectangle
// outside the viewport, where a click would miss.
void ClickRow(QTreeWidget* list, int row) {
  list->scrollToItem(list->topLevelItem(row));
  const QRect rect = list->visualItemRect(list->topLevelItem(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

TEST(ListDlgModel, EachFamilyHasItsTitleColumnsAndFileFilter) {
  struct Case {
    int line;
    ListDlgMode mode;
    std::u16string title;
    size_t columns;
    bool filters;
    std::u16string fileFilter;
  } cases[] = {
      {__LINE__, ListDlgMode::Plain, u"Replace", 6, true, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
      {__LINE__, ListDlgMode::Regex, u"Quillmorph", 3, false, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
      {__LINE__, ListDlgMode::Script, u"javascript", 3, false,
       u"Jscript Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Even with no descriptors the model gives 30 rows, and row index 29 shows number "30".
    CListDlgModel model(c.mode, {});
    EXPECT_EQ(model.Title(), c.title);
    EXPECT_EQ(model.Columns().size(), c.columns);
    EXPECT_EQ(model.Cells(29).size(), c.columns);
    EXPECT_EQ(model.Cells(29)[0], u"30");
    EXPECT_EQ(model.HasFilters(), c.filters);
    EXPECT_EQ(model.FileFilter(), c.fileFilter);
    EXPECT_EQ(model.Rows().size(), 30u);
  }
}

TEST(ListDlgModel, MovingARowRenumbersItsList) {
  CListDlgModel model(ListDlgMode::Plain,
                      Family(ListKind::Plain, {{u"/l/a.txt", u"a"}, {u"/l/b.txt", u"b"}, {u"/l/c.txt", u"c"}}));
  // No row is current at first, so Up reports NoRow.
  EXPECT_EQ(model.Up(), CListDlgModel::Move::NoRow);
  model.SetCurrentRow(2);
  // Moving c from index 2 to 1 renumbers by position: c gets number 2 and b, pushed down to index
  // 2, gets number 3.
  EXPECT_EQ(model.Up(), CListDlgModel::Move::Moved);
  EXPECT_EQ(model.CurrentRow(), 1);
  std::vector<ListDescriptor> out = model.Descriptors();
  EXPECT_EQ(out[1].path, u"/l/c.txt");
  EXPECT_EQ(out[1].number, 2);
  EXPECT_EQ(out[2].path, u"/l/b.txt");
  EXPECT_EQ(out[2].number, 3);

  model.SetCurrentRow(0);
  // Snapshot taken so the checks can show that the refused moves at either edge left every row
  // unchanged.
  const std::vector<ListDescriptor> atEdge = model.Descriptors();
  EXPECT_EQ(model.Up(), CListDlgModel::Move::OnFirst);
  model.SetCurrentRow(29);
  EXPECT_EQ(model.Down(), CListDlgModel::Move::OnLast);
  EXPECT_EQ(model.CurrentRow(), 29);
  EXPECT_EQ(model.Descriptors(), atEdge);
  model.SetCurrentRow(28);
  EXPECT_EQ(model.Down(), CListDlgModel::Move::Moved);
  EXPECT_EQ(model.CurrentRow(), 29);
  // Index 30 is one past the last row, so the current row becomes -1.
  model.SetCurrentRow(30);  // out of range: no row
  EXPECT_EQ(model.CurrentRow(), -1);
}

TEST(ListDlgModel, ButtonsFillTheCurrentRowOnly) {
  std::vector<ListDescriptor> family = Family(ListKind::Plain, {{u"/l/a.txt", u"a"}});
  // Row 0 gets three filter texts, which the Clear check below expects to survive.
  family[0].Set(1, ListKind::Plain, u"/l/a.txt", u"a", u"f", u"g", u"h");
  CListDlgModel model(ListDlgMode::Plain, family);

  // Without a row nothing changes.
  model.SetPaths({u"/x.txt"});
  model.SetName(u"x");
  model.SetFilters(u"1", u"2", u"3");
  model.Clear();
  EXPECT_EQ(model.Descriptors(), family);

  model.SetCurrentRow(1);
  model.SetPaths({u"/one.txt", u"/two.txt", u"/three.txt"});  // the last one chosen stays
  model.SetName(u"third");
  model.SetFilters(u"[0-9]+", u"<\\0>", u"?");
  std::vector<ListDescriptor> out = model.Descriptors();
  // Row 1 was an empty padding row; filling in a path, a name and the filters makes it defined,
  // still numbered 2.
  EXPECT_EQ(out[1], MakeListDescriptor(2, ListKind::Plain, u"/three.txt", u"third", u"[0-9]+", u"<\\0>", u"?"));
  EXPECT_TRUE(out[1].defined);

  // Clearing keeps the filter texts, and the list is no longer defined.
  model.SetCurrentRow(0);
  model.Clear();
  out = model.Descriptors();
  EXPECT_FALSE(out[0].defined);
  EXPECT_EQ(out[0].name, u"");
  EXPECT_EQ(out[0].filterPattern, u"f");
  EXPECT_EQ(out[0].notFoundTemplate, u"h");
}

TEST(ListDlgModel, OnlyPlainListsKeepFilterTexts) {
  std::vector<ListDescriptor> family = Family(ListKind::Regex, {{u"/r/1.txt", u""}});
  // A filter text set on a regex row is dropped when the model writes its descriptors back, as the
  // comparison with a filter-less descriptor shows.
  family[0].filterPattern = u"stray";
  CListDlgModel model(ListDlgMode::Regex, family);
  const std::vector<ListDescriptor> out = model.Descriptors();
  EXPECT_EQ(out[0], MakeListDescriptor(1, ListKind::Regex, u"/r/1.txt", u""));
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].kind, ListKind::Regex);
}

TEST(ListDlg, ShowsThirtyRowsWithTheFamilysColumns) {
  struct Case {
    int line;
    ListDlgMode mode;
    int columns;
    bool filterButton;
    QString title;
  } cases[] = {
      {__LINE__, ListDlgMode::Plain, 6, true, "Replace"},
      {__LINE__, ListDlgMode::Regex, 3, false, "Quillmorph"},
      {__LINE__, ListDlgMode::Script, 3, false, "javascript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The rows are built as plain lists in every case, so the columns and buttons follow the
    // dialog's mode, not the rows' kind.
    std::vector<ListDescriptor> family = Family(ListKind::Plain, {{u"/l/a.txt", u"alpha"}});
    family[0].filterPattern = u"p";
    family[0].foundTemplate = u"f";
    family[0].notFoundTemplate = u"n";
    CListDlg dialog(c.mode, family, 1);
    auto* list = Control<QTreeWidget>(&dialog, 12);
    ASSERT_TRUE(list);
    EXPECT_EQ(dialog.windowTitle(), c.title);
    EXPECT_EQ(list->columnCount(), c.columns);
    // In every family, column 0 holds the number, column 1 the name and column 2 the path.
    EXPECT_EQ(list->headerItem()->text(2), "Path");
    EXPECT_EQ(list->topLevelItemCount(), 30);
    EXPECT_EQ(Cell(list, 0, 0), "1");
    EXPECT_EQ(Cell(list, 29, 0), "30");
    EXPECT_EQ(Cell(list, 0, 1), "alpha");
    EXPECT_EQ(Cell(list, 0, 2), "/l/a.txt");
    if (c.columns == 6) {
      EXPECT_EQ(list->headerItem()->text(5), "when not finded");
      EXPECT_EQ(Cell(list, 0, 3), "p");
      EXPECT_EQ(Cell(list, 0, 5), "n");
    }
    // Only the plain family shows the filter button.
    EXPECT_EQ(!Control<QPushButton>(&dialog, 11)->isHidden(), c.filterButton);
    // Lists 11 to 30 are never applied, and the dialog says so; every script slot runs.
    EXPECT_TRUE(list->topLevelItem(9)->toolTip(0).isEmpty());
    EXPECT_EQ(list->topLevelItem(10)->toolTip(0).isEmpty(), c.mode == ListDlgMode::Script);
    EXPECT_FALSE(Control<QRadioButton>(&dialog, 1034)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 1035)->isChecked());
  }
}

TEST(ListDlg, ButtonsActOnTheRowSelectedByMouseOrKeyboard) {
  // A family with no given rows yields 30 empty ones.
  CListDlg dialog(ListDlgMode::Plain, Family(ListKind::Plain, {}), 0);
  dialog.show();
  auto* list = Control<QTreeWidget>(&dialog, 12);
  // Every button that acts on a row stays disabled until a row is selected.
  for (int id : {9, 14, 11, 5, 18, 8}) EXPECT_FALSE(Control<QPushButton>(&dialog, id)->isEnabled()) << id;

  ClickRow(list, 4);
  EXPECT_EQ(dialog.Model().CurrentRow(), 4);
  for (int id : {9, 14, 11, 5, 18, 8}) EXPECT_TRUE(Control<QPushButton>(&dialog, id)->isEnabled()) << id;

  // The buttons follow the highlighted row, also when the keyboard moved it.
  list->setFocus();
  // Moving the highlight with Down moves the model's current row from 4 to 5.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(dialog.Model().CurrentRow(), 5);
  // The file chooser is replaced by a function returning three paths, so no file window opens; the
  // last path lands in row 5, and row 4 stays empty.
  dialog.chooseFiles = [](const QString&) { return QStringList{"/a/1.txt", "/a/2.txt", "/a/3.txt"}; };
  QTest::mouseClick(Control<QPushButton>(&dialog, 9), Qt::LeftButton);
  EXPECT_EQ(Cell(list, 5, 2), "/a/3.txt");
  EXPECT_EQ(Cell(list, 4, 2), "");
}

TEST(ListDlg, UpOnTheFirstRowAndDownOnTheLastSaySo) {
  RecordingMessageSink messages;
  CListDlg dialog(ListDlgMode::Regex, Family(ListKind::Regex, {{u"/r/1.txt", u"one"}, {u"/r/2.txt", u"two"}}), 0);
  dialog.show();
  auto* list = Control<QTreeWidget>(&dialog, 12);
  ClickRow(list, 0);
  // Up on row 0 is refused: one message is recorded and the row keeps its name.
  QTest::mouseClick(Control<QPushButton>(&dialog, 18), Qt::LeftButton);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, u"on the first line!");
  EXPECT_EQ(Cell(list, 0, 1), "one");

  QTest::mouseClick(Control<QPushButton>(&dialog, 8), Qt::LeftButton);  // DOWN moves it
  EXPECT_EQ(Cell(list, 0, 1), "two");
  EXPECT_EQ(Cell(list, 1, 1), "one");
  EXPECT_EQ(Cell(list, 1, 0), "2");  // numbers stay where they are
  // The selection moves along with the row, and the model's current row follows it.
  EXPECT_TRUE(list->topLevelItem(1)->isSelected());
  EXPECT_FALSE(list->topLevelItem(0)->isSelected());
  EXPECT_EQ(dialog.Model().CurrentRow(), 1);

  // Row 29 is the last row, so Down there is refused with the second message.
  ClickRow(list, 29);
  QTest::mouseClick(Control<QPushButton>(&dialog, 8), Qt::LeftButton);
  ASSERT_EQ(messages.entries.size(), 2u);
  EXPECT_EQ(messages.entries[1].text, u"on the last line!");
}

TEST(ListDlg, NamingAndFilterDialogsWriteTheirTextsBack) {
  std::vector<ListDescriptor> family = Family(ListKind::Plain, {{u"/l/a.txt", u"old"}});
  CListDlg dialog(ListDlgMode::Plain, family, 0);
  dialog.show();
  auto* list = Control<QTreeWidget>(&dialog, 12);
  ClickRow(list, 0);

  bool sawNaming = false;
  // The check runs inside the naming dialog that the next click opens, so it is set up before that
  // click.
  WhenModal<CNameDlg>([&](CNameDlg* naming) {
    sawNaming = true;
    EXPECT_EQ(naming->windowTitle(), "Naming");
    EXPECT_EQ(Control<QLabel>(naming, 1040)->text(), "name:");
    EXPECT_EQ(Control<QLineEdit>(naming, 1029)->text(), "old");
    // The naming dialog hides the two extra fields that only the filter dialog uses.
    EXPECT_TRUE(Control<QLineEdit>(naming, 1023)->isHidden());
    EXPECT_TRUE(Control<QLineEdit>(naming, 1024)->isHidden());
    Control<QLineEdit>(naming, 1029)->setText("new name");
    QTest::mouseClick(Control<QPushButton>(naming, 1), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(&dialog, 14), Qt::LeftButton);
  EXPECT_TRUE(sawNaming);
  EXPECT_EQ(Cell(list, 0, 1), "new name");

  // Esc keeps what the naming dialog opened with.
  WhenModal<CNameDlg>([](CNameDlg* naming) {
    Control<QLineEdit>(naming, 1029)->setText("discarded");
    naming->reject();
  });
  QTest::mouseClick(Control<QPushButton>(&dialog, 14), Qt::LeftButton);
  EXPECT_EQ(Cell(list, 0, 1), "new name");

  // The filter dialog reuses the same dialog with all three fields shown; pattern, found text and
  // not-found text go to columns 3, 4 and 5.
  WhenModal<CNameDlg>([](CNameDlg* filter) {
    EXPECT_EQ(filter->windowTitle(), "Filter");
    EXPECT_EQ(Control<QLabel>(filter, 1040)->text(), "pattern:");
    EXPECT_FALSE(Control<QLineEdit>(filter, 1024)->isHidden());
    Control<QLineEdit>(filter, 1029)->setText("^a");
    Control<QLineEdit>(filter, 1023)->setText("[\\0]");
    Control<QLineEdit>(filter, 1024)->setText("none");
    QTest::mouseClick(Control<QPushButton>(filter, 1), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(&dialog, 11), Qt::LeftButton);
  EXPECT_EQ(Cell(list, 0, 3), "^a");
  EXPECT_EQ(Cell(list, 0, 4), "[\\0]");
  EXPECT_EQ(Cell(list, 0, 5), "none");
}

// Through the menu command: OK writes the rows back and resets the step box; the direction
// changes at once and stays changed after Cancel.
TEST(ListDlg, OkWritesTheListsAndCancelKeepsThem) {
  QuillmorphSettings settings = DefaultSettings();
  settings.plainLists = Family(ListKind::Plain, {{u"/l/one.txt", u""}, {u"/l/two.txt", u"two"}, {u"/l/three.txt", u"three"}});
  auto frame = FrameWith(settings);
  // Counts listsChanged emissions, once per closed dialog in this test.
  QSignalSpy changed(frame.get(), &CMainFrame::listsChanged);
  QComboBox* stepBox = frame->EditBar()->StepBox();
  // An extra entry is added so the test can see OK reset the box to its single "0::--------"
  // entry.
  stepBox->addItem("3::x");

  WhenModal<CListDlg>([](CListDlg* dialog) {
    auto* list = Control<QTreeWidget>(dialog, 12);
    ClickRow(list, 2);
    QTest::mouseClick(Control<QPushButton>(dialog, 18), Qt::LeftButton);  // three becomes number 2
    ClickRow(list, 0);
    QTest::mouseClick(Control<QPushButton>(dialog, 5), Qt::LeftButton);  // clear list 1
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
  });
  frame->Action(cmd::PlainListDlg)->trigger();
  // Rows one, two, three became: list 1 cleared and undefined, three at index 1 with number 2, and
  // two at index 2 with number 3.
  const auto& lists = frame->Settings().plainLists;
  EXPECT_FALSE(lists[0].defined);
  EXPECT_EQ(lists[1].path, u"/l/three.txt");
  EXPECT_EQ(lists[1].number, 2);
  EXPECT_EQ(lists[2].path, u"/l/two.txt");
  EXPECT_EQ(lists[2].number, 3);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(stepBox->count(), 1);
  EXPECT_EQ(stepBox->itemText(0), "0::--------");
  // The menu item of list 2 now names the list that moved there.
  EXPECT_EQ(frame->Action(130)->text(), "2:three");

  // Snapshot to show that Cancel leaves every list as it was.
  const std::vector<ListDescriptor> before = frame->Settings().plainLists;
  WhenModal<CListDlg>([](CListDlg* dialog) {
    // The direction button takes effect at once, so it survives the Escape, while the row cleared
    // after it is discarded.
    Control<QRadioButton>(dialog, 1035)->click();
    ClickRow(Control<QTreeWidget>(dialog, 12), 1);
    QTest::mouseClick(Control<QPushButton>(dialog, 5), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  frame->Action(cmd::PlainListDlg)->trigger();
  EXPECT_EQ(frame->Settings().plainLists, before);
  EXPECT_EQ(frame->Settings().direction, 1);
  EXPECT_EQ(changed.count(), 2);  // the direction counts as a change
}

TEST(ListDlg, ClosingTheScriptListRebuildsTheJavaScriptMenu) {
  auto frame = FrameWith();
  WhenModal<CListDlg>([](CListDlg* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "javascript");
    dialog->chooseFiles = [](const QString& filter) {
      EXPECT_TRUE(filter.startsWith("Jscript Files"));
      return QStringList{"/s/tidy.js"};
    };
    // Row index 2 is list 3; after OK the menu is rebuilt with one item, named by that list's
    // number and its path.
    ClickRow(Control<QTreeWidget>(dialog, 12), 2);
    QTest::mouseClick(Control<QPushButton>(dialog, 9), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
  });
  frame->Action(cmd::ScriptListDlg)->trigger();
  EXPECT_TRUE(frame->Settings().scripts[2].defined);
  QStringList items;
  for (QAction* action : frame->JavaScriptMenu()->actions()) items << action->text();
  EXPECT_EQ(items, QStringList{"3:/s/tidy.js"});
}

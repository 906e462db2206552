// The frame's menus: building menu 22 and menu 23 from their tables, switching between them,
// the list and script items whose texts follow the settings, and the recent-file entries.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/EditBar.h"
#include "app/MainFrame.h"
#include "app/MemoBar.h"
#include "app/MenuTables.h"

namespace {
// Settings strings are UTF-16 and convert to QString here.
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
}  // namespace

QMenu* CMainFrame::BuildPopup(const MenuNode& node, QWidget* parent) {
  // Popup titles in the tables are UTF-8, and each nested popup is parented to its enclosing menu.
  auto* menu = new QMenu(QString::fromUtf8(node.text), parent);
  for (const MenuNode& child : node.children) {
    switch (child.kind) {
      case MenuNode::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuNode::Kind::Popup:
        menu->addMenu(BuildPopup(child, menu));
        break;
      case MenuNode::Kind::Item:
        // Items reuse the command table's single action for each id, so an item appearing in both
        // menu sets shares one enabled and checked state.
        menu->addAction(commands_->Action(child.id));
        // A popup holding the recent-file placeholder is remembered so recent entries can be
        // inserted into it.
        if (child.id == cmd::FileMru) fileMenus_.push_back(menu);
        break;
    }
  }
  return menu;
}

void CMainFrame::BuildMenus() {
  // All popups are parented to the frame, so clearing the bar only takes them off and never
  // deletes them.
  for (const MenuNode& node : NoDocumentMenu()) noDocumentMenus_.push_back(BuildPopup(node, this));
  for (const MenuNode& node : DocumentMenu()) {
    QMenu* menu = BuildPopup(node, this);
    documentMenus_.push_back(menu);
    // The script and window popups are found by their table text. Without a match the pointers
    // stay null and the script rebuild does nothing.
    if (node.text == std::string_view("&JavaScript")) javaScriptMenu_ = menu;
    if (node.text == std::string_view("&Window")) windowMenu_ = menu;
  }
  // The frame's update pass runs whenever a menu of the bar opens, so every item shows the
  // state of the moment; the script items are rebuilt at the same time.
  for (QMenu* menu : noDocumentMenus_)
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
  for (QMenu* menu : documentMenus_) {
    connect(menu, &QMenu::aboutToShow, this, [this] {
      RebuildScriptMenu();
      UpdateCommandUi();
    });
  }
  // The first call always builds the bar, because menuBarBuilt_ is still false.
  SetMenuBar(false);
}

void CMainFrame::SetMenuBar(bool documents) {
  // Update passes run often, so the bar is only cleared and refilled when the document state
  // actually flips.
  if (menuBarBuilt_ && documents == showsDocumentMenu_) return;
  menuBarBuilt_ = true;
  showsDocumentMenu_ = documents;
  QMenuBar* bar = menuBar();
  bar->clear();
  for (QMenu* menu : documents ? documentMenus_ : noDocumentMenus_) bar->addMenu(menu);
}

void CMainFrame::ConnectFrameCommands() {
  CCommandTable& c = *commands_;
  c.SetHandler(cmd::AppExit, [this] { close(); });
  c.SetHandler(cmd::ViewToolbar, [this] { editBar_->setVisible(!editBar_->isVisible()); });
  c.SetChecked(cmd::ViewToolbar, [this] { return !editBar_->isHidden(); });
  // This toggle uses isHidden, so it flips correctly even while the frame itself is not shown.
  c.SetHandler(cmd::ViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
  c.SetChecked(cmd::ViewStatusBar, [this] { return !statusBar()->isHidden(); });
  c.SetHandler(cmd::MemoBar, [this] { memoBar_->setVisible(memoBar_->isHidden()); });
  c.SetChecked(cmd::MemoBar, [this] { return !memoBar_->isHidden(); });
  // Closing the memo bar through its own controls also refreshes its check mark.
  connect(memoBar_, &QDockWidget::visibilityChanged, this, [this] { commands_->Update(); });
  c.SetHandler(cmd::Help, [this] { ShowHelp(); });
  c.SetHandler(cmd::NextPane, [this] { mdiArea_->activateNextSubWindow(); },
               [this] { return !mdiArea_->subWindowList().isEmpty(); });
  c.SetHandler(cmd::PrevPane, [this] { mdiArea_->activatePreviousSubWindow(); },
               [this] { return !mdiArea_->subWindowList().isEmpty(); });
}

void CMainFrame::UpdateListItems() {
  // Slots beyond the stored list get a default descriptor. Example: with 3 plain lists, slot 5
  // becomes a fresh descriptor numbered 6 and shows "6:" plus its display name.
  auto text = [](const std::vector<ListDescriptor>& lists, int i, ListKind kind) {
    ListDescriptor d;
    if (static_cast<size_t>(i) < lists.size())
      d = lists[static_cast<size_t>(i)];
    else
      d.Set(i + 1, kind, {}, {});
    return QStringLiteral("%1:%2").arg(i + 1).arg(Q(ListDisplayName(d)));
  };
  for (int i = 0; i < 10; ++i) {
    commands_->Action(cmd::kPlainListCommands[i])->setText(text(settings_.plainLists, i, ListKind::Plain));
    commands_->Action(cmd::kRegexListCommands[i])->setText(text(settings_.regexLists, i, ListKind::Regex));
  }
}

void CMainFrame::RebuildScriptMenu() {
  if (!javaScriptMenu_) return;
  // Every script action is taken off first, so slots that were undefined since the last build
  // disappear.
  for (int id = cmd::ScriptFirst; id <= cmd::ScriptLast; ++id)
    javaScriptMenu_->removeAction(commands_->Action(id));
  // At most 30 slots are shown, and never more than the settings hold. Example: a defined slot 2
  // with path "x.js" shows "3:x.js" on command ScriptFirst+2.
  for (int i = 0; i < 30 && static_cast<size_t>(i) < settings_.scripts.size(); ++i) {
    const ListDescriptor& slot = settings_.scripts[static_cast<size_t>(i)];
    if (!slot.defined) continue;
    QAction* action = commands_->Action(cmd::ScriptFirst + i);
    action->setText(QStringLiteral("%1:%2").arg(i + 1).arg(Q(slot.path)));
    javaScriptMenu_->addAction(action);
  }
}

void CMainFrame::UpdateCommandUi() {
  if (destroying_) return;
  // The bar switches to menu 23 when the first document opens and back to menu 22 when the last
  // one closes.
  SetMenuBar(!Children().empty());
  UpdateListItems();
  commands_->Update();
  UpdateStatusPanes();
}

void CMainFrame::AddRecentFile(const QString& path) {
  AddToRecentFiles(settings_.recentFiles, path.toStdU16String());
  RebuildRecentFiles();
}

void CMainFrame::RebuildRecentFiles() {
  // Deleting an action also removes it from every menu that holds it.
  for (QAction* action : recentActions_) delete action;
  recentActions_.clear();
  QAction* placeholder = commands_->Action(cmd::FileMru);
  // Entries are capped at kRecentFileMax, even when the settings hold more.
  for (size_t i = 0; i < settings_.recentFiles.size() && i < static_cast<size_t>(kRecentFileMax); ++i) {
    const QString path = Q(settings_.recentFiles[i]);
    const int n = static_cast<int>(i);
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(n + 1).arg(path), this);
    action->setObjectName(QStringLiteral("recent%1").arg(n + 1));
    action->setData(cmd::FileMru + n);
    // The path is captured by value, and the open is left to whoever handles openFileRequested.
    connect(action, &QAction::triggered, this, [this, path] { emit openFileRequested(path); });
    recentActions_.push_back(action);
    // Each entry is inserted just before the placeholder in every File popup, in order, so entry 1
    // stays on top in both menu sets.
    for (QMenu* menu : fileMenus_) menu->insertAction(placeholder, action);
  }
  // With no recent file the grayed placeholder shows; otherwise the entries stand in its place.
  placeholder->setVisible(recentActions_.empty());
}

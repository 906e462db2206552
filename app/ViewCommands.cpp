/*
 * Registers the active-view commands in the frame's command table. Each command gets an action and
 * an enabler that look up the frame's active view when called, so no command is bound to one view.
 * Each new view is attached through viewCreated for its caret, context-menu and destroyed signals.
 * The character-code pane is refreshed on an active-view change, after each executed command and
 * on caret moves in the active view. The context menu and the font dialog go through the
 * replaceable showMenu and chooseFont members.
 */
#include "app/ViewCommands.h"

#include <QAction>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "view/ScribewrenView.h"

namespace {

constexpr int kSelectFont = 164;
constexpr int kPerformancePane = 1;
constexpr int kCharCodePane = 2;
constexpr int kStatusMs = 4000;

// The context menu: text and command, 0 for a separator.
struct MenuItem {
  const char* text;
  int id;
};
// A null text marks a separator. Each entry mirrors a table action and shows that action's enabled
// state, updated just before the menu opens.
constexpr MenuItem kContextMenu[] = {
    {"&Undo", cmd::Undo},          {"&Redo", cmd::Redo},   {nullptr, 0},
    {"&Cut", cmd::EditCut},        {"C&opy", cmd::EditCopy}, {"&Paste", cmd::EditPaste}, {nullptr, 0},
    {"Select &All", cmd::EditSelectAll}, {nullptr, 0},      {"Select &Font", kSelectFont},
};

}  // namespace

CViewCommands::CViewCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  showMenu = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
  chooseFont = [frame](const QFont& current) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, frame, QStringLiteral("Select Font"));
    if (!ok) return std::nullopt;
    return font;
  };
  // The pane shows this text until a view reports a character at its caret.
  frame->StatusPane(kCharCodePane)->setText(QStringLiteral("CODE--"));
  connect(frame, &CMainFrame::viewCreated, this, &CViewCommands::Attach);
  connect(frame, &CMainFrame::activeViewChanged, this, &CViewCommands::UpdateCharCodePane);

  CCommandTable& c = frame->Commands();
  // The lambdas copy the frame pointer. The table c is captured by reference, which holds because
  // onView is only called inside this constructor.
  CMainFrame* owner = frame;
  const auto onView = [&c, owner](int id, const std::function<void(CScribewrenView&)>& act,
                                  const std::function<bool(CScribewrenView&)>& can) {
    // With no active view, the action does nothing and the enabler returns false.
    c.SetHandler(id, [owner, act] { if (CScribewrenView* v = owner->ActiveView()) act(*v); },
                 [owner, can] {
                   CScribewrenView* v = owner->ActiveView();
                   return v && can(*v);
                 });
  };
  // Case conversion needs an editable view with a non-empty selection.
  const auto selection = [](CScribewrenView& v) { return v.CanEdit() && !v.Selection().Empty(); };
  const auto always = [](CScribewrenView&) { return true; };
  onView(cmd::ToUpper, [](CScribewrenView& v) { v.ConvertCase(true); }, selection);
  onView(cmd::ToLower, [](CScribewrenView& v) { v.ConvertCase(false); }, selection);
  onView(cmd::ToggleBookmark, [](CScribewrenView& v) { v.ToggleBookmark(); }, always);
  onView(cmd::NextBookmark, [owner](CScribewrenView& v) {
    // A failed move leaves the caret where it is and shows the message for four seconds.
    if (!v.NextBookmark()) owner->statusBar()->showMessage(QStringLiteral("No bookmark below this line"), kStatusMs);
  }, [](CScribewrenView& v) { return v.HasBookmark(); });
  onView(cmd::PrevBookmark, [owner](CScribewrenView& v) {
    if (!v.PrevBookmark()) owner->statusBar()->showMessage(QStringLiteral("No bookmark above this line"), kStatusMs);
  }, [](CScribewrenView& v) { return v.HasBookmark(); });
  onView(kSelectFont, [this](CScribewrenView& v) {
    if (const std::optional<QFont> font = chooseFont(v.ViewFont())) v.SetViewFont(*font);
  }, always);
  frame->Action(kSelectFont)->setText(QStringLiteral("Select &Font"));
  // After any executed command the pane is read again, since a command can change the character at
  // the caret without moving it.
  connect(&c, &CCommandTable::executed, this, &CViewCommands::UpdateCharCodePane);
}

void CViewCommands::Attach(CScribewrenView* view) {
  connect(view, &CMyEditView::caretMoved, this, [this, view] {
    // Caret moves in a view that is not active are ignored; the pane follows only the active view.
    if (frame_->ActiveView() == view) UpdateCharCodePane();
  });
  connect(view, &CScribewrenView::contextMenuWanted, this,
          [this, view](const QPoint& at) { ShowContextMenu(view, at); });
  // When any view is destroyed the performance pane is cleared, whether or not that view was
  // active.
  connect(view, &QObject::destroyed, frame_, [frame = frame_] { frame->StatusPane(kPerformancePane)->clear(); });
}

void CViewCommands::UpdateCharCodePane() {
  CScribewrenView* view = frame_->ActiveView();
  if (!view) return;
  // At the end of the text there is no character: the pane keeps what it shows.
  if (const std::optional<uint32_t> code = view->CharCodeAtCaret())
    frame_->StatusPane(kCharCodePane)->setText(QString::asprintf("0x%04X", *code));
}

void CViewCommands::ShowContextMenu(CScribewrenView* view, const QPoint& globalPos) {
  // A request from a view that is not active is ignored.
  if (view != frame_->ActiveView()) return;
  CCommandTable& c = frame_->Commands();
  // Enabled states are refreshed first, so each entry copies a current value.
  c.Update();
  QMenu menu(view);
  menu.setObjectName(QStringLiteral("contextMenu"));
  for (const MenuItem& item : kContextMenu) {
    if (!item.text) {
      menu.addSeparator();
      continue;
    }
    QAction* command = c.Action(item.id);
    QAction* entry = menu.addAction(QString::fromUtf8(item.text));
    entry->setData(item.id);
    entry->setEnabled(command->isEnabled());
    // Choosing an entry triggers the table's action, which runs the same handler as the menu bar's
    // item.
    connect(entry, &QAction::triggered, command, &QAction::trigger);
  }
  // With the default hook this blocks in exec until the menu closes; the menu is destroyed on
  // return.
  showMenu(menu, globalPos);
}

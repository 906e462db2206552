/*
 * Registers the Edit menu's commands in the command table. Each handler asks `activeView` for the
 * view at the moment it runs, so commands follow whichever view is active. The `on` helper pairs a
 * view action with its enabling test, and `mode` registers the two line-end commands with a
 * checked state. Clipboard changes refresh the table so Paste's state follows.
 */
#include "app/EditCommands.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "view/ScribewrenView.h"

void RegisterEditCommands(CCommandTable& c, std::function<CScribewrenView*()> activeView) {
  // A command on the active view, enabled while `can` holds for it.
  const auto on = [&c, activeView](int id, void (CMyEditView::*act)(), bool (CMyEditView::*can)() const) {
    c.SetHandler(
        id, [activeView, act] { if (CScribewrenView* v = activeView()) (v->*act)(); },
        [activeView, can] {
          const CScribewrenView* v = activeView();
          return v && (v->*can)();
        });
  };
  on(cmd::Undo, &CMyEditView::Undo, &CMyEditView::CanUndo);
  on(cmd::Redo, &CMyEditView::Redo, &CMyEditView::CanRedo);
  on(cmd::EditCut, &CMyEditView::Cut, &CMyEditView::CanCut);
  on(cmd::EditCopy, &CMyEditView::Copy, &CMyEditView::CanCopy);
  on(cmd::EditPaste, &CMyEditView::Paste, &CMyEditView::CanPaste);
  on(cmd::EditSelectAll, &CMyEditView::SelectAll, &CMyEditView::CanEdit);
  on(cmd::Format, &CMyEditView::Format, &CMyEditView::CanFormat);

  const auto mode = [&c, activeView](int id, bool crlf) {
    // A line-end command is enabled whenever a view exists and is checked when that view's mode
    // matches it.
    c.SetHandler(id, [activeView, crlf] { if (CScribewrenView* v = activeView()) v->SetCrlfMode(crlf); },
                 [activeView] { return activeView() != nullptr; });
    c.SetChecked(id, [activeView, crlf] {
      const CScribewrenView* v = activeView();
      return v && v->Layout().crlfMode == crlf;
    });
  };
  mode(cmd::CrLf, true);
  mode(cmd::Lf, false);

  // Paste's enabled state depends on the clipboard, so each clipboard change re-evaluates the
  // commands.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &c, &CCommandTable::Update);
}

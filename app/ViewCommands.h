#pragma once
// The document view's own commands on the active view: "TO upper case" (158, Ctrl+Shift+U)
// and "TO lower case" (156, Ctrl+U), the bookmarks (116 F2, 117 Shift+F2, 138 Ctrl+F2), the
// context menu of the right mouse button with "Select &Font" (164), and the status panes that
// follow the view: the character code at the caret (153) and the performance time (154),
// emptied when a view goes. Each command is enabled only while it can act: case conversion
// with a selection, the bookmark moves while the document has a bookmark.

#include <QFont>
#include <QObject>
#include <functional>
#include <optional>

class CMainFrame;
class CScribewrenView;
class QMenu;
class QPoint;

class CViewCommands : public QObject {
  Q_OBJECT
public:
  explicit CViewCommands(CMainFrame* frame);

  // Shows the context menu (tests replace it to look at the menu and choose from it).
  std::function<void(QMenu& menu, const QPoint& globalPos)> showMenu;
  // The font chooser of 164: the chosen font, or nothing when cancelled (replaced by tests).
  std::function<std::optional<QFont>(const QFont& current)> chooseFont;

  void UpdateCharCodePane();

private:
  void Attach(CScribewrenView* view);
  void ShowContextMenu(CScribewrenView* view, const QPoint& globalPos);

  CMainFrame* frame_;
};

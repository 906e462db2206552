#pragma once
// Finding in the active document: the search-and-replace window (command 161, Ctrl+F) and the
// find command (57636: F3 forward, Shift+F3 backward, the window's "Find" button and the edit
// bar's button), which searches for the window's search text, plain or as a pattern, puts it
// at the top of the search history and marks every hit. The status bar tells when the search
// went on from the other end of the text, or found nothing.

#include <QObject>

class CMainFrame;
class CReplaceDlg;

class CFindCommands : public QObject {
  Q_OBJECT
public:
  explicit CFindCommands(CMainFrame* frame);

  CReplaceDlg* Dialog() const { return dialog_; }
  // Command 161: shows the window with the active view's selection as its search text.
  void ShowDialog();
  void Find();

private:
  CMainFrame* frame_;
  CReplaceDlg* dialog_;
};

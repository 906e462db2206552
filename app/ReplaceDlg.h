#pragma once
// The search-and-replace window (dialog 7, "Search and Replace"): modeless, made hidden with
// the frame, hidden again by Cancel, Esc or its close box and shown with its state by Ctrl+F.
// Its two boxes list the search and replacement histories, most recent first (the settings
// file keeps them); the "regular expression" box chooses between a pattern with a template
// and plain text. OK replaces in the active document and stays open; "Find" is the frame's
// find command (57636), which reads this window's search text and its "regular expression"
// box. Searching is always case-sensitive, so "Case sensitive" shows ticked and disabled.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class CScribewrenView;
class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;

class CReplaceDlg : public QDialog {
  Q_OBJECT
public:
  // The histories are the frame's settings, updated in place; `find` is the find command.
  CReplaceDlg(std::vector<std::u16string>& searchHistory, std::vector<std::u16string>& replaceHistory,
              QAction* find, QWidget* parent);

  // The document view OK acts on; none disables OK.
  std::function<CScribewrenView*()> activeView;

  QString SearchText() const;
  void SetSearchText(const QString& text);
  QString ReplaceText() const;
  bool UseRegex() const;
  // Puts `text` at the top of the search history and of the box's list, keeping the box's text.
  void RememberSearch(const QString& text);
  // OK's state after the search text or the active view changed.
  void UpdateButtons();

  // OK: replaces in the active view; the window stays open.
  void accept() override;

signals:
  // The search text was edited (the find command's state follows it).
  void searchTextChanged();

private:
  void Remember(QComboBox* box, std::vector<std::u16string>& history, const QString& text);

  std::vector<std::u16string>& searchHistory_;
  std::vector<std::u16string>& replaceHistory_;
  QComboBox* search_;
  QComboBox* replace_;
  QCheckBox* regex_;
  QPushButton* ok_;
};

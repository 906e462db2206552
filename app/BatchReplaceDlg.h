#pragma once
// The rule-set dialog (3, "Search/Replace"): the only place the search/replace rule set is
// edited. Row 0 is the pair of combo boxes (with the search and replace histories in their
// drop-downs), rows 1 to 29 the grid of advanced mode. OK stores every row and the
// regular-expression box; "Advanced" switches advanced mode the moment it is clicked and
// shows or hides the grid with its "in" and "out" buttons.

#include <QDialog>

#include "settings/QuillmorphSettings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class CBatchReplaceDlg : public QDialog {
  Q_OBJECT
public:
  // Opens where (x, y) says, kept on a screen; at (0, 0), the position never stored, it opens
  // over its parent.
  CBatchReplaceDlg(const SearchReplaceRuleSet& ruleSet, const std::vector<std::u16string>& searchHistory,
                   const std::vector<std::u16string>& replaceHistory, int x, int y, QWidget* parent = nullptr);

  // The rows and the box as OK left them (the advanced flag as last clicked).
  const SearchReplaceRuleSet& RuleSet() const { return ruleSet_; }

  void accept() override;
  // "in": the combo texts into the selected grid cells (search cells get the pattern,
  // replacement cells the replacement); "out": the other way.
  void CopyIn();
  void CopyOut();

signals:
  void advancedChanged(bool advanced);

private:
  void ShowGrid(bool shown);

  SearchReplaceRuleSet ruleSet_;
  QComboBox* pattern_;
  QComboBox* replacement_;
  QCheckBox* regex_;
  QPushButton* in_;
  QPushButton* out_;
  QTableWidget* grid_;
};

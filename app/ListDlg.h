#pragma once
// The list dialog (17, "Replace of list"): the 30 descriptors of one family as a table, with
// buttons that fill in, name, filter, clear and move the selected row, and the direction of
// the plain lists. The rows are a copy: the descriptors change only on OK; the direction
// changes the moment a radio button is clicked. Esc and the close box cancel.
//
// The buttons act on the selected row, whether it was chosen with the mouse or the keyboard,
// and stay disabled while no row is selected.

#include <QDialog>
#include <functional>
#include <vector>

#include "app/ListDlgModel.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;

class CListDlg : public QDialog {
  Q_OBJECT
public:
  CListDlg(ListDlgMode mode, const std::vector<ListDescriptor>& family, int direction,
           QWidget* parent = nullptr);

  const CListDlgModel& Model() const { return model_; }
  int Direction() const { return direction_; }

  // The file chooser of "File(&F)" (the file dialog with preview unless replaced, by tests).
  std::function<QStringList(const QString& pairs)> chooseFiles;

  void accept() override;

signals:
  // A radio button was clicked, or OK read them: 0 "A->B", 1 "A<-B".
  void directionChanged(int direction);

private:
  void FillRows();
  void RefreshRow(int row);
  void SelectRow(int row);
  void OnSelectionChanged();
  void UpdateButtons();
  void SetDirection(int direction);
  void Move(bool up);
  void ChooseFile();
  void EditName();
  void EditFilters();
  void ClearRow();

  CListDlgModel model_;
  int direction_;
  QTreeWidget* list_;
  QPushButton* file_;
  QPushButton* naming_;
  QPushButton* filter_;
  QPushButton* clear_;
  QPushButton* up_;
  QPushButton* down_;
  QRadioButton* forward_;
  QRadioButton* backward_;
};

#pragma once
// The batch file dialog (10, "Dialog"): the folder to search, the file masks (separated by
// ';') and whether to search the subfolders too. OK takes the edited texts into Values();
// Cancel keeps the values it opened with, or those a Browse took in. Either way the caller
// stores Values() as the folder and masks to show next time.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;

struct FilesDlgValues {
  QString folder;
  QString masks;
  bool recurse = true;
};

class CFilesDlg : public QDialog {
  Q_OBJECT
public:
  // The subfolder box is ticked whenever the dialog opens.
  CFilesDlg(const QString& folder, const QString& masks, QWidget* parent = nullptr);

  const FilesDlgValues& Values() const { return values_; }

  // The folder chooser of "Browsing(&B)": (initial folder) -> chosen folder, empty when
  // cancelled. The toolkit's folder dialog unless a test replaces it.
  std::function<QString(const QString& initial)> chooseFolder;

  void accept() override;

private:
  void ReadFields();
  void Browse();

  FilesDlgValues values_;
  QLineEdit* folder_;
  QLineEdit* masks_;
  QCheckBox* recurse_;
};

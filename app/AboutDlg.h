#pragma once
// The About box (1, "About Quillmorph"): the program's icon, its name and version, a few
// lines about it, and OK.

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

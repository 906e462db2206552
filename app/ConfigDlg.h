#pragma once
// The configuration dialog (6, "Config"): whitespace marks, the tab stop and the line-end mode
// of new views. OK hands the marks and the tab stop over; the line-end radio buttons act the
// moment they are clicked, so Cancel does not take that back.

#include <QDialog>

#include "app/ConfigDlgModel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CConfigDlg : public QDialog {
  Q_OBJECT
public:
  CConfigDlg(const ConfigValues& values, int lineEndMode, QWidget* parent = nullptr);

  // Valid once accepted.
  const ConfigValues& Values() const { return values_; }

  void accept() override;

signals:
  // 0 CR LF, 1 LF.
  void lineEndModeChanged(int mode);

private:
  ConfigValues values_;
  QCheckBox* showSpace_;
  QCheckBox* showFullSpace_;
  QCheckBox* showTab_;
  QLineEdit* tabStop_;
  QRadioButton* crlf_;
  QRadioButton* lf_;
};

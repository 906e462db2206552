/*
 * Asks for the folder, file masks and subfolder choice of a batch file search, holding the result
 * in `values_`. The fields are copied into `values_` on OK and before browsing, so a cancelled
 * dialog keeps what was last read in. Browsing goes through the replaceable `chooseFolder`, which
 * defaults to the toolkit's folder dialog.
 */
#include "app/FilesDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogControls.h"

CFilesDlg::CFilesDlg(const QString& folder, const QString& masks, QWidget* parent)
    : QDialog(parent), values_{folder, masks, true} {
  setWindowTitle(QStringLiteral("Dialog"));
  chooseFolder = [this](const QString& initial) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder"), initial);
  };

  auto* folderLabel = new QLabel(QStringLiteral("Directory"), this);
  folder_ = new QLineEdit(folder, this);
  SetControlId(folder_, 1018);
  folderLabel->setBuddy(folder_);
  QPushButton* browse = MakeButton(QStringLiteral("Browsing(&B)"), 1028, this);
  auto* masksLabel = new QLabel(QStringLiteral("File name"), this);
  masks_ = new QLineEdit(masks, this);
  SetControlId(masks_, 1017);
  masks_->setPlaceholderText(QStringLiteral("*.txt; *.htm"));
  masksLabel->setBuddy(masks_);
  recurse_ = new QCheckBox(QStringLiteral("Include the sub- Directory"), this);
  SetControlId(recurse_, 1013);
  recurse_->setChecked(true);

  QPushButton* ok = MakeOkButton(this);
  QPushButton* cancel = MakeCancelButton(this);

  auto* grid = new QGridLayout;
  grid->addWidget(folderLabel, 0, 0);
  grid->addWidget(folder_, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(masksLabel, 1, 0);
  grid->addWidget(masks_, 1, 1);
  grid->addWidget(recurse_, 2, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  // The folder field is at least about 50 average characters wide.
  folder_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

  connect(browse, &QPushButton::clicked, this, &CFilesDlg::Browse);
}

void CFilesDlg::ReadFields() {
  values_ = {folder_->text(), masks_->text(), recurse_->isChecked()};
}

void CFilesDlg::Browse() {
  // Browsing takes the fields in first, so what was typed is kept even if the dialog is then
  // cancelled.
  ReadFields();
  // The chooser opens at the folder as typed, not as the dialog opened with.
  const QString chosen = chooseFolder(values_.folder);
  // An empty answer means the chooser was cancelled; the field stays as typed.
  if (chosen.isEmpty()) return;
  values_.folder = QDir::toNativeSeparators(chosen);
  // The folder is kept in native separators with a trailing separator, so "C:/data" becomes
  // "C:\data\" on Windows.
  if (!values_.folder.endsWith(QDir::separator())) values_.folder += QDir::separator();
  folder_->setText(values_.folder);
}

void CFilesDlg::accept() {
  // The fields are read before the dialog closes, so Values() holds the edited texts.
  ReadFields();
  QDialog::accept();
}

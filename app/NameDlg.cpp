/*
 * A dialog of up to three labelled edits in a grid, where the first row also holds OK and Naming
 * mode hides the lower two rows. The texts passed in seed both the edits and the stored copies.
 * Only accept copies the edits back, so the getters return the original texts unless OK was
 * pressed.
 */
#include "app/NameDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/DialogControls.h"

CNameDlg::CNameDlg(Mode mode, const QString& label, const QString& firstText, const QString& foundText,
                   const QString& notFoundText, QWidget* parent)
    : QDialog(parent), firstText_(firstText), foundText_(foundText), notFoundText_(notFoundText) {
  setWindowTitle(mode == Mode::Naming ? QStringLiteral("Naming") : QStringLiteral("Filter"));
  auto* grid = new QGridLayout(this);

  auto* firstLabel = new QLabel(QStringLiteral("Pattern:"), this);
  SetControlId(firstLabel, 1040);
  // The label's starting text is replaced at once by the caller's label.
  firstLabel->setText(label);
  first_ = new QLineEdit(firstText, this);
  SetControlId(first_, 1029);
  firstLabel->setBuddy(first_);
  QPushButton* ok = MakeOkButton(this);

  auto* foundLabel = new QLabel(QStringLiteral("when finded:"), this);
  SetControlId(foundLabel, 1041);
  found_ = new QLineEdit(foundText, this);
  SetControlId(found_, 1023);
  foundLabel->setBuddy(found_);
  auto* notFoundLabel = new QLabel(QStringLiteral("when not finded:"), this);
  SetControlId(notFoundLabel, 1042);
  notFound_ = new QLineEdit(notFoundText, this);
  SetControlId(notFound_, 1024);
  notFoundLabel->setBuddy(notFound_);

  grid->addWidget(firstLabel, 0, 0);
  grid->addWidget(first_, 0, 1);
  grid->addWidget(ok, 0, 2);
  grid->addWidget(foundLabel, 1, 0);
  grid->addWidget(found_, 1, 1);
  grid->addWidget(notFoundLabel, 2, 0);
  grid->addWidget(notFound_, 2, 1);
  grid->setColumnStretch(1, 1);
  first_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);

  // Naming shows the first row only: the label, its edit and OK.
  if (mode == Mode::Naming) {
    // The hidden edits still hold their starting texts, so in Naming mode accept stores them
    // unchanged.
    for (QWidget* w : {static_cast<QWidget*>(foundLabel), static_cast<QWidget*>(found_),
                       static_cast<QWidget*>(notFoundLabel), static_cast<QWidget*>(notFound_)})
      w->hide();
  }
  // Focus with all the text selected lets typing replace the whole first text.
  first_->setFocus();
  first_->selectAll();
}

void CNameDlg::accept() {
  firstText_ = first_->text();
  foundText_ = found_->text();
  notFoundText_ = notFound_->text();
  QDialog::accept();
}

/*
 * Makes the shared OK, Cancel and plain buttons, each named by SetControlId. OK and Cancel are
 * wired to accept and reject only when their parent is a QDialog; otherwise they come back
 * unconnected.
 */
#include "app/DialogControls.h"

#include <QDialog>
#include <QPushButton>

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  button->setAutoDefault(false);
  return button;
}

QPushButton* MakeOkButton(QWidget* dialog) {
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  SetControlId(ok, 1);
  ok->setDefault(true);
  if (auto* d = qobject_cast<QDialog*>(dialog)) QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  return ok;
}

QPushButton* MakeCancelButton(QWidget* dialog) {
  // Built with MakeButton, so Cancel is not auto-default.
  QPushButton* cancel = MakeButton(QStringLiteral("Cancel"), 2, dialog);
  if (auto* d = qobject_cast<QDialog*>(dialog)) QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return cancel;
}

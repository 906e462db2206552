/*
 * Builds the dialog: the script path sits in a wrapping label that takes the spare width, and a
 * Cancel button is aligned to the top. Clicking Cancel emits cancelled() and then closes the
 * dialog. The dialog and both widgets get fixed object names.
 */
#include "macro/AbortMacroDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

CAbortMacroDlg::CAbortMacroDlg(const QString& scriptPath, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("id13"));
  setWindowTitle(QStringLiteral("Scribewren"));
  setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
  auto* label = new QLabel(scriptPath, this);
  label->setObjectName(QStringLiteral("id1039"));
  label->setWordWrap(true);
  label->setMinimumWidth(300);
  auto* cancel = new QPushButton(QStringLiteral("Cancel(&X)"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(label, 1);
  layout->addWidget(cancel, 0, Qt::AlignTop);
  connect(cancel, &QPushButton::clicked, this, [this] {
    emit cancelled();
    close();
  });
}

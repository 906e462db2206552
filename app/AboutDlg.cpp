/*
 * Builds a fixed-size About box with the icon on the left spanning the first two rows, four text
 * lines stacked in the middle column, and OK at the top right. Column 1 takes all spare width, and
 * the dialog is then fixed to its size hint.
 */
#include "app/AboutDlg.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/DialogControls.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Quillmorph"));
  auto* icon = new QLabel(this);
  SetControlId(icon, 22);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/quillmorph.svg")).pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("Quillmorph  Version 0.0.40"), this);
  auto* purpose = new QLabel(QStringLiteral("Rewrites text with plain and regular-expression replace lists."), this);
  // qVersion() gives the Qt version loaded at run time.
  auto* toolkit = new QLabel(QStringLiteral("Built with Qt %1 for the Linux desktop.").arg(QString::fromLatin1(qVersion())), this);
  auto* tool = new QLabel(QStringLiteral("The same lists run from the command line with qmorph."), this);
  QPushButton* ok = MakeOkButton(this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(version, 0, 1);
  grid->addWidget(ok, 0, 2, Qt::AlignTop);
  grid->addWidget(purpose, 1, 1);
  grid->addWidget(toolkit, 2, 1);
  grid->addWidget(tool, 3, 1);
  grid->setColumnStretch(1, 1);
  setFixedSize(sizeHint());
}

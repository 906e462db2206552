#include "app/HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("Quillmorph Help"));
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);  // the help never reaches the network
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  QFile page(QStringLiteral(":/help/index.html"));
  if (page.open(QIODevice::ReadOnly))
    browser_->setHtml(QString::fromUtf8(page.readAll()));
  else
    browser_->setPlainText(QStringLiteral("The help page is missing from this build."));
  resize(640, 560);
}

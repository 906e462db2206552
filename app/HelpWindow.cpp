#include "app/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/SettingsLocation.h"

QString CHelpWindow::DefaultPage() {
  return QString::fromStdString((InstalledDataDirectory() / "help" / "index.html").string());
}

CHelpWindow::CHelpWindow(QWidget* parent, const QString& page) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("Quillmorph Help"));
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);  // the help never reaches the network
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  // A file source lets links between help pages, and images beside them, resolve.
  const QFileInfo file(page);
  browser_->setSource(file.isFile() && file.isReadable()
                          ? QUrl::fromLocalFile(page)
                          : QUrl(QStringLiteral("qrc:/help/index.html")));
  resize(640, 560);
}

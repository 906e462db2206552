#pragma once
// The help window: our own page on the pattern and template syntax, shown offline. The page is
// read from the data folder, where it is installed; a copy built into the program stands in
// when that folder is not where the program looks (a program copied on its own, a test).

#include <QString>
#include <QWidget>

class QTextBrowser;

class CHelpWindow : public QWidget {
  Q_OBJECT
 public:
  // <data folder>/help/index.html, in the build tree as in an installed tree.
  static QString DefaultPage();

  explicit CHelpWindow(QWidget* parent, const QString& page = DefaultPage());
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

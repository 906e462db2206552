#pragma once
// The help window: our own page on the pattern and template syntax, shown offline.

#include <QWidget>

class QTextBrowser;

class CHelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit CHelpWindow(QWidget* parent);
  QTextBrowser* Browser() const { return browser_; }

private:
  QTextBrowser* browser_;
};

#pragma once
// The small dialog shown while a script has run for a while: it names the script and offers
// to stop it. Closing it with the close box only hides it; the script goes on.

#include <QDialog>

class CAbortMacroDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAbortMacroDlg(const QString& scriptPath, QWidget* parent = nullptr);

signals:
  // Cancel(&X) was chosen.
  void cancelled();
};

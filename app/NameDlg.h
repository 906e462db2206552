#pragma once
// The naming dialog (14): one row's display name ("Naming"), or a plain list's filter pattern
// and its two templates ("Filter"). OK takes the edited texts; Esc and the close box keep the
// texts it was opened with.

#include <QDialog>

class QLabel;
class QLineEdit;

class CNameDlg : public QDialog {
  Q_OBJECT
public:
  enum class Mode { Filter = 0, Naming = 1 };
  CNameDlg(Mode mode, const QString& label, const QString& firstText, const QString& foundText = {},
           const QString& notFoundText = {}, QWidget* parent = nullptr);

  QString FirstText() const { return firstText_; }
  QString FoundText() const { return foundText_; }
  QString NotFoundText() const { return notFoundText_; }

  void accept() override;

private:
  QString firstText_, foundText_, notFoundText_;
  QLineEdit* first_;
  QLineEdit* found_;
  QLineEdit* notFound_;
};

#pragma once
// The file dialog wherever the program lets the user pick a list, script or export file: the
// toolkit's own (non-native) file dialog with a read-only preview of the text file under the
// cursor beside it. Several files may be chosen when picking existing files.

#include <QFileDialog>

class QPlainTextEdit;

class CMyOpenDlg : public QFileDialog {
  Q_OBJECT
public:
  enum class Pick {
    ExistingFiles,  // one or more files that exist
    AnyName,        // one name, which may be new (the export); replacing a file is confirmed
  };
  // `pairs` in the "name|patterns|...||" form, e.g. "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
  CMyOpenDlg(const QString& pairs, Pick pick = Pick::ExistingFiles, QWidget* parent = nullptr);

  QPlainTextEdit* Preview() const { return preview_; }

private:
  void RefreshPreview(const QString& path);

  QPlainTextEdit* preview_;
};

// Shows the dialog and returns the chosen paths, empty when cancelled.
QStringList ChooseFiles(QWidget* parent, const QString& pairs,
                        CMyOpenDlg::Pick pick = CMyOpenDlg::Pick::ExistingFiles);

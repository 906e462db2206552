#include "app/MyOpenDlg.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>

#include "app/DialogControls.h"
#include "app/MyOpenDlgModel.h"

CMyOpenDlg::CMyOpenDlg(const QString& pairs, Pick pick, QWidget* parent) : QFileDialog(parent) {
  // Only the toolkit's own dialog can carry the preview.
  setOption(QFileDialog::DontUseNativeDialog);
  setWindowTitle(QStringLiteral("select file or folder"));
  // A name that may be new is a name to write to: the dialog asks before replacing a file.
  setAcceptMode(pick == Pick::AnyName ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  setFileMode(pick == Pick::AnyName ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
  QStringList filters;
  for (const std::u16string& filter : NameFiltersFromPairs(pairs.toStdU16String()))
    filters << QString::fromStdU16String(filter);
  setNameFilters(filters);

  preview_ = new QPlainTextEdit(this);
  SetControlId(preview_, 16);
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  preview_->setMinimumWidth(preview_->fontMetrics().averageCharWidth() * 40);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);

  connect(this, &QFileDialog::currentChanged, this, &CMyOpenDlg::RefreshPreview);
  connect(this, &QFileDialog::directoryEntered, this, [this] { RefreshPreview({}); });
  connect(this, &QFileDialog::filterSelected, this, [this] { RefreshPreview({}); });
}

void CMyOpenDlg::RefreshPreview(const QString& path) {
  const QString text = path.isEmpty() ? QString()
                                      : QString::fromStdU16String(FilePreviewText(path.toStdU16String()));
  preview_->setPlainText(text);  // the caret, and so the view, at the start of the text
  preview_->ensureCursorVisible();
}

QStringList ChooseFiles(QWidget* parent, const QString& pairs, CMyOpenDlg::Pick pick) {
  CMyOpenDlg dialog(pairs, pick, parent);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

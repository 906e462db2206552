/*
 * Shows a dry run's result before the real run: a summary with the run's messages, one row for
 * each file that would change or was skipped, and the diff of the selected file. Each row stores
 * its index into the outcome's file results, and ShowDiff and Unticked use it to find that result
 * again. Rows that would change have a tick box, ticked at first. Unticked returns the ones the
 * user cleared, and the run button works only while at least one stays ticked.
 */
#include "app/BatchPreviewDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIndexRole = Qt::UserRole;

QString PathText(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// Added lines green, removed lines red, hunk headers blue.
class CDiffHighlighter : public QSyntaxHighlighter {
public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
  // The "+++" and "---" file headers are tested first so that they get grey rather than the added
  // or removed colour. Lines matching none of the prefixes keep the default format.
  void highlightBlock(const QString& text) override {
    QColor colour;
    if (text.startsWith(QStringLiteral("+++")) || text.startsWith(QStringLiteral("---")))
      colour = QColor(0x60, 0x60, 0x60);
    else if (text.startsWith(u'+'))
      colour = QColor(0x00, 0x80, 0x00);
    else if (text.startsWith(u'-'))
      colour = QColor(0xC0, 0x00, 0x00);
    else if (text.startsWith(QStringLiteral("@@")))
      colour = QColor(0x00, 0x40, 0xC0);
    if (colour.isValid()) setFormat(0, static_cast<int>(text.size()), colour);
  }
};

}  // namespace

CBatchPreviewDlg::CBatchPreviewDlg(const BatchRunOutcome& outcome, const std::vector<std::u16string>& messages,
                                   std::function<std::string(const std::filesystem::path&)> diffOf,
                                   QWidget* parent)
    : QDialog(parent), outcome_(outcome), diffOf_(std::move(diffOf)) {
  setWindowTitle(QStringLiteral("Batch Preview"));
  QString summary = QString::fromStdString(BatchSummaryText(outcome));
  for (const std::u16string& message : messages) summary += u'\n' + QString::fromStdU16String(message);
  auto* label = new QLabel(summary, this);
  label->setObjectName(QStringLiteral("previewSummary"));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  files_ = new QTreeWidget(this);
  files_->setObjectName(QStringLiteral("previewFiles"));
  files_->setRootIsDecorated(false);
  files_->setUniformRowHeights(true);
  files_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Result")});
  const std::vector<BatchFileResult>& results = outcome.report.files;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const BatchFileResult& r = results[i];
    // Unchanged files get no row, so row numbers differ from result indexes, and kIndexRole keeps
    // the index instead. For example, results Unchanged then Changed give one row holding index 1.
    if (r.outcome == FileOutcome::Unchanged) continue;
    auto* item = new QTreeWidgetItem(files_);
    item->setText(0, PathText(r.path));
    item->setData(0, kIndexRole, static_cast<qulonglong>(i));
    if (r.outcome == FileOutcome::Changed) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Checked);
      // The replacement count is optional; without it the row says only that the file would
      // change.
      item->setText(1, r.replacements ? QStringLiteral("%1 replacements").arg(*r.replacements)
                                      : QStringLiteral("would change"));
    } else {
      item->setText(1, QStringLiteral("skipped: %1").arg(QString::fromUtf8(SkipReasonText(r.reason))));
      // Skipped rows are greyed and get no tick box, so they can never be run from here.
      item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    }
  }
  files_->header()->setSectionResizeMode(0, QHeaderView::Stretch);

  diff_ = new QPlainTextEdit(this);
  diff_->setObjectName(QStringLiteral("previewDiff"));
  diff_->setReadOnly(true);
  diff_->setLineWrapMode(QPlainTextEdit::NoWrap);
  diff_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The highlighter is built with the document as its parent, so the dialog keeps no pointer to
  // it.
  new CDiffHighlighter(diff_->document());

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(files_);
  splitter->addWidget(diff_);
  splitter->setStretchFactor(1, 2);

  auto* buttons = new QDialogButtonBox(this);
  run_ = buttons->addButton(QStringLiteral("&Run on the Ticked Files"), QDialogButtonBox::AcceptRole);
  run_->setObjectName(QStringLiteral("previewRun"));
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("previewClose"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(splitter, 1);
  layout->addWidget(buttons);
  resize(fontMetrics().averageCharWidth() * 140, fontMetrics().height() * 36);

  connect(files_, &QTreeWidget::currentItemChanged, this, &CBatchPreviewDlg::ShowDiff);
  connect(files_, &QTreeWidget::itemChanged, this, &CBatchPreviewDlg::UpdateRunButton);
  // currentItemChanged is already connected, so selecting the first row shows its diff at once.
  if (files_->topLevelItemCount() > 0) files_->setCurrentItem(files_->topLevelItem(0));
  UpdateRunButton();
}

void CBatchPreviewDlg::ShowDiff() {
  QTreeWidgetItem* item = files_->currentItem();
  if (!item) {
    diff_->clear();
    return;
  }
  const auto i = static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong());
  const BatchFileResult& r = outcome_.report.files[i];
  // A skipped file shows its path, the skip reason and, when present, the detail. For example:
  // "<path>\nskipped: <reason>: <detail>".
  if (r.outcome != FileOutcome::Changed) {
    diff_->setPlainText(QStringLiteral("%1\nskipped: %2%3")
                            .arg(PathText(r.path), QString::fromUtf8(SkipReasonText(r.reason)),
                                 r.detail.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(r.detail)));
    return;
  }
  // Kept diffs are read by result index. An empty or missing one is fetched through diffOf_ when a
  // callback was given.
  std::string diff = i < outcome_.diffs.size() ? outcome_.diffs[i] : std::string();
  if (diff.empty() && diffOf_) diff = diffOf_(r.path);
  diff_->setPlainText(QString::fromUtf8(diff));
}

void CBatchPreviewDlg::UpdateRunButton() {
  bool any = false;
  // Skipped rows have no checkable flag, so they never count. The loop stops at the first ticked
  // changed row.
  for (int row = 0; row < files_->topLevelItemCount() && !any; ++row)
    any = files_->topLevelItem(row)->checkState(0) == Qt::Checked &&
          (files_->topLevelItem(row)->flags() & Qt::ItemIsUserCheckable);
  run_->setEnabled(any);
}

std::vector<std::filesystem::path> CBatchPreviewDlg::Unticked() const {
  std::vector<std::filesystem::path> paths;
  for (int row = 0; row < files_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = files_->topLevelItem(row);
    // Only changed rows the user cleared are returned, each mapped back to its path through the
    // stored result index.
    if (!(item->flags() & Qt::ItemIsUserCheckable) || item->checkState(0) == Qt::Checked) continue;
    paths.push_back(outcome_.report.files[static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong())].path);
  }
  return paths;
}

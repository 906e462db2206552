/*
 * Shows one family of list rows in a tree widget whose columns come from the model. Every button
 * forwards to a model operation on the current row and then refreshes the affected tree rows from
 * the model's cells. A change of tree selection sets the model's current row, and that in turn
 * enables or disables the buttons. The direction radio buttons emit directionChanged as soon as
 * they are clicked. accept reads the radio buttons again and emits directionChanged once more
 * before closing.
 */
#include "app/ListDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/DialogControls.h"
#include "app/MyOpenDlg.h"
#include "app/NameDlg.h"
#include "core/MessageSink.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

CListDlg::CListDlg(ListDlgMode mode, const std::vector<ListDescriptor>& family, int direction,
                   QWidget* parent)
    : QDialog(parent), model_(mode, family), direction_(direction == 1 ? 1 : 0) {
  // The default chooser opens ChooseFiles with this dialog as parent. Because it is a public
  // member, it can be replaced after construction.
  chooseFiles = [this](const QString& pairs) { return ChooseFiles(this, pairs); };
  setWindowTitle(Q(model_.Title()));

  list_ = new QTreeWidget(this);
  SetControlId(list_, 12);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  QStringList headings;
  for (const std::u16string& column : model_.Columns()) headings << Q(column);
  list_->setHeaderLabels(headings);
  // Six starting widths, one per possible column. Only the first three are used when the model has
  // no filter columns.
  const int widths[] = {30, 50, 300, 50, 100, 100};
  for (int c = 0; c < headings.size(); ++c) {
    // The widths are a starting point; a heading is never cut.
    const int text = list_->header()->fontMetrics().horizontalAdvance(headings[c]) + 24;
    list_->setColumnWidth(c, std::max(widths[c], text));
  }
  FillRows();

  file_ = MakeButton(QStringLiteral("File(&F)"), 9, this);
  naming_ = MakeButton(QStringLiteral("Naming(&N)"), 14, this);
  filter_ = MakeButton(QStringLiteral("Filter(&F)"), 11, this);
  clear_ = MakeButton(QStringLiteral("Clear(&C)"), 5, this);
  up_ = MakeButton(QStringLiteral("UP"), 18, this);
  down_ = MakeButton(QStringLiteral("DOWN"), 8, this);
  forward_ = new QRadioButton(QStringLiteral("A->B"), this);
  SetControlId(forward_, 1034);
  backward_ = new QRadioButton(QStringLiteral("A<-B"), this);
  SetControlId(backward_, 1035);
  QPushButton* ok = MakeOkButton(this);
  // Families without filters hide the Filter button. It is still enabled and disabled with the
  // others.
  filter_->setVisible(model_.HasFilters());

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(file_);
  buttons->addWidget(naming_);
  buttons->addWidget(filter_);
  buttons->addWidget(clear_);
  auto* moves = new QHBoxLayout;
  moves->addWidget(up_);
  moves->addWidget(down_);
  buttons->addLayout(moves);
  buttons->addSpacing(fontMetrics().height());
  buttons->addWidget(forward_);
  buttons->addWidget(backward_);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  int tableWidth = 0;
  for (int c = 0; c < headings.size(); ++c) tableWidth += list_->columnWidth(c);
  // The table asks for the sum of its column widths plus 24, capped at 1000. For example, six
  // columns at their starting widths give 630 + 24 = 654.
  list_->setMinimumWidth(std::min(tableWidth + 24, 1000));
  // Roughly twelve rows tall, measured from the first row.
  list_->setMinimumHeight(list_->sizeHintForRow(0) * 12);

  // The radio buttons start from direction_, which the initializer has already forced to 0 or 1.
  SetDirection(direction_);
  // A click takes effect and is reported immediately, before OK or even if the dialog is
  // cancelled.
  connect(forward_, &QRadioButton::clicked, this, [this] { SetDirection(0); emit directionChanged(0); });
  connect(backward_, &QRadioButton::clicked, this, [this] { SetDirection(1); emit directionChanged(1); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CListDlg::OnSelectionChanged);
  connect(file_, &QPushButton::clicked, this, &CListDlg::ChooseFile);
  connect(naming_, &QPushButton::clicked, this, &CListDlg::EditName);
  connect(filter_, &QPushButton::clicked, this, &CListDlg::EditFilters);
  connect(clear_, &QPushButton::clicked, this, &CListDlg::ClearRow);
  connect(up_, &QPushButton::clicked, this, [this] { Move(true); });
  connect(down_, &QPushButton::clicked, this, [this] { Move(false); });
  // No row is selected yet, so every row button starts disabled.
  UpdateButtons();
}

void CListDlg::FillRows() {
  list_->clear();
  for (int row = 0; row < static_cast<int>(model_.Rows().size()); ++row) {
    auto* item = new QTreeWidgetItem;
    // Rows the model marks as not applied stay in the table, greyed out with an explanatory
    // tooltip.
    if (!model_.Applied(row)) {
      // Kept and stored, but no menu or batch run offers them: say so, without hiding them.
      item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
      item->setToolTip(0, QStringLiteral("Lists 11 to 30 are kept but not applied"));
    }
    list_->addTopLevelItem(item);
    // RefreshRow finds the item by its index, so the item has to be added before its text is
    // filled in.
    RefreshRow(row);
  }
}

void CListDlg::RefreshRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  const std::vector<std::u16string> cells = model_.Cells(row);
  for (int c = 0; c < static_cast<int>(cells.size()); ++c) item->setText(c, Q(cells[static_cast<size_t>(c)]));
}

void CListDlg::SelectRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  list_->setCurrentItem(item);
  list_->scrollToItem(item);
}

void CListDlg::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // An empty selection clears the model's current row, which disables the buttons.
  model_.SetCurrentRow(selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first()));
  UpdateButtons();
}

void CListDlg::UpdateButtons() {
  const bool row = model_.CurrentRow() >= 0;
  for (QPushButton* button : {file_, naming_, filter_, clear_, up_, down_}) button->setEnabled(row);
}

void CListDlg::SetDirection(int direction) {
  direction_ = direction;
  forward_->setChecked(direction == 0);
  backward_->setChecked(direction == 1);
}

void CListDlg::Move(bool up) {
  // Focus goes back to the table so the keyboard keeps working on the moved row.
  list_->setFocus();
  const int from = model_.CurrentRow();
  switch (up ? model_.Up() : model_.Down()) {
    case CListDlgModel::Move::NoRow:
      return;
    case CListDlgModel::Move::OnFirst:
      ShowMessage(u"on the first line!");
      return;
    case CListDlgModel::Move::OnLast:
      ShowMessage(u"on the last line!");
      return;
    case CListDlgModel::Move::Moved:
      break;
  }
  // The swap changed the contents of two rows, so both are redrawn. For example, Up from index 4
  // refreshes rows 4 and 3 and then selects 3. The number column stays with the position.
  RefreshRow(from);
  RefreshRow(model_.CurrentRow());
  // Selecting the item fires itemSelectionChanged, which sets the model's current row again to the
  // same index.
  SelectRow(model_.CurrentRow());
}

void CListDlg::ChooseFile() {
  const int row = model_.CurrentRow();
  if (row < 0) return;
  std::vector<std::u16string> paths;
  // Paths are converted to UTF-16 for the model. An empty result leaves the row's path unchanged.
  for (const QString& path : chooseFiles(Q(model_.FileFilter()))) paths.push_back(path.toStdU16String());
  model_.SetPaths(paths);
  RefreshRow(row);
}

void CListDlg::EditName() {
  const int row = model_.CurrentRow();
  if (row < 0) return;
  const ListDlgRow& r = model_.Rows()[static_cast<size_t>(row)];
  // The name dialog opens on the row's current name. Its text is written back through the model's
  // current row.
  CNameDlg dialog(CNameDlg::Mode::Naming, QStringLiteral("name:"), Q(r.name), {}, {}, this);
  dialog.exec();
  model_.SetName(dialog.FirstText().toStdU16String());
  RefreshRow(row);
}

void CListDlg::EditFilters() {
  const int row = model_.CurrentRow();
  if (row < 0 || !model_.HasFilters()) return;
  const ListDlgRow& r = model_.Rows()[static_cast<size_t>(row)];
  CNameDlg dialog(CNameDlg::Mode::Filter, QStringLiteral("pattern:"), Q(r.filter), Q(r.found),
                  Q(r.notFound), this);
  dialog.exec();
  model_.SetFilters(dialog.FirstText().toStdU16String(), dialog.FoundText().toStdU16String(),
                    dialog.NotFoundText().toStdU16String());
  RefreshRow(row);
}

void CListDlg::ClearRow() {
  model_.Clear();
  // With no current row the model does nothing, and RefreshRow(-1) finds no item and returns.
  RefreshRow(model_.CurrentRow());
}

void CListDlg::accept() {
  // Reads the radio buttons again and emits directionChanged even if nothing changed, so listeners
  // always get the final direction on OK.
  SetDirection(backward_->isChecked() ? 1 : 0);
  emit directionChanged(direction_);
  QDialog::accept();
}

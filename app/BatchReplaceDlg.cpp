/*
 * Builds the rule-set dialog from a copy of a SearchReplaceRuleSet: row 0 goes into two editable
 * history combo boxes, rows 1 to kRuleSetRows - 1 into a two-column table, and the regex flag into
 * a check box. The "Advanced" button changes the copy's advanced flag at once and emits
 * advancedChanged. accept() is the only place the texts and the regex flag are written back. The
 * "in" and "out" buttons copy text between the combo boxes and the selected table cells. The
 * constructor sizes the dialog after layout and keeps a stored position on a screen.
 */
#include "app/BatchReplaceDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QGuiApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/DialogControls.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Past entries fill the drop-down in the order given. NoInsert keeps Enter from adding typed text
// to the list, so the list stays as passed. The current text is set after filling, so the box
// shows `text` even when it is not one of the entries.
QComboBox* HistoryBox(const std::vector<std::u16string>& history, const std::u16string& text, int id,
                      QWidget* parent) {
  auto* box = new QComboBox(parent);
  SetControlId(box, id);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const std::u16string& entry : history) box->addItem(Q(entry));
  box->setCurrentText(Q(text));
  return box;
}

}  // namespace

CBatchReplaceDlg::CBatchReplaceDlg(const SearchReplaceRuleSet& ruleSet,
                                   const std::vector<std::u16string>& searchHistory,
                                   const std::vector<std::u16string>& replaceHistory, int x, int y,
                                   QWidget* parent)
    : QDialog(parent), ruleSet_(ruleSet) {
  setWindowTitle(QStringLiteral("Search/Replace"));
  // Row 0 of the rule set. Search and replace must each hold at least kRuleSetRows entries, since
  // indices 0 to kRuleSetRows - 1 are read here and written in accept().
  pattern_ = HistoryBox(searchHistory, ruleSet.search[0], 1001, this);
  replacement_ = HistoryBox(replaceHistory, ruleSet.replace[0], 1000, this);
  regex_ = new QCheckBox(QStringLiteral("regular expression"), this);
  SetControlId(regex_, 1037);
  regex_->setChecked(ruleSet.isRegex);
  auto* advanced = MakeButton(QStringLiteral("Advanced"), 1002, this);
  in_ = MakeButton(QStringLiteral("in"), 1027, this);
  out_ = MakeButton(QStringLiteral("out"), 1030, this);
  QPushButton* ok = MakeOkButton(this);
  QPushButton* cancel = MakeCancelButton(this);

  // Row 0 lives in the combo boxes, so the table has one row fewer: table row r - 1 shows rule row
  // r, labelled "R<r>".
  grid_ = new QTableWidget(kRuleSetRows - 1, 2, this);
  SetControlId(grid_, 1026);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Search for"), QStringLiteral("Replace")});
  QStringList labels;
  for (int row = 1; row < kRuleSetRows; ++row) labels << QStringLiteral("R%1").arg(row);
  grid_->setVerticalHeaderLabels(labels);
  grid_->verticalHeader()->setMinimumWidth(32);
  grid_->setColumnWidth(0, 215);
  grid_->setColumnWidth(1, 215);
  grid_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 1; row < kRuleSetRows; ++row) {
    // Every cell gets an item here; accept() reads item(row - 1, column) back for each cell
    // without creating one.
    grid_->setItem(row - 1, 0, new QTableWidgetItem(Q(ruleSet.search[static_cast<size_t>(row)])));
    grid_->setItem(row - 1, 1, new QTableWidgetItem(Q(ruleSet.replace[static_cast<size_t>(row)])));
  }

  auto* boxes = new QVBoxLayout;
  boxes->addWidget(pattern_);
  boxes->addWidget(replacement_);
  boxes->addWidget(regex_);
  auto* buttons = new QGridLayout;
  buttons->addWidget(ok, 0, 0);
  buttons->addWidget(cancel, 1, 0);
  buttons->addWidget(advanced, 0, 1);
  buttons->addWidget(in_, 1, 1);
  buttons->addWidget(out_, 2, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(boxes, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  // The combo box is at least about 40 average characters wide, and the grid is at least 8 default
  // rows high.
  pattern_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  grid_->setMinimumHeight(grid_->verticalHeader()->defaultSectionSize() * 8);
  // Room for both columns at their starting width beside the row labels.
  grid_->setMinimumWidth(std::max(32, grid_->verticalHeader()->sizeHint().width()) + 2 * 215 +
                         grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());

  // The grid's visibility follows the stored flag before the first adjustSize, so the dialog opens
  // at the size of its current mode.
  ShowGrid(ruleSet.advanced);
  // The flag is flipped on ruleSet_ directly, so it stays changed even if the dialog is then
  // cancelled. The signal lets the caller act on it straight away.
  connect(advanced, &QPushButton::clicked, this, [this] {
    ruleSet_.advanced = !ruleSet_.advanced;
    ShowGrid(ruleSet_.advanced);
    emit advancedChanged(ruleSet_.advanced);
  });
  connect(in_, &QPushButton::clicked, this, &CBatchReplaceDlg::CopyIn);
  connect(out_, &QPushButton::clicked, this, &CBatchReplaceDlg::CopyOut);

  // The dialog is sized first, because the clamp below uses the final width() and height().
  adjustSize();
  if (x != 0 || y != 0) {
    // A position stored on a larger or a missing screen must not hide the dialog.
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Worked example: the area spans 0 to 1919, the width is 500 and x is 1800, so the bound is
    // max(0, 1419) and the dialog moves to 1419. An x of -50 moves to 0. A dialog wider than the
    // area is pinned to area.left. With no screen, the area is the dialog's own rectangle at (x,
    // y), so the clamp leaves x and y as they were.
    const QRect area = screen ? screen->availableGeometry() : QRect(x, y, width(), height());
    move(std::clamp(x, area.left(), std::max(area.left(), area.right() - width())),
         std::clamp(y, area.top(), std::max(area.top(), area.bottom() - height())));
  }
}

// "in" and "out" act only on the grid's selection, so they hide and show with it. adjustSize then
// shrinks or grows the dialog to fit.
void CBatchReplaceDlg::ShowGrid(bool shown) {
  grid_->setVisible(shown);
  in_->setVisible(shown);
  out_->setVisible(shown);
  adjustSize();
}

// Each selected cell takes the combo text of its column. Several cells selected in one column all
// receive the same text.
void CBatchReplaceDlg::CopyIn() {
  for (QTableWidgetItem* item : grid_->selectedItems())
    item->setText(item->column() == 0 ? pattern_->currentText() : replacement_->currentText());
}

// Cells are visited in selectedItems() order. With several cells selected in one column, the combo
// box ends up with the last one's text.
void CBatchReplaceDlg::CopyOut() {
  for (QTableWidgetItem* item : grid_->selectedItems())
    (item->column() == 0 ? pattern_ : replacement_)->setCurrentText(item->text());
}

// Row 0 takes the combo boxes' edit text, which need not be a history entry. Table rows go back to
// indices 1 to kRuleSetRows - 1. The advanced flag was already set by the clicks. On Cancel, the
// texts in ruleSet_ stay as they were passed in.
void CBatchReplaceDlg::accept() {
  ruleSet_.search[0] = pattern_->currentText().toStdU16String();
  ruleSet_.replace[0] = replacement_->currentText().toStdU16String();
  for (int row = 1; row < kRuleSetRows; ++row) {
    ruleSet_.search[static_cast<size_t>(row)] = grid_->item(row - 1, 0)->text().toStdU16String();
    ruleSet_.replace[static_cast<size_t>(row)] = grid_->item(row - 1, 1)->text().toStdU16String();
  }
  ruleSet_.isRegex = regex_->isChecked();
  QDialog::accept();
}

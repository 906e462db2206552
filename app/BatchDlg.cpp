/*
 * Runs the batch dialog. Two models, files_ and choice_, hold the state, and FillFileList and
 * FillChoice rebuild the widgets from them after every change. Preview starts a dry run on
 * CBatchRunner. When it finishes, OnRunFinished hands the outcome to `preview`; if the user
 * accepts, the real run starts, and its end comes back to OnRunFinished for the report.
 * UpdateButtons is called after each change of state, so it alone decides which controls work
 * during a run.
 */
#include "app/BatchDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/BatchPreviewDlg.h"
#include "app/BatchReplaceDlg.h"
#include "app/BatchRunner.h"
#include "app/BusyTask.h"
#include "app/DialogControls.h"
#include "app/FilesDlg.h"
#include "app/ThreadMessageCollector.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
QString PathText(const std::filesystem::path& path) { return Q(path.u16string()); }

QListWidget* ListBox(int id, QWidget* parent) {
  auto* box = new QListWidget(parent);
  SetControlId(box, id);
  box->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return box;
}

// Rows come in the order selectedItems returns them, which need not be row order; MoveRows sorts
// them.
std::vector<int> SelectedRows(const QListWidget* box) {
  std::vector<int> rows;
  for (const QListWidgetItem* item : box->selectedItems()) rows.push_back(box->row(item));
  return rows;
}

// Each message ends with its own newline, so the text can be put in front of the run report in
// OnRunFinished.
QString MessagesText(const std::vector<std::u16string>& messages) {
  QString text;
  for (const std::u16string& m : messages) text += Q(m) + u'\n';
  return text;
}

}  // namespace

CBatchDlg::CBatchDlg(QuillmorphSettings& settings, std::filesystem::path journalDir, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      journalDir_(std::move(journalDir)),
      choice_(settings.plainLists, settings.regexLists),
      runner_(new CBatchRunner(this)) {
  setWindowTitle(QStringLiteral("Batch"));
  // By default, a modal information box whose details text sits behind its details button.
  report = [this](const QString& title, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box.setDetailedText(details);
    box.exec();
  };
  // By default, the preview window is shown with the runner's messages, and each file's full diff
  // is fetched through DiffOf when needed. The unticked paths are handed back through `untick`
  // whether or not the user chose to run.
  preview = [](CBatchDlg& dialog, const BatchRunOutcome& outcome, std::vector<std::filesystem::path>& untick) {
    CBatchPreviewDlg window(outcome, dialog.runner_->Messages(),
                            [&dialog](const std::filesystem::path& path) { return dialog.DiffOf(path); }, &dialog);
    const bool run = window.exec() == QDialog::Accepted;
    untick = window.Unticked();
    return run;
  };

  fileList_ = new QTreeWidget(this);
  SetControlId(fileList_, 1021);
  fileList_->setRootIsDecorated(false);
  fileList_->setUniformRowHeights(true);
  fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fileList_->setHeaderLabels({QStringLiteral("name"), QStringLiteral("Path")});
  fileList_->setColumnWidth(0, 200);
  fileList_->setColumnWidth(1, 350);
  count_ = new QLabel(this);
  SetControlId(count_, 1012);
  collect_ = MakeButton(QStringLiteral("File(&F)..."), 1022, this);
  all_ = MakeButton(QStringLiteral("All(&F)"), 1038, this);
  none_ = MakeButton(QStringLiteral("Empty(&C)"), 1014, this);

  available_ = ListBox(1025, this);
  chosen_ = ListBox(1044, this);
  choose_ = MakeButton(QStringLiteral(">>"), 1046, this);
  unchoose_ = MakeButton(QStringLiteral("<<"), 1045, this);
  ruleSet_ = MakeButton(QStringLiteral("Search/Replace"), 1036, this);

  progress_ = new QProgressBar(this);
  SetControlId(progress_, 1031);
  // A 0..1 range at value 0 shows an empty bar until StartRun sets the real range.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  current_ = new QLabel(this);
  current_->setObjectName(QStringLiteral("batchCurrentFile"));
  current_->setTextFormat(Qt::PlainText);
  current_->setMinimumWidth(1);  // a long path must not widen the dialog
  previewButton_ = MakeButton(QStringLiteral("&Preview..."), 0, this);
  previewButton_->setObjectName(QStringLiteral("batchPreview"));
  ok_ = MakeOkButton(this);
  cancel_ = MakeCancelButton(this);

  auto* fileButtons = new QVBoxLayout;
  fileButtons->addWidget(collect_);
  fileButtons->addWidget(all_);
  fileButtons->addWidget(none_);
  fileButtons->addWidget(count_);
  fileButtons->addStretch(1);
  auto* files = new QHBoxLayout;
  files->addWidget(fileList_, 1);
  files->addLayout(fileButtons);

  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  moves->addWidget(choose_);
  moves->addWidget(unchoose_);
  moves->addStretch(1);
  auto* lists = new QHBoxLayout;
  lists->addWidget(available_, 1);
  lists->addLayout(moves);
  lists->addWidget(chosen_, 1);
  auto* listButtons = new QVBoxLayout;
  listButtons->addWidget(ruleSet_);
  listButtons->addStretch(1);
  lists->addLayout(listButtons);

  auto* bottom = new QHBoxLayout;
  auto* progress = new QVBoxLayout;
  progress->addWidget(progress_);
  progress->addWidget(current_);
  bottom->addLayout(progress, 1);
  bottom->addWidget(previewButton_);
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files, 3);
  layout->addLayout(lists, 2);
  layout->addLayout(bottom);
  // The size is set in character units so that it follows the font: 110 average characters wide
  // and 32 lines high.
  resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 32);

  // The widgets are filled before the connections below, so building the first rows triggers none
  // of their handlers.
  FillFileList();
  FillChoice();

  // Copies a tick box click into the model. filling_ skips the itemChanged signals that
  // FillFileList causes while it rebuilds the rows. Row numbers match model indexes because the
  // list is always rebuilt in model order.
  connect(fileList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_) return;
    const int row = fileList_->indexOfTopLevelItem(item);
    if (row < 0) return;
    files_.SetTicked(static_cast<std::size_t>(row), item->checkState(0) == Qt::Checked);
    UpdateCount();
  });
  connect(collect_, &QPushButton::clicked, this, &CBatchDlg::ChooseFiles);
  // Tick all and tick none change the model first and then rebuild the whole list, rather than
  // setting each item.
  connect(all_, &QPushButton::clicked, this, [this] { files_.TickAll(true); FillFileList(); });
  connect(none_, &QPushButton::clicked, this, [this] { files_.TickAll(false); FillFileList(); });
  connect(choose_, &QPushButton::clicked, this, [this] { choice_.Choose(SelectedRows(available_)); FillChoice(); });
  connect(unchoose_, &QPushButton::clicked, this, [this] { choice_.Unchoose(SelectedRows(chosen_)); FillChoice(); });
  // A double click moves one entry across, as selecting it and pressing the arrow button does.
  connect(available_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    choice_.Choose({available_->row(item)});
    FillChoice();
  });
  connect(chosen_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    choice_.Unchoose({chosen_->row(item)});
    FillChoice();
  });
  // The arrow buttons depend on a selection, so every selection change refreshes them.
  connect(available_, &QListWidget::itemSelectionChanged, this, &CBatchDlg::UpdateButtons);
  connect(chosen_, &QListWidget::itemSelectionChanged, this, &CBatchDlg::UpdateButtons);
  connect(ruleSet_, &QPushButton::clicked, this, &CBatchDlg::EditRuleSet);
  connect(previewButton_, &QPushButton::clicked, this, [this] { StartRun(true); });
  connect(runner_, &CBatchRunner::progressChanged, this, &CBatchDlg::OnProgress);
  connect(runner_, &CBatchRunner::finished, this, &CBatchDlg::OnRunFinished);
  UpdateButtons();
}

CBatchDlg::~CBatchDlg() = default;

bool CBatchDlg::Running() const { return runner_->Running(); }

const BatchRunOutcome& CBatchDlg::LastOutcome() const { return runner_->Outcome(); }

void CBatchDlg::ChooseFiles() {
  CFilesDlg dialog(Q(settings_.batchPath), Q(settings_.batchMask), this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Kept whichever way the dialog closed: after Cancel these are the texts it opened with, or
  // what a Browse took in.
  settings_.batchPath = dialog.Values().folder.toStdU16String();
  settings_.batchMask = dialog.Values().masks.toStdU16String();
  if (accepted) Collect(dialog.Values().folder, dialog.Values().masks, dialog.Values().recurse);
}

// The search fills a separate model inside a busy task, so the shown list changes only once the
// search has ended. `count` is raised by the walk and read by the progress text.
void CBatchDlg::Collect(const QString& folder, const QString& masks, bool recurse) {
  CBatchFileListModel found;
  std::atomic<int> count{0};
  CollectProblem problem = CollectProblem::None;
  const bool finished = RunBusyTask(this, {QStringLiteral("Looking for files..."),
                                           [&](const std::atomic<bool>& cancel) {
                                             problem = found.Collect(folder.toStdU16String(), masks.toStdU16String(),
                                                                     recurse, &count, &cancel);
                                           },
                                           [&] { return QStringLiteral("%1 files found").arg(count.load()); },
                                           true});
  // A search the user stopped leaves the list as it was.
  if (!finished || problem == CollectProblem::Cancelled) return;
  // Any other problem (no mask, no folder, nothing found) still replaces the list before the
  // message appears, and the model's Collect leaves the list empty in those cases.
  files_ = std::move(found);
  FillFileList();
  if (problem != CollectProblem::None)
    report(QStringLiteral("Batch"),
           Q(CollectProblemText(problem, folder.toStdU16String(), masks.toStdU16String())), {});
}

void CBatchDlg::FillFileList() {
  // filling_ stays set while clear() and setCheckState run, so the itemChanged handler ignores
  // them. The items are built first and added in one call.
  filling_ = true;
  fileList_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(files_.Size()));
  for (std::size_t i = 0; i < files_.Size(); ++i) {
    const std::filesystem::path& path = files_.File(i).path;
    auto* item = new QTreeWidgetItem({PathText(path.filename()), PathText(path)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, files_.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    items.append(item);
  }
  fileList_->addTopLevelItems(items);
  filling_ = false;
  UpdateCount();
}

void CBatchDlg::UpdateCount() {
  count_->setText(Q(files_.CountText()));
  UpdateButtons();
}

void CBatchDlg::FillChoice() {
  available_->clear();
  for (const BatchChoiceEntry& entry : choice_.Available()) available_->addItem(Q(entry.text));
  chosen_->clear();
  for (const BatchChoiceEntry& entry : choice_.Chosen()) chosen_->addItem(Q(entry.text));
  UpdateButtons();
}

// The advanced flag is saved as soon as the rule-set dialog changes it, even if that dialog is
// cancelled; the rest of the rule set is taken only on OK. The dialog's position is saved either
// way.
void CBatchDlg::EditRuleSet() {
  CBatchReplaceDlg dialog(settings_.ruleSet, settings_.searchHistory, settings_.replaceHistory,
                          settings_.batchReplaceDialogX, settings_.batchReplaceDialogY, this);
  connect(&dialog, &CBatchReplaceDlg::advancedChanged, this, [this](bool advanced) { settings_.ruleSet.advanced = advanced; });
  if (dialog.exec() == QDialog::Accepted) settings_.ruleSet = dialog.RuleSet();
  settings_.batchReplaceDialogX = dialog.frameGeometry().left();
  settings_.batchReplaceDialogY = dialog.frameGeometry().top();
}

// Any direction other than 1 becomes 0. A dry run keeps its diffs for the preview and gets no
// journal directory; only a real run is given journalDir_.
BatchRunRequest CBatchDlg::MakeRequest(bool dryRun) const {
  BatchRunRequest request;
  request.files = files_.TickedPaths();
  request.choice.steps = choice_.Steps();
  request.choice.ruleSet = settings_.ruleSet;
  request.plainLists = settings_.plainLists;
  request.regexLists = settings_.regexLists;
  request.direction = settings_.direction == 1 ? 1 : 0;
  request.dryRun = dryRun;
  request.keepDiffs = dryRun;
  if (!dryRun) request.journalDir = journalDir_;
  return request;
}

void CBatchDlg::StartRun(bool dryRun) {
  // Does nothing while a run is going, or when no list is chosen or no file is ticked.
  // UpdateButtons disables OK and Preview in the same cases.
  if (Running() || choice_.Chosen().empty() || files_.TickedCount() == 0) return;
  dryRunGoing_ = dryRun;
  // The bar's maximum is the ticked count, clamped because QProgressBar takes an int. For example,
  // 120 ticked files give a range of 0..120.
  progress_->setRange(0, static_cast<int>(std::min<std::size_t>(files_.TickedCount(), INT32_MAX)));
  progress_->setValue(0);
  runner_->Start(MakeRequest(dryRun));
  UpdateButtons();
  // Calling OnProgress at once shows the first file line before the runner reports any progress.
  OnProgress();
}

// p.done counts finished files, so the line names file done + 1. For example, with 3 of 10 done it
// reads "Rewriting 4 of 10: <path>". Once Cancel has been pressed, the line says the run stops
// after the current file instead.
void CBatchDlg::OnProgress() {
  if (!Running()) return;
  const CBatchRunner::Progress p = runner_->CurrentProgress();
  progress_->setValue(static_cast<int>(std::min<std::size_t>(p.done, INT32_MAX)));
  if (runner_->CancelRequested())
    current_->setText(QStringLiteral("Stopping after the current file..."));
  else
    current_->setText(QStringLiteral("%1 %2 of %3: %4")
                          .arg(dryRunGoing_ ? QStringLiteral("Checking") : QStringLiteral("Rewriting"))
                          .arg(p.done + 1)
                          .arg(p.total)
                          .arg(p.path));
}

// A run error is shown with the messages as details, and nothing more happens. After a dry run the
// preview decides: the files it unticked are unticked here too, and accepting it starts the real
// run, whose end comes back here with dryRunGoing_ false. After a real run the summary is
// reported, with the messages and the full per-file report as details.
void CBatchDlg::OnRunFinished() {
  progress_->setValue(0);
  current_->clear();
  UpdateButtons();
  const BatchRunOutcome& outcome = runner_->Outcome();
  const QString messages = MessagesText(runner_->Messages());
  if (!outcome.error.empty()) {
    report(QStringLiteral("Batch"), QString::fromStdString(outcome.error), messages);
    return;
  }
  if (dryRunGoing_) {
    std::vector<std::filesystem::path> untick;
    const bool run = preview(*this, outcome, untick);
    files_.Untick(untick);
    FillFileList();
    if (run) StartRun(false);
    return;
  }
  QString text = QString::fromStdString(BatchSummaryText(outcome));
  // noteOnChanged may be unset. When it is set, it receives only the files whose outcome is
  // Changed, and an empty note adds nothing.
  if (noteOnChanged) {
    std::vector<std::filesystem::path> changed;
    for (const BatchFileResult& r : outcome.report.files)
      if (r.outcome == FileOutcome::Changed) changed.push_back(r.path);
    const QString note = noteOnChanged(changed);
    if (!note.isEmpty()) text += u'\n' + note;
  }
  report(QStringLiteral("Batch"), text, messages + QString::fromStdString(BatchReportText(outcome)));
}

// OK and Preview need an idle runner, at least one chosen list and at least one ticked file. Every
// other input control is locked during a run. During a run, Cancel stays enabled only until a stop
// has been requested.
void CBatchDlg::UpdateButtons() {
  const bool running = Running();
  const bool ready = !running && !choice_.Chosen().empty() && files_.TickedCount() > 0;
  ok_->setEnabled(ready);
  previewButton_->setEnabled(ready);
  for (QWidget* w : std::initializer_list<QWidget*>{fileList_, collect_, all_, none_, ruleSet_, available_, chosen_})
    w->setEnabled(!running);
  choose_->setEnabled(!running && !available_->selectedItems().isEmpty());
  unchoose_->setEnabled(!running && !chosen_->selectedItems().isEmpty());
  cancel_->setEnabled(!running || !runner_->CancelRequested());
}

// Produces one file's full diff for the preview. It repeats the dry run on that file alone with no
// diff budget limit, waiting inside a busy task. The collector takes the messages this extra run
// raises so that they are not shown a second time. Returns an empty string when no diff came back.
std::string CBatchDlg::DiffOf(const std::filesystem::path& path) {
  BatchRunRequest request = MakeRequest(true);
  request.files = {path};
  request.diffBudget = SIZE_MAX;
  BatchRunOutcome outcome;
  CThreadMessageCollector collector;  // the lists' messages were shown with the preview
  RunBusyTask(this, {QStringLiteral("Comparing %1...").arg(PathText(path)),
                     [&](const std::atomic<bool>& cancel) {
                       CThreadMessageCollector::Capture capture(collector);
                       outcome = RunBatchTask(request, {}, cancel);
                     },
                     {}, true});
  return outcome.diffs.empty() ? std::string() : outcome.diffs.front();
}

void CBatchDlg::accept() { StartRun(false); }

// During a run, Cancel or Escape only asks the runner to stop and refreshes the controls. The
// dialog closes only when no run is going.
void CBatchDlg::reject() {
  if (Running()) {
    runner_->Cancel();
    UpdateButtons();
    OnProgress();
    return;
  }
  QDialog::reject();
}

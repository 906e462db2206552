#pragma once
// The batch dialog (2, "Batch"): the files to rewrite (collected by folder and mask, each with
// a tick box), the lists to apply in order, the rule-set button, a preview of what would
// change, and the run itself. The run goes on a worker thread: the progress bar and the line
// under it follow it file by file, and Cancel stops it at the next file boundary. At the end
// a report says what changed, what did not and what was skipped and why. The dialog stays
// open after a run; Cancel closes it when no run is going.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "app/BatchChoiceModel.h"
#include "app/BatchFileListModel.h"
#include "app/BatchRunTask.h"
#include "settings/QuillmorphSettings.h"

class CBatchRunner;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CBatchDlg : public QDialog {
  Q_OBJECT
public:
  // The dialog reads and changes `settings` (the folder and masks, the rule set and the rule-set
  // dialog's position); runs keep their undo journal under `journalDir`.
  CBatchDlg(QuillmorphSettings& settings, std::filesystem::path journalDir, QWidget* parent = nullptr);
  ~CBatchDlg() override;

  const CBatchFileListModel& Files() const { return files_; }
  const CBatchChoiceModel& Choice() const { return choice_; }
  bool Running() const;
  // The last run's outcome (the preview's dry run included).
  const BatchRunOutcome& LastOutcome() const;

  // Collects as "File(&F)..." does after its dialog's OK (tests call it directly).
  void Collect(const QString& folder, const QString& masks, bool recurse);

  // How the dialog shows what it has to say; tests replace them. report(title, text, details).
  std::function<void(const QString&, const QString&, const QString&)> report;
  // The preview window: returns true to run. The real dialog unless a test replaces it.
  std::function<bool(CBatchDlg& dialog, const BatchRunOutcome& outcome,
                     std::vector<std::filesystem::path>& untick)> preview;

  // A note added to the end report about the files the run changed (the editor names those
  // it has open); may be empty.
  std::function<QString(const std::vector<std::filesystem::path>& changed)> noteOnChanged;

  void accept() override;  // OK: run
  void reject() override;  // Cancel: stop a run, or close

private:
  void ChooseFiles();
  void FillFileList();
  void UpdateCount();
  void FillChoice();
  void EditRuleSet();
  void StartRun(bool dryRun);
  void OnRunFinished();
  void OnProgress();
  void UpdateButtons();
  BatchRunRequest MakeRequest(bool dryRun) const;
  std::string DiffOf(const std::filesystem::path& path);

  QuillmorphSettings& settings_;
  std::filesystem::path journalDir_;
  CBatchFileListModel files_;
  CBatchChoiceModel choice_;
  CBatchRunner* runner_;
  bool dryRunGoing_ = false;
  bool filling_ = false;

  QTreeWidget* fileList_;
  QLabel* count_;
  QPushButton* collect_;
  QPushButton* all_;
  QPushButton* none_;
  QListWidget* available_;
  QListWidget* chosen_;
  QPushButton* choose_;
  QPushButton* unchoose_;
  QPushButton* ruleSet_;
  QProgressBar* progress_;
  QLabel* current_;
  QPushButton* previewButton_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

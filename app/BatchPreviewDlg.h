#pragma once
// The preview of a batch run: which files would change (each with a tick box: unticked files
// are left out of the run), which would be skipped and why, and the unified diff of the file
// selected. "Run" accepts: the caller then runs over the files still ticked.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/BatchRunTask.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class CBatchPreviewDlg : public QDialog {
  Q_OBJECT
public:
  // `outcome` is a dry run with diffs; `diffOf` computes the diff of a file whose diff was not
  // kept (a run with very large diffs keeps only the first ones).
  CBatchPreviewDlg(const BatchRunOutcome& outcome, const std::vector<std::u16string>& messages,
                   std::function<std::string(const std::filesystem::path&)> diffOf, QWidget* parent = nullptr);

  // The files that would change and were unticked.
  std::vector<std::filesystem::path> Unticked() const;

private:
  void ShowDiff();
  void UpdateRunButton();

  const BatchRunOutcome& outcome_;
  std::function<std::string(const std::filesystem::path&)> diffOf_;
  QTreeWidget* files_;
  QPlainTextEdit* diff_;
  QPushButton* run_;
};

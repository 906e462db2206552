#pragma once
// The commands that open the program's dialogs, registered in the frame's command table in one
// place: the three list dialogs (180, 179, 178), "Config" (166), "Font" (181), "About"
// (57664), the export and import of the lists (176, 177), the batch dialog (102) and the
// undo of the last batch run (230). Each dialog changes the frame's settings; what the open
// views show follows at once.

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/ListDlgModel.h"
#include "app/MyOpenDlg.h"

class CMainFrame;
class QDialog;

class CDialogCommands : public QObject {
  Q_OBJECT
public:
  explicit CDialogCommands(CMainFrame* frame);

  void OpenListDialog(ListDlgMode mode);
  void OpenConfig();
  void ChooseFont();
  void ShowAbout();
  void ExportLists();
  void ImportLists();
  void OpenBatch();
  // Gives the files of the newest batch run not yet undone their old content back (runs of
  // qmorph apply included: both keep the same journal), after asking.
  void UndoLastBatchRun();

  // Every open view takes the frame's display settings and font again.
  void ApplySettingsToViews();

  // The file chooser of export and import (the file dialog with preview unless a test
  // replaces it).
  std::function<QStringList(const QString& pairs, CMyOpenDlg::Pick pick)> chooseFiles;
  // Asks a yes-or-no question; shows a result with details. Replaced by tests.
  std::function<bool(const QString& question)> confirm;
  std::function<void(const QString& text, const QString& details)> report;

signals:
  // The batch dialog is open (tests reach it here).
  void batchDialogOpened(QDialog* dialog);

private:
  // What the editor has open among `changed`: those windows show the text from before.
  QString OpenDocumentsNote(const std::vector<std::filesystem::path>& changed) const;

  CMainFrame* frame_;
};

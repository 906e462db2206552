/*
 * Registers the frame's dialog commands and carries each one out against the frame's settings.
 * Most handlers run their dialog modally and write what was accepted into CMainFrame::Settings().
 * They then push the change out: ApplySettingsToViews for display settings, and listsChanged plus
 * UpdateCommandUi for the lists. Export, import and batch undo ask and report through the
 * replaceable chooseFiles, confirm and report members, which the constructor sets to real dialogs.
 * Batch undo does its journal work inside RunBusyTask and builds its report from what comes back.
 */
#include "app/DialogCommands.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>

#include "app/AboutDlg.h"
#include "app/BatchDlg.h"
#include "app/BusyTask.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/ConfigDlg.h"
#include "app/EditBar.h"
#include "app/FontChoice.h"
#include "app/ListDlg.h"
#include "app/MainFrame.h"
#include "batch/RunJournal.h"
#include "batch/UndoRun.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "settings/ListExport.h"
#include "view/ScribewrenView.h"

namespace {

const QString kListFileFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");

std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }
QString FromPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

void Warn(const QString& text) { ShowMessage(text.toStdU16String(), MessageIcon::Warning); }

}  // namespace

CDialogCommands::CDialogCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  // The default implementations, shown over the frame. Tests may assign their own after
  // construction, since each call site reads the member at the moment of the call.
  chooseFiles = [this](const QString& pairs, CMyOpenDlg::Pick pick) { return ChooseFiles(frame_, pairs, pick); };
  confirm = [this](const QString& question) {
    return QMessageBox::question(frame_, QStringLiteral("Quillmorph"), question) == QMessageBox::Yes;
  };
  report = [this](const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quillmorph"), text, QMessageBox::Ok, frame_);
    box.setDetailedText(details);
    box.exec();
  };
  CCommandTable& c = frame->Commands();
  // No predicate is given, so each of these actions is always enabled once its handler is set.
  c.SetHandler(cmd::PlainListDlg, [this] { OpenListDialog(ListDlgMode::Plain); });
  c.SetHandler(cmd::RegexListDlg, [this] { OpenListDialog(ListDlgMode::Regex); });
  c.SetHandler(cmd::ScriptListDlg, [this] { OpenListDialog(ListDlgMode::Script); });
  c.SetHandler(cmd::Config, [this] { OpenConfig(); });
  c.SetHandler(cmd::Font, [this] { ChooseFont(); });
  c.SetHandler(cmd::AppAbout, [this] { ShowAbout(); });
  c.SetHandler(cmd::ExportList, [this] { ExportLists(); });
  c.SetHandler(cmd::ImportList, [this] { ImportLists(); });
  c.SetHandler(cmd::BatchReplace, [this] { OpenBatch(); });
  frame->Action(cmd::BatchReplace)->setStatusTip(QStringLiteral("do batch process"));
  c.SetHandler(cmd::UndoBatchRun, [this] { UndoLastBatchRun(); });
}

void CDialogCommands::OpenListDialog(ListDlgMode mode) {
  QuillmorphSettings& s = frame_->Settings();
  // A reference into the settings: the assignment on OK replaces the chosen family in place.
  std::vector<ListDescriptor>& family =
      mode == ListDlgMode::Plain ? s.plainLists : mode == ListDlgMode::Regex ? s.regexLists : s.scripts;
  CListDlg dialog(mode, family, s.direction, frame_);
  // The direction takes effect while the dialog is still open and stays even if the dialog is
  // cancelled. An unchanged value emits nothing.
  connect(&dialog, &CListDlg::directionChanged, this, [this](int direction) {
    if (frame_->Settings().direction == direction) return;
    frame_->Settings().direction = direction;
    emit frame_->listsChanged();
  });
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) {
    family = dialog.Model().Descriptors();
    // The step positions counted rules of the lists as they were.
    QComboBox* box = frame_->EditBar()->StepBox();
    const QString first = CEditBar::StepEntry(0, QStringLiteral("--------"));
    // The box is left with only the entry for position 0, and the active view's position goes back
    // to 0 to match it.
    box->clear();
    box->addItem(first);
    box->setCurrentText(first);
    if (CScribewrenView* view = frame_->ActiveView()) view->stepPosition = 0;
    emit frame_->listsChanged();
  }
  // The script menu is rebuilt after Cancel as well as after OK.
  if (mode == ListDlgMode::Script) frame_->RebuildScriptMenu();
  frame_->UpdateCommandUi();
}

void CDialogCommands::OpenConfig() {
  QuillmorphSettings& s = frame_->Settings();
  CConfigDlg dialog(ConfigFromSettings(s), s.lineEndMode, frame_);
  // Written at each click, so Cancel keeps the last line-end mode clicked; only the marks and the
  // tab stop wait for OK.
  connect(&dialog, &CConfigDlg::lineEndModeChanged, this, [this](int mode) { frame_->Settings().lineEndMode = mode; });
  if (dialog.exec() != QDialog::Accepted) return;
  // StoreConfig clamps the tab stop again, and the open views take the new settings at once.
  StoreConfig(dialog.Values(), s);
  ApplySettingsToViews();
}

void CDialogCommands::ChooseFont() {
  // On false the views are left untouched.
  if (!ChooseEditorFont(frame_, frame_->Settings().font)) return;
  ApplySettingsToViews();
}

void CDialogCommands::ShowAbout() {
  CAboutDlg dialog(frame_);
  dialog.exec();
}

void CDialogCommands::ApplySettingsToViews() {
  const ViewSettings settings = frame_->MakeViewSettings();
  for (CChildFrame* child : frame_->Children()) child->View()->ApplySettings(settings);
}

void CDialogCommands::ExportLists() {
  const QuillmorphSettings& s = frame_->Settings();
  // Each chosen name is exported on its own; a failure shows a warning and the loop goes on with
  // the next name.
  for (const QString& chosen : chooseFiles(kListFileFilter, CMyOpenDlg::Pick::AnyName)) {
    const std::filesystem::path file = ExportFileName(ToPath(chosen));
    // The dialog asked before replacing the name it was given; the name with ".txt" added is
    // another file, which is not replaced unasked either.
    if (FromPath(file) != chosen && QFileInfo::exists(FromPath(file)) &&
        QMessageBox::question(frame_, QStringLiteral("ExportList"),
                              QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(FromPath(file))) !=
            QMessageBox::Yes)
      continue;
    std::string error;
    // Qualified with :: so that the free export function is called, not this member of the same
    // name.
    if (!::ExportLists(file, s.plainLists, s.regexLists, &error))
      Warn(QStringLiteral("The lists could not be exported to %1:\n%2").arg(FromPath(file), QString::fromStdString(error)));
  }
}

void CDialogCommands::ImportLists() {
  QuillmorphSettings& s = frame_->Settings();
  // Set only by a successful import, so listsChanged and the command update follow only when at
  // least one file was read.
  bool changed = false;
  // With several files each one overwrites the lists again: the last one read wins.
  for (const QString& chosen : chooseFiles(kListFileFilter, CMyOpenDlg::Pick::ExistingFiles)) {
    std::string error;
    if (::ImportLists(ToPath(chosen), s.plainLists, s.regexLists, &error))
      changed = true;
    else
      Warn(QStringLiteral("The lists could not be imported (%1); the lists are as they were.")
               .arg(QString::fromStdString(error)));
  }
  if (!changed) return;
  emit frame_->listsChanged();
  frame_->UpdateCommandUi();
}

// Both sides go through weakly_canonical so that two spellings of one file match; its errors are
// not reported here. Documents without a path name are skipped, and an empty string comes back
// when none of `changed` is open.
QString CDialogCommands::OpenDocumentsNote(const std::vector<std::filesystem::path>& changed) const {
  std::vector<std::filesystem::path> wanted;
  for (const std::filesystem::path& path : changed) {
    std::error_code ec;
    wanted.push_back(std::filesystem::weakly_canonical(path, ec));
  }
  QStringList open;
  for (CChildFrame* child : frame_->Children()) {
    const std::filesystem::path& path = child->Document()->GetPathName();
    if (path.empty()) continue;
    std::error_code ec;
    if (std::find(wanted.begin(), wanted.end(), std::filesystem::weakly_canonical(path, ec)) != wanted.end())
      open << FromPath(path);
  }
  if (open.isEmpty()) return {};
  return QStringLiteral("Open in the editor with the text from before (saving would write it back):\n") +
         open.join(u'\n');
}

void CDialogCommands::OpenBatch() {
  CBatchDlg dialog(frame_->Settings(), DefaultJournalDirectory(), frame_);
  // The dialog gets this note for the set of files its run changed.
  dialog.noteOnChanged = [this](const std::vector<std::filesystem::path>& changed) { return OpenDocumentsNote(changed); };
  // Emitted before exec, because exec blocks until the dialog closes.
  emit batchDialogOpened(&dialog);
  dialog.exec();
}

void CDialogCommands::UndoLastBatchRun() {
  if (!confirm(QStringLiteral("Undo the last batch run?\nEvery file it rewrote gets its content from before "
                              "the run back, unless it was changed since.")))
    return;
  // Filled inside the busy task. When `result` stays empty, nothing was undone and `error` holds
  // the reason.
  std::optional<UndoReport> result;
  std::string error;
  JournalAccess access;
  // The lambda ignores the flag it is given, so nothing here cuts the undo short once it starts.
  RunBusyTask(frame_, {QStringLiteral("Undoing the last batch run..."),
                       [&](const std::atomic<bool>&) { result = UndoLastRun(DefaultJournalDirectory(), &error, &access); },
                       {}, false});
  QString details;
  for (const std::string& note : access.notes) details += QString::fromStdString(note) + u'\n';
  if (!result) {
    report(QStringLiteral("Nothing was undone: %1").arg(QString::fromStdString(error)), details);
    return;
  }
  std::vector<std::filesystem::path> restored;
  for (const std::filesystem::path& file : result->restored) {
    details += QStringLiteral("restored: %1\n").arg(FromPath(file));
    restored.push_back(file);
  }
  for (const auto& [file, reason] : result->leftAlone)
    details += QStringLiteral("left alone: %1: %2\n").arg(FromPath(file), QString::fromStdString(reason));
  // For example, four files restored and one left alone reads "4 restored, 1 left alone".
  QString text = QStringLiteral("%1 restored, %2 left alone").arg(result->restored.size()).arg(result->leftAlone.size());
  if (!result->complete)
    text += QStringLiteral("\nThe files left alone keep their present content; the run stays the one to undo "
                           "until they are restored.");
  // Only the restored files are named in the note, because only their content on disk changed.
  const QString note = OpenDocumentsNote(restored);
  if (!note.isEmpty()) text += u'\n' + note;
  report(text, details);
  // A complete undo ends here; otherwise the user is offered to give up the rest of the run.
  if (result->complete) return;

  // The run stays in the way of the runs before it until the user lets it go.
  if (!confirm(QStringLiteral("Give up undoing the rest of this run?\nIts files left alone keep their present "
                              "content, and the next undo goes on to the run before it.")))
    return;
  std::optional<GiveUpReport> gaveUp;
  RunBusyTask(frame_, {QStringLiteral("Giving up the last batch run..."),
                       [&](const std::atomic<bool>&) { gaveUp = GiveUpLastRun(DefaultJournalDirectory(), &error); },
                       {}, false});
  // A report is shown either way, with the count of files not restored when giving up succeeded.
  if (gaveUp)
    report(QStringLiteral("The run was given up; %1 of its files were not restored.").arg(gaveUp->notRestored), {});
  else
    report(QStringLiteral("The run could not be given up: %1").arg(QString::fromStdString(error)), {});
}

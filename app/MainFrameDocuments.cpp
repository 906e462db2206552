// The frame's documents: new, open, save, close with the save prompt, the two encoding menus,
// the display toggles of the active view, printing, and the status panes that follow the
// active document.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <cstring>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/EditBar.h"
#include "app/DocumentPrinter.h"
#include "app/DocumentPrinterPreview.h"
#include "app/HighlightCommands.h"
#include "app/MainFrame.h"
#include "app/ProgressBar.h"
#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoding.h"
#include "view/ScribewrenView.h"
#include "view/ViewFont.h"

namespace {

// Paths cross between Qt and std::filesystem as UTF-16, so names outside the local 8-bit code page
// keep their characters both ways.
std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }
QString FromPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// The message of a failed open or save: `action` ("Cannot open") and the path, then why; the
// document's own text is used as it stands when it already names the path, so the path is
// never shown twice.
QString FailureText(const QString& action, const QString& path, const CScribewrenDoc& doc) {
  // Example with action "Cannot open" and path "/d/a.txt": a document text "file /d/a.txt is
  // locked" comes back as "File /d/a.txt is locked". Empty text with error code 0 gives "Cannot
  // open /d/a.txt: unknown error".
  const QString text = QString::fromStdString(doc.lastErrorText());
  // The match is on the exact path string, and only the first character is raised to upper case.
  if (!text.isEmpty() && text.contains(path)) return text.left(1).toUpper() + text.mid(1);
  QString reason = text;
  // The document's error code goes through strerror only when it gave no text of its own.
  if (reason.isEmpty() && doc.lastError() != 0) reason = QString::fromLocal8Bit(std::strerror(doc.lastError()));
  if (reason.isEmpty()) reason = QStringLiteral("unknown error");
  return QStringLiteral("%1 %2: %3").arg(action, path, reason);
}

}  // namespace

ViewSettings CMainFrame::MakeViewSettings() const {
  ViewSettings view;
  view.showSpace = settings_.showSpace != 0;
  view.showFullSpace = settings_.showFullSpace != 0;
  view.showTab = settings_.showTab != 0;
  view.tabSize = settings_.tabSize;
  // Line-end mode 0 is the CRLF mode; any other value turns it off.
  view.crlfMode = settings_.lineEndMode == 0;
  view.font = FontFromSettings(settings_.font);
  return view;
}

std::vector<CChildFrame*> CMainFrame::Children() const {
  std::vector<CChildFrame*> children;
  // Windows that are not document frames, and frames already closing, are skipped. The update pass
  // therefore switches to the no-document menu while the last document is still being closed.
  for (QMdiSubWindow* window : mdiArea_->subWindowList())
    if (auto* child = qobject_cast<CChildFrame*>(window); child && !child->IsClosing())
      children.push_back(child);
  return children;
}

CChildFrame* CMainFrame::ActiveChild() const {
  const auto usable = [this](QMdiSubWindow* window) -> CChildFrame* {
    auto* child = qobject_cast<CChildFrame*>(window);
    // A frame must still be in the area's list. The remembered pointer can outlive the window's
    // place in the area while that window is being taken down.
    return child && !child->IsClosing() && mdiArea_->subWindowList().contains(child) ? child : nullptr;
  };
  // The area's own current window first; but the area loses it in some start-ups (a window
  // added while the frame was still hidden never becomes the area's active one under a window
  // manager), and names none while another program has the focus. The window the frame made
  // current last stands in then, so the document commands keep working.
  if (CChildFrame* child = usable(mdiArea_->activeSubWindow())) return child;
  if (CChildFrame* child = usable(activeChild_)) return child;
  if (CChildFrame* child = usable(mdiArea_->currentSubWindow())) return child;
  const std::vector<CChildFrame*> children = Children();
  // The last resort is the last window in the area's list, which is in creation order, so the
  // newest open document.
  return children.empty() ? nullptr : children.back();
}

CScribewrenView* CMainFrame::ActiveView() const {
  CChildFrame* child = ActiveChild();
  return child ? child->View() : nullptr;
}

CScribewrenDoc* CMainFrame::ActiveDocument() const {
  CChildFrame* child = ActiveChild();
  return child ? child->Document() : nullptr;
}

CChildFrame* CMainFrame::AddChild(std::unique_ptr<CScribewrenDoc> document) {
  // The highlighter prepares the document before ownership moves into the frame.
  highlight_->PrepareDocument(*document);
  auto* child = new CChildFrame(std::move(document), MakeViewSettings());
  // Every new window shows the step box's first entry, which is in the list exactly once.
  QComboBox* box = editBar_->StepBox();
  // Looking the entry up before adding it keeps the step box from gaining a copy with each new
  // window.
  const QString first = CEditBar::StepEntry(0, QStringLiteral("--------"));
  if (box->findText(first, Qt::MatchExactly) < 0) box->addItem(first);
  box->setCurrentText(first);
  // The frame vetoes the close by writing false through `allow` when the save prompt is cancelled,
  // or when the save fails. The neighbour is activated while the closing window still counts, so
  // the tab next to it is picked.
  connect(child, &CChildFrame::closeRequested, this, [this, child](bool* allow) {
    *allow = QuerySave(child);
    if (!*allow) return;
    ActivateNeighbourOf(child);
    // The next new document starts in the mode of the one closed last.
    settings_.modeType = child->Document()->highlightMode;
  });
  // A frame that starts closing drops out of Children(), so this pass already shows the next
  // window and the right menu bar.
  connect(child, &CChildFrame::closing, this, [this] { OnSubWindowActivated(); });
  connect(child, &QObject::destroyed, this, [this] {
    // The pass is put off to the event loop, so it runs after the object's destruction has
    // finished rather than inside it.
    QTimer::singleShot(0, this, [this] { OnSubWindowActivated(); });
  });
  // Maximising a window (a new one opens maximised) ends the arrangement Cascade or Tile made.
  connect(child, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
    // Once arranged_ is false, SwitchTo maximises whichever window is activated next.
    if (now & Qt::WindowMaximized) arranged_ = false;
  });
  connect(child->View(), &CMyEditView::layoutToggled, this, [this] { commands_->Update(); });
  // Either view signal refreshes the enabled and checked states of the commands.
  connect(child->View(), &CMyEditView::editStateChanged, commands_, &CCommandTable::Update);
  // Command groups attach to the view before the window is added to the area and shown.
  emit viewCreated(child->View());
  mdiArea_->addSubWindow(child);
  child->showMaximized();
  MakeCurrent(child);
  return child;
}

void CMainFrame::MakeCurrent(CChildFrame* child) {
  // A document opened at start-up, handed over, dropped or chosen in the Open dialog is the
  // current one at once, whether or not the frame is active yet.
  mdiArea_->setActiveSubWindow(child);
  // SwitchTo is called directly and not left to the area's activation signal, which may never come
  // while the frame is hidden. activeChild_ is set either way.
  SwitchTo(child);
  UpdateCommandUi();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // When the frame becomes active, the area takes the frame's current window as its own again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !destroying_) {
    if (CChildFrame* child = ActiveChild(); child && mdiArea_->activeSubWindow() != child)
      mdiArea_->setActiveSubWindow(child);
  }
}

void CMainFrame::OnSubWindowActivated() {
  if (destroying_) return;
  SwitchTo(ActiveChild());
  UpdateCommandUi();
}

void CMainFrame::SwitchTo(CChildFrame* child) {
  // Nothing happens when the window is already current. Passing null clears the current window,
  // turns off the old view's active state, and still emits the signal.
  if (child != activeChild_) {
    if (activeChild_) activeChild_->View()->SetActive(false);
    activeChild_ = child;
    if (child) {
      child->View()->SetActive(true);
      // Example: after Tile, arranged_ is true, and activating a tiled window leaves its tile size
      // alone.
      if (!child->isMaximized() && !arranged_) child->showMaximized();
      child->View()->setFocus();
    }
    emit activeViewChanged();
  }
}

CChildFrame* CMainFrame::NewDocument() {
  // A new document takes the highlight mode recorded when the last window closed.
  auto document = std::make_unique<CScribewrenDoc>(settings_.modeType);
  if (!document->OnNewDocument()) return nullptr;
  return AddChild(std::move(document));
}

CChildFrame* CMainFrame::OpenDocument(const QString& path) {
  const std::filesystem::path file = ToPath(path);
  std::error_code error;
  // Both sides are compared in canonical form, so "dir/../a.txt" finds the window showing "a.txt".
  // Conversion errors are ignored.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, error);
  for (CChildFrame* child : Children()) {
    std::error_code e;
    // Untitled documents have no path and can never match.
    if (!child->Document()->GetPathName().empty() &&
        std::filesystem::weakly_canonical(child->Document()->GetPathName(), e) == wanted) {
      MakeCurrent(child);
      return child;
    }
  }
  auto document = std::make_unique<CScribewrenDoc>(settings_.modeType);
  bool opened;
  {
    CProgressBar progress(panes_[0]);
    opened = document->OnOpenDocument(file, [this, &progress](int position) {
      progress.SetPos(position);
      emit progressChanged(position);
    });
  }
  if (!opened) {
    // No second message appears when the document has already reported its error.
    if (!document->lastErrorShown())
      ShowMessage(FailureText(QStringLiteral("Cannot open"), path, *document).toStdU16String(), MessageIcon::Warning);
    return nullptr;
  }
  // Only a successful open is recorded, and it is recorded under the document's own path.
  AddRecentFile(FromPath(document->GetPathName()));
  return AddChild(std::move(document));
}

bool CMainFrame::SaveDocumentAs(CChildFrame* child, const QString& path) {
  // An empty path is a cancelled dialog; it fails quietly without a message.
  if (!child || path.isEmpty()) return false;
  CScribewrenDoc* doc = child->Document();
  if (!doc->OnSaveDocument(ToPath(path))) {
    ShowMessage(FailureText(QStringLiteral("Cannot save"), path, *doc).toStdU16String(), MessageIcon::Warning);
    return false;
  }
  // At most one warning is shown, and the lossy one wins. In both cases the save itself succeeded
  // and true is returned.
  if (doc->lastSaveLossy()) {
    ShowMessage(QStringLiteral("%1 was saved as %2, which cannot hold every character of the text: "
                               "some characters were replaced or left out.")
                    .arg(path, QString::fromStdU16String(std::u16string(EncodingStatusText(doc->GetEncoding()))))
                    .toStdU16String(),
                MessageIcon::Warning);
  } else if (doc->lastSaveLoneSurrogates() > 0) {
    ShowMessage(QStringLiteral("%1 was saved as %2, but %3 code unit(s) of its text are halves of "
                               "surrogate pairs without their other half: they were written as "
                               "invalid %2 bytes, which other programs may reject or read differently.")
                    .arg(path, QString::fromStdU16String(std::u16string(EncodingStatusText(doc->GetEncoding()))))
                    .arg(doc->lastSaveLoneSurrogates())
                    .toStdU16String(),
                MessageIcon::Warning);
  }
  child->UpdateTitle();
  AddRecentFile(FromPath(doc->GetPathName()));
  UpdateCommandUi();
  return true;
}

bool CMainFrame::ReopenDocument(CChildFrame* child, TextEncoding encoding) {
  // A document with no file fails before any prompt. Otherwise the prompt's Yes writes the changes
  // out and No drops them before the file is read again.
  if (!child || child->Document()->GetPathName().empty() || !QuerySave(child)) return false;
  CScribewrenDoc* doc = child->Document();
  const std::filesystem::path path = doc->GetPathName();
  bool opened;
  {
    CProgressBar progress(panes_[0]);
    // The same document object is read again, so the window stays put and only its view is told to
    // refresh.
    opened = doc->OnOpenDocument(path, [this, &progress](int position) {
      progress.SetPos(position);
      emit progressChanged(position);
    }, encoding);
  }
  if (!opened) {
    if (!doc->lastErrorShown())
      ShowMessage(FailureText(QStringLiteral("Cannot open"), FromPath(path), *doc).toStdU16String(), MessageIcon::Warning);
    return false;
  }
  child->View()->OnDocumentReloaded();
  child->UpdateTitle();
  UpdateCommandUi();
  return true;
}

bool CMainFrame::SaveDocument(CChildFrame* child) {
  if (!child) return false;
  const std::filesystem::path& current = child->Document()->GetPathName();
  // A titled document is saved to its own path through the same route as Save As, with the same
  // warnings.
  if (!current.empty()) return SaveDocumentAs(child, FromPath(current));
  // A cancelled dialog yields an empty path, which makes the save fail without a message.
  return SaveDocumentAs(child, AskSavePath(child));
}

QString CMainFrame::SuggestedSavePath(CChildFrame* child) const {
  const std::filesystem::path& current = child->Document()->GetPathName();
  if (!current.empty()) return FromPath(current);
  // A new document starts where the user last opened or saved a file.
  if (!settings_.recentFiles.empty()) {
    const QFileInfo recent(QString::fromStdU16String(settings_.recentFiles.front()));
    // The trailing slash makes the suggestion name the folder itself rather than a file in it.
    if (recent.dir().exists()) return recent.dir().absolutePath() + u'/';
  }
  return QDir::homePath() + u'/';
}

QString CMainFrame::AskSavePath(CChildFrame* child) {
  if (!child) return QString();
  const QString suggested = SuggestedSavePath(child);
  // Tests put their own hook here. Without one, the standard save dialog runs.
  return saveAsDialog ? saveAsDialog(suggested) : QFileDialog::getSaveFileName(this, QString(), suggested);
}

bool CMainFrame::QuerySave(CChildFrame* child) {
  CScribewrenDoc* doc = child->Document();
  // An unchanged document closes or reloads with no question.
  if (!doc->IsModified()) return true;
  const QString name = doc->GetPathName().empty() ? QString::fromStdU16String(doc->GetTitle())
                                                  : FromPath(doc->GetPathName());
  const QString text = QStringLiteral("Save changes to %1?").arg(name);
  const int answer =
      savePrompt ? savePrompt(text)
                 : QMessageBox::question(this, windowTitle(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Cancel keeps the window. No lets it go unsaved. Yes returns the save's result, so a failed or
  // cancelled save also keeps the window.
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return SaveDocument(child);
}

void CMainFrame::UpdateStatusPanes() {
  CScribewrenDoc* doc = ActiveDocument();
  // The program's name, and the active document's title after it.
  setWindowTitle(doc ? QStringLiteral("Scribewren - %1").arg(QString::fromStdU16String(doc->GetTitle()))
                     : QStringLiteral("Scribewren"));
  // The encoding pane is blanked when no document is open.
  panes_[3]->setText(doc ? QString::fromStdU16String(std::u16string(EncodingStatusText(doc->GetEncoding())))
                         : QString());
}

QPrinter* CMainFrame::Printer() {
  // One printer is made on first use and shared by print, preview and page setup, so settings
  // chosen in one carry over to the others.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

PrintOptions CMainFrame::PrintOptionsFor(CChildFrame* child) const {
  const CLayoutModel& layout = child->View()->Layout();
  PrintOptions options;
  // The font comes from the settings. Tab size, line-end mode and line numbers come from this
  // view's own layout, so its toggles show on paper.
  options.font = MakeViewSettings().font;
  options.tabSize = layout.tabSize;
  options.crlfMode = layout.crlfMode;
  options.showLineNumbers = layout.showLineNumbers;
  options.title = QString::fromStdU16String(child->Document()->GetTitle());
  return options;
}

void CMainFrame::PrintActive() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  QPrintDialog dialog(Printer(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The text is paginated against the printer as the dialog left it.
  CDocumentPrinter document(child->View()->Text(), PrintOptionsFor(child));
  RunPrintJob(document, *Printer(), this);
}

void CMainFrame::PreviewActive() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CDocumentPrinter document(child->View()->Text(), PrintOptionsFor(child));
  // If the user cancels the pagination, no preview opens.
  if (!PaginateWithProgress(document, *Printer(), this)) return;
  CPrintPreviewDialog dialog(document, *Printer(), this);
  // The captured dialog reference stays valid because exec() blocks inside this function. The
  // preview closes first, and a fresh job is laid out for whatever printer the print dialog
  // leaves.
  dialog.print = [this, &dialog, child] {
    dialog.accept();
    QPrintDialog print(Printer(), this);
    if (print.exec() != QDialog::Accepted) return;
    CDocumentPrinter job(child->View()->Text(), PrintOptionsFor(child));
    RunPrintJob(job, *Printer(), this);
  };
  dialog.pageSetup = [this, &dialog, &document] {
    QPageSetupDialog setup(Printer(), &dialog);
    // A cancelled setup returns false and the preview keeps its current pages.
    if (setup.exec() != QDialog::Accepted) return false;
    // Cancelling the new layout leaves the pages counted so far; finish them quietly.
    if (!PaginateWithProgress(document, *Printer(), &dialog)) document.Paginate();
    return true;
  };
  dialog.exec();
}

void CMainFrame::PrintSetup() {
  QPageSetupDialog dialog(Printer(), this);
  dialog.exec();
}

void CMainFrame::ConnectDocumentCommands() {
  connect(editBar_->StepBox(), &QComboBox::textActivated, this, [this](const QString& entry) {
    // The chosen step-box entry becomes the active view's step position. With no view open it is
    // ignored.
    if (CScribewrenView* view = ActiveView()) view->stepPosition = static_cast<int32_t>(CEditBar::StepPosition(entry));
  });
  CCommandTable& c = *commands_;
  // This predicate enables the document commands only while a document window exists.
  auto hasDocument = [this] { return ActiveChild() != nullptr; };
  c.SetHandler(cmd::FileNew, [this] { NewDocument(); });
  c.SetHandler(cmd::FileOpen, [this] {
    const QStringList paths = openDialog ? openDialog() : QFileDialog::getOpenFileNames(this);
    // Each chosen file is opened in turn. A failure shows its message and the remaining files
    // still open.
    for (const QString& path : paths) OpenDocument(path);
  });
  c.SetHandler(cmd::FileClose, [this] { if (CChildFrame* child = ActiveChild()) child->close(); }, hasDocument);
  c.SetHandler(cmd::FileSave, [this] { SaveDocument(ActiveChild()); }, hasDocument);
  c.SetHandler(cmd::FileSaveAs, [this] { SaveDocumentAs(ActiveChild(), AskSavePath(ActiveChild())); }, hasDocument);
  c.SetHandler(cmd::FilePrint, [this] { PrintActive(); }, hasDocument);
  c.SetHandler(cmd::FilePrintPreview, [this] { PreviewActive(); }, hasDocument);
  c.SetHandler(cmd::FilePrintSetup, [this] { PrintSetup(); });

  const EncodingMenuItem* items = EncodingMenuItems();
  for (int i = 0; i < kTextEncodingCount; ++i) {
    const TextEncoding encoding = items[i].encoding;
    // Open-encoding commands set one global choice for later opens. Each is checked while it
    // matches that choice.
    c.SetHandler(items[i].openCommand, [encoding] { SetForcedOpenEncoding(encoding); });
    c.SetChecked(items[i].openCommand, [encoding] { return GetForcedOpenEncoding() == encoding; });
    // A save command of 0 means this encoding has no save item.
    if (items[i].saveCommand == 0) continue;
    c.SetHandler(items[i].saveCommand, [this, encoding] {
      // Choosing a save encoding changes only the active document, and the save messages later
      // report that encoding.
      if (CScribewrenDoc* doc = ActiveDocument()) doc->SetEncoding(encoding);
    }, hasDocument);
    c.SetChecked(items[i].saveCommand, [this, encoding] {
      CScribewrenDoc* doc = ActiveDocument();
      return doc && doc->GetEncoding() == encoding;
    });
  }

  auto hasView = [this] { return ActiveView() != nullptr; };
  c.SetHandler(cmd::ToggleLineNumbers, [this] { if (auto* v = ActiveView()) v->ToggleLineNumbers(); }, hasView);
  // A toggle shows unchecked when no view is open.
  c.SetChecked(cmd::ToggleLineNumbers, [this] { auto* v = ActiveView(); return v && v->Layout().showLineNumbers; });
  c.SetHandler(cmd::ToggleWrap, [this] { if (auto* v = ActiveView()) v->ToggleWrap(); }, hasView);
  c.SetChecked(cmd::ToggleWrap, [this] { auto* v = ActiveView(); return v && v->Layout().wrapLines; });
}

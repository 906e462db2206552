/*
 * Builds the find-and-replace dialog and registers two commands with the frame's command table:
 * one shows the dialog, the other runs a search. The dialog is created from the settings' search
 * and replace histories before the handlers are registered, because the search command's enable
 * test reads the dialog's search text. ShowDialog fills the dialog's search text from the active
 * view's selection. Find passes that text to the view, records it in the history and reports the
 * result in the status bar. Both methods use only the frame and the dialog.
 */
#include "app/FindCommands.h"

#include <QAction>
#include <algorithm>
#include <QPointer>
#include <QStatusBar>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/ReplaceDlg.h"
#include "view/ScribewrenView.h"
#include "view/TextSource.h"

namespace {
// Timeout in milliseconds for the status-bar messages set by Find, so each message clears after
// four seconds.
constexpr int kStatusMs = 4000;
}  // namespace

CFindCommands::CFindCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  QuillmorphSettings& s = frame->Settings();
  dialog_ = new CReplaceDlg(s.searchHistory, s.replaceHistory, frame->Action(cmd::EditFind), frame);
  dialog_->activeView = [frame] { return frame->ActiveView(); };
  dialog_->hide();

  CCommandTable& c = frame->Commands();
  CMainFrame* owner = frame;
  // The enable test captures the frame and dialog pointers directly rather than this.
  CReplaceDlg* dialog = dialog_;
  c.SetHandler(cmd::Find, [this] { ShowDialog(); }, [owner] { return owner->ActiveChild() != nullptr; });
  // Enabled only while there is an active view and the search text is non-empty. The connection to
  // searchTextChanged below re-runs the enable checks as the text is typed.
  c.SetHandler(cmd::EditFind, [this] { Find(); },
               [owner, dialog] { return owner->ActiveView() != nullptr && !dialog->SearchText().isEmpty(); });
  connect(dialog_, &CReplaceDlg::searchTextChanged, &c, &CCommandTable::Update);
  connect(frame, &CMainFrame::activeViewChanged, dialog_, &CReplaceDlg::UpdateButtons);
  connect(&c, &CCommandTable::executed, dialog_, &CReplaceDlg::UpdateButtons);
}

void CFindCommands::ShowDialog() {
  if (CScribewrenView* view = frame_->ActiveView()) {
    // The selected stream in text order, whichever way it was made.
    const std::u16string_view all = view->Text().Text();
    // Both ends are clamped to the text length so a stale selection cannot index past the text.
    // For example, with 10 characters and a selection of 3..7, substr(3, 4) yields the four
    // selected characters.
    const auto from = static_cast<size_t>(std::clamp(view->Selection().From(), 0, view->Text().Length()));
    const auto to = static_cast<size_t>(std::clamp(view->Selection().To(), 0, view->Text().Length()));
    const std::u16string_view selected = all.substr(from, to - from);
    dialog_->SetSearchText(QString::fromUtf16(selected.data(), static_cast<qsizetype>(selected.size())));
  }
  // Runs whether or not a view is active, so the buttons also reflect the no-view state.
  dialog_->UpdateButtons();
  dialog_->show();
  // raise and activateWindow bring an already-open dialog to the front.
  dialog_->raise();
  dialog_->activateWindow();
}

void CFindCommands::Find() {
  const QPointer<CScribewrenView> view = frame_->ActiveView();
  if (!view) return;
  const QString text = dialog_->SearchText();
  // The direction comes from the view's shiftDown flag, so the same command searches backward when
  // Shift is held.
  const bool backward = view->shiftDown;
  // An empty search text is left out of the history, but the view's Find is still called.
  if (!text.isEmpty()) dialog_->RememberSearch(text);
  const CScribewrenView::FindResult result = view->Find(text.toStdU16String(), dialog_->UseRegex(), backward);
  QStatusBar* bar = frame_->statusBar();
  switch (result) {
    case CScribewrenView::FindResult::Wrapped:
      bar->showMessage(backward ? QStringLiteral("Passed the top of the text; searched on from the end")
                                : QStringLiteral("Passed the end of the text; searched on from the top"),
                       kStatusMs);
      break;
    case CScribewrenView::FindResult::NotFound:
      bar->showMessage(QStringLiteral("\"%1\" was not found").arg(text), kStatusMs);
      break;
    // Any other result clears a leftover wrap or not-found message.
    default:
      bar->clearMessage();
      break;
  }
}

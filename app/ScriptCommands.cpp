/*
 * Wires a script host to the main frame. Each frame callback the host calls maps a view back to
 * its child window and hands the work to the frame. Each of thirty script commands gets a handler
 * that runs one settings slot, plus an enabler that reads the settings again on every command
 * update. The host's start and end signals refresh the command states, so the items are disabled
 * for the whole of a run.
 */
#include "app/ScriptCommands.h"

#include <QLabel>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "macro/ScriptHost.h"
#include "view/ScribewrenView.h"

namespace {

// A linear search over the frame's children for the one holding this view. It returns null when
// the view belongs to no child window, and the save, saveAs and reopen callbacks pass that null
// straight to the frame.
CChildFrame* ChildOf(CMainFrame* frame, const CScribewrenView* view) {
  for (CChildFrame* child : frame->Children()) {
    if (child->View() == view) return child;
  }
  return nullptr;
}

}  // namespace

CScriptCommands::CScriptCommands(CMainFrame* frame) : QObject(frame), frame_(frame), host_(new CScriptHost(this)) {
  host_->dialogs = ScriptDialogs::Standard(frame);
  // The script works on the document it was started for (or last opened), whichever window
  // is in front.
  host_->frame.save = [frame](CScribewrenView& view) { return frame->SaveDocument(ChildOf(frame, &view)); };
  host_->frame.saveAs = [frame](CScribewrenView& view, const QString& path) {
    return frame->SaveDocumentAs(ChildOf(frame, &view), path);
  };
  host_->frame.newDocument = [frame]() -> CScribewrenView* {
    CChildFrame* child = frame->NewDocument();
    return child ? child->View() : nullptr;
  };
  host_->frame.open = [frame](const QString& path) -> CScribewrenView* {
    CChildFrame* child = frame->OpenDocument(path);
    return child ? child->View() : nullptr;
  };
  // False when the view has no window; otherwise the result of the window's close, which is false
  // when the close is refused.
  host_->frame.close = [frame](CScribewrenView& view) {
    CChildFrame* child = ChildOf(frame, &view);
    return child && child->close();
  };
  host_->frame.reopen = [frame](CScribewrenView& view, TextEncoding encoding) {
    return frame->ReopenDocument(ChildOf(frame, &view), encoding);
  };
  host_->frame.current = [frame] { return frame->ActiveView(); };
  host_->frame.status = [frame](const QString& text) { frame->StatusPane(0)->setText(text); };
  for (int i = 0; i < 30; ++i) {
    const auto index = static_cast<size_t>(i);
    // The index is captured a second time as size_t so the enabler's bounds check compares
    // unsigned with the vector size; the int copy goes to RunScriptSlot.
    frame->Commands().SetHandler(cmd::ScriptFirst + i, [this, i] { RunScriptSlot(i); }, [this, index] {
      const std::vector<ListDescriptor>& scriptSlots = frame_->Settings().scripts;
      return !host_->Running() && frame_->ActiveView() != nullptr && index < scriptSlots.size() && scriptSlots[index].defined;
    });
  }
  // The menu items wait while a script runs.
  connect(host_, &CScriptHost::runStarted, frame, [frame] { frame->Commands().Update(); });
  // When a run ends, the frame refreshes its whole command UI, which enables the script items
  // again.
  connect(host_, &CScriptHost::runEnded, frame, [frame] { frame->UpdateCommandUi(); });
}

bool CScriptCommands::RunScriptSlot(int index) {
  const std::vector<ListDescriptor>& scriptSlots = frame_->Settings().scripts;
  CScribewrenView* view = frame_->ActiveView();
  // The enabler's conditions are checked again here because RunScriptSlot is public and can be
  // called without them; an index of -1 or 30 returns false before any slot is read.
  if (host_->Running() || !view || index < 0 || static_cast<size_t>(index) >= scriptSlots.size()) return false;
  const ListDescriptor& slot = scriptSlots[static_cast<size_t>(index)];
  if (!slot.defined) return false;
  const CScriptHost::Result result = host_->RunFile(QString::fromStdU16String(slot.path), *view);
  // Only a missing engine or an unreadable file count as nothing ran; any other result, including
  // a script that ran and failed, returns true.
  return result != CScriptHost::Result::NoEngine && result != CScriptHost::Result::Unreadable;
}

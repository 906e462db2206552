/*
 * Carries out each script call on one view's document while holding back that document's own undo
 * steps. Begin raises the document's checkpointHold and records the text. FlushUndo turns any
 * difference from that record into one whole-text step, lifting the hold only for the push. EndRun
 * flushes, drops the hold, and lays out and repaints once. Call sends functions by id and commands
 * by name to their handlers.
 */
#include "macro/EditorObject.h"

#include "core/ScribewrenDoc.h"
#include "macro/EditorMethods.h"
#include "view/ScribewrenView.h"

CEditorObject::CEditorObject(CScribewrenView& view, ScriptDialogs dialogs, FrameHooks frame)
    : dialogs_(std::move(dialogs)), frame_(std::move(frame)) {
  Begin(view);
}

void CEditorObject::Begin(CScribewrenView& view) {
  view_ = &view;
  doc_ = view.GetDocument();
  ended_ = false;
  // Typing in progress is a step of its own, before the script's.
  view.CommitTypingGroup();
  // The record is taken after the typing group is committed, so typing done before the run never
  // counts as the script's change.
  if (doc_) recorded_ = doc_->text.Text();
  Hold(true);
}

void CEditorObject::Retarget(CScribewrenView& view) {
  // When it is the same view, the run goes on untouched instead of being ended and begun again.
  if (view_ == &view) return;
  EndRun();
  holding_ = false;
  Begin(view);
}

CEditorObject::~CEditorObject() { EndRun(); }

void CEditorObject::Hold(bool on) {
  // holding_ keeps the counter change to one per object: a second Hold(true) leaves checkpointHold
  // as it is, and Hold(false) takes back exactly the one it added.
  if (!doc_ || holding_ == on) return;
  holding_ = on;
  doc_->checkpointHold += on ? 1 : -1;
}

bool CEditorObject::ChangedSinceFlush() const { return doc_ && doc_->text.Text() != recorded_; }

void CEditorObject::FlushUndo() {
  if (!view_ || !doc_) return;
  // A typing group the script's Delete or Backspace left open belongs to the held steps.
  view_->CommitTypingGroup();
  if (!ChangedSinceFlush()) return;
  // The hold is lifted just for the push, because the document records no steps while it is held.
  Hold(false);
  view_->PushUndoStep(3, 0, 0, recorded_);
  recorded_ = doc_->text.Text();
  Hold(true);
}

void CEditorObject::TakeRecordedText() {
  if (doc_) recorded_ = doc_->text.Text();
}

void CEditorObject::EndRun() {
  // ended_ makes the destructor's call do nothing after an explicit EndRun.
  if (ended_) return;
  ended_ = true;
  if (!view_) return;
  FlushUndo();
  Hold(false);
  view_->Layout().layoutChanged = true;
  view_->EnsureCaretVisible();
  view_->viewport()->update();
}

void CEditorObject::Touched() {
  if (view_) view_->EnsureCaretVisible();
}

ScriptCallResult CEditorObject::Call(const EditorMethod& method, const std::vector<ScriptValue>& args) {
  const QString name = QString::fromUtf16(method.name.data(), static_cast<qsizetype>(method.name.size()));
  // If the view is gone (the QPointer is null), there is no document, or the run has ended,
  // functions fail but commands return an empty value so the script goes on.
  if (!view_ || !doc_ || ended_)
    return method.kind == EditorMethod::Kind::Function
               ? ScriptCallResult::Fail(name + QStringLiteral(": the document window is gone"))
               : ScriptCallResult::Value({});
  if (method.kind == EditorMethod::Kind::Function) {
    const EditorFunction fn = FindEditorFunction(method.id);
    if (!fn) return ScriptCallResult::Fail(name + QStringLiteral(" is not available in this editor"));
    return fn(*this, args, name);
  }
  const EditorCommand command = FindEditorCommand(method.name);
  if (!command) {
    auto it = std::find_if(skipped_.begin(), skipped_.end(), [&](const Skipped& s) { return s.name == name; });
    if (it == skipped_.end()) it = skipped_.insert(skipped_.end(), Skipped{name, 0});
    // There is one entry per name, kept in first-call order: three calls of the same missing
    // command give one entry with count 3.
    ++it->count;
    return ScriptCallResult::Value({});
  }
  return command(*this, args, name);
}

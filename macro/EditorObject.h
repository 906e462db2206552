#pragma once
// The Editor object's GUI side: carries out each call of a script on the document view the run
// was started for, on the GUI thread.
//
// Undo: for the length of the run the document records no steps of its own; whatever the
// script changed becomes one whole-text step when the run ends (and before the script itself
// undoes or redoes), so one Undo takes the document back to where it was, and the history
// always describes the text as it is, however the run ended.
//
// Commands this editor has no counterpart for do nothing and the script goes on; the run
// collects their names so the user can be told. Functions without a counterpart, and calls
// with arguments a method cannot take, fail: the script stops with a runtime error.

#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/TextEncoding.h"
#include "macro/EditorCalls.h"
#include "macro/ScriptDialogs.h"
#include "view/ScribewrenView.h"

class CScribewrenDoc;

class CEditorObject : public IEditorCalls {
public:
  // What the frame does for the script: save a view's document (under its name, or under
  // `path`; true when the file was written), open a new or an existing document in a window
  // of its own (its view, or null when it could not be opened), show a text in the status
  // bar, close a view's window as the File menu does (false when the user kept it open at the
  // save prompt), name the frame's current view (null when no document is open), and read a
  // view's document again from its file in an encoding (Auto: detected; false when it was not).
  struct FrameHooks {
    std::function<bool(CScribewrenView& view)> save;
    std::function<bool(CScribewrenView& view, const QString& path)> saveAs;
    std::function<CScribewrenView*()> newDocument;
    std::function<CScribewrenView*(const QString& path)> open;
    std::function<void(const QString& text)> status;
    std::function<bool(CScribewrenView& view)> close;
    std::function<CScribewrenView*()> current;
    std::function<bool(CScribewrenView& view, TextEncoding encoding)> reopen;
  };

  CEditorObject(CScribewrenView& view, ScriptDialogs dialogs, FrameHooks frame = {});
  ~CEditorObject() override;
  CEditorObject(const CEditorObject&) = delete;
  CEditorObject& operator=(const CEditorObject&) = delete;

  ScriptCallResult Call(const EditorMethod& method, const std::vector<ScriptValue>& args) override;

  // Ends the run: the script's changes become one undo step and the view shows the caret.
  // Called by the destructor when not before.
  void EndRun();
  // The script goes on in another window (one it opened): the changes so far are one undo step
  // of their document, and the new document's run begins.
  void Retarget(CScribewrenView& view);
  // The script lets go of its document (before closing it): the changes so far are one undo
  // step, and until Retarget every call that needs a document stops the script.
  void Detach();

  struct Skipped {
    QString name;
    int count = 0;
  };
  // The commands the script called that were not carried out, in the order first called.
  const std::vector<Skipped>& NotCarriedOut() const { return skipped_; }

  // Used by the method handlers.
  CScribewrenView& View() { return *view_; }
  CScribewrenDoc& Document() { return *doc_; }
  ScriptDialogs& Dialogs() { return dialogs_; }
  FrameHooks& Frame() { return frame_; }
  // Records the script's changes so far as one whole-text step (before Undo, Redo, a save).
  void FlushUndo();
  // After the history itself changed the text (undo, redo): the text is as it describes it.
  void TakeRecordedText();
  // Whether the text differs from what the undo history last recorded.
  bool ChangedSinceFlush() const;
  // After an edit: caret in view, repaint.
  void Touched();

private:
  void Begin(CScribewrenView& view);
  void Hold(bool on);

  QPointer<CScribewrenView> view_;
  CScribewrenDoc* doc_ = nullptr;
  ScriptDialogs dialogs_;
  FrameHooks frame_;
  std::u16string recorded_;  // the text as the undo history last described it
  bool holding_ = false;
  bool ended_ = false;
  std::vector<Skipped> skipped_;
};

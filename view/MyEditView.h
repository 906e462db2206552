#pragma once
// The editing view: draws a document's text on its own cell grid (line numbers, ruler,
// wrapping, whitespace and line-end marks, selection, bracket pair, bookmarks) from a text
// source, scrolls it, and edits it. The arithmetic lives in CLayoutModel and the editing in
// CEditModel, both free of Qt; this class measures the font, owns the scroll bars, paints
// (MyEditViewPaint.cpp) and turns keys (MyEditViewKeys.cpp), the mouse (MyEditViewMouse.cpp),
// input methods (MyEditViewInput.cpp) and the clipboard (MyEditViewClipboard.cpp) into calls
// of the models. A view without a document is read-only.

#include <QAbstractScrollArea>
#include <QFont>
#include <QInputMethodEvent>
#include <QTimer>
#include <functional>
#include <string_view>

#include "view/BracketMatch.h"
#include "view/EditModel.h"
#include "view/LayoutModel.h"

class ITextSource;
class StringTextSource;

// The display settings a view copies from the frame when it is made.
struct ViewSettings {
  bool showSpace = false;
  bool showFullSpace = false;
  bool showTab = false;
  int tabSize = 1;
  bool crlfMode = true;
  QFont font;
};

class CMyEditView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit CMyEditView(const ViewSettings& settings, QWidget* parent = nullptr);
  ~CMyEditView() override;

  // The text the view shows; null shows an empty text. Not owned.
  void SetTextSource(ITextSource* source);
  ITextSource& Text() const;

  CLayoutModel& Layout() { return layout_; }
  const CLayoutModel& Layout() const { return layout_; }

  // --- operations other parts call ---
  void MeasureFont();
  void UpdateVScroll();
  void UpdateHScroll();
  // After a wholesale text change.
  void OnTextReplaced();
  // The first update, once the text is in place.
  void OnInitialUpdate();
  void SetActive(bool active);
  bool IsActive() const { return isActive_; }
  // Takes changed display settings (marks, tab size, font) while open; the view keeps its own
  // line-end mode, which commands 104 and 105 switch per view.
  void ApplySettings(const ViewSettings& settings);

  // The font of this view alone (the font command of its context menu); the text is laid out
  // again and the caret made anew at the new line height.
  void SetViewFont(const QFont& font);
  const QFont& ViewFont() const { return font_; }

  // Commands 106 and 103.
  void ToggleLineNumbers();
  void ToggleWrap();

  // --- caret and selection ---
  // The selection's anchor and moving end (offsets) and the box; see Selection.h.
  CSelection& Selection() { return edit_.sel; }
  const CSelection& Selection() const { return edit_.sel; }
  int32_t Caret() const { return layout_.caret; }
  void SetCaret(int32_t pos) { edit_.SetCaret(pos); }
  // Selection from `anchor` to `selEnd` with the caret at `caret` (all clamped to the text),
  // scrolled into view and repainted.
  void SetSelection(int32_t anchor, int32_t selEnd, int32_t caret);
  // Scrolls so that the caret is in view and repaints.
  void EnsureCaretVisible();
  CEditModel& Edit() { return edit_; }
  // Shift and Ctrl as the view saw them in its own key events; cleared when it loses the focus.
  bool shiftDown = false;
  bool ctrlDown = false;

  // --- editing (no effect without a document) ---
  bool CanEdit() const { return edit_.CanEdit(); }
  // Puts `text` in place of the selection as one undo step, leaving it selected; false when
  // nothing is selected or it already reads `text`.
  bool ReplaceSelection(std::u16string_view text);
  // Replaces the whole text as one whole-text undo step (list runs, replace all, scripts); the
  // selection collapses onto the caret, which stays where it was as far as the text reaches.
  // False when the text is already `text`.
  bool ReplaceWholeText(std::u16string text);
  // Keeps the caches in step with an edit made directly on the text store: call it after an
  // insert (`str` the inserted units) and before an erase (`str` null).
  void OnTextChanged(int32_t pos, const char16_t* str, int32_t count);
  void CommitTypingGroup() { edit_.CommitTypingGroup(); }
  void PushUndoStep(int32_t kind, int32_t pos, int32_t length, std::u16string text);
  int32_t GroupKind() const { return edit_.group.kind; }
  // The edit commands and whether each can act now.
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  void Undo();
  void Redo();
  void Format();
  void SetCrlfMode(bool on);
  bool CanCopy() const { return edit_.HasSelection(); }
  bool CanCut() const { return CanEdit() && edit_.HasSelection(); }
  bool CanPaste() const;
  bool CanUndo() const { return edit_.CanUndo(); }
  bool CanRedo() const { return edit_.CanRedo(); }
  bool CanFormat() const;
  // The selection as copy takes it, for the clipboard and the X primary selection.
  QString SelectedQString() const;
  // The text of an input method's composition, shown at the caret and kept out of the text.
  const QString& Preedit() const { return preedit_; }

  // Paints the whole client area into `painter` (the viewport or an image of its size).
  void Paint(QPainter& painter);
  // The caret as last placed by a paint.
  QPoint CaretPixel() const { return QPoint(caretX_, caretY_); }
  bool CaretShown() const { return caretShowCount_ == 1; }
  const BracketState& Bracket() const { return bracket_; }

  // The document's highlight mode (0 to 7); a bare view has none.
  virtual int32_t HighlightMode() const { return 0; }
  // The colouring pass, run by an active view's paint over the window it chose; set by the
  // highlighting code. Its argument: 0 search hits only, 1 start over, 2 go on.
  std::function<void(int32_t argument)> colorPass;

signals:
  void layoutToggled();
  // Whether something is selected, undoable or redoable may have changed.
  void editStateChanged();
  void caretMoved();

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // After every change of caret, selection or text: metrics, scroll bars, blink, repaint, the
  // input method's caret and the command states.
  void Refresh();
  void RestartBlink();
  bool HandleCaretKey(int key);
  void ClaimPrimarySelection();
  void PastePrimarySelection(const QPoint& at);
  void PaintPreedit(QPainter& p);
  void PaintLine(QPainter& p, int64_t x0, int32_t y, int32_t line);
  void PaintWrappedRows(QPainter& p);
  void PaintMargins(QPainter& p);
  void PlaceCaret();
  void DrawChar(QPainter& p, int64_t x, int32_t y, const QString& glyph, uint32_t fg, uint32_t bg,
                int cells);
  void DrawMark(QPainter& p, char16_t kind, int64_t x, int32_t y);
  bool Selected(int32_t pos) const;

  CLayoutModel layout_;
  ViewSettings settings_;
  StringTextSource* emptyText_;
  ITextSource* source_ = nullptr;
  QFont font_;
  int ascent_ = 0;
  bool isActive_ = false;
  int caretX_ = 0;
  int caretY_ = 0;
  int caretShowCount_ = 0;
  bool caretBlinkOn_ = true;
  QTimer caretTimer_;
  BracketState bracket_;
  bool updatingBars_ = false;
  CEditModel edit_;
  QTimer autoScrollTimer_;  // replays the drag while the button is held past an edge
  QString preedit_;
  int preeditCursor_ = 0;
  bool preeditCursorVisible_ = true;
  // The states editStateChanged and caretMoved last reported.
  bool reportedSelection_ = false;
  bool reportedUndo_ = false;
  bool reportedRedo_ = false;
  int32_t reportedCaret_ = -1;
};

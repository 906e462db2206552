#pragma once
// The editing view: draws a document's text on its own cell grid (line numbers, ruler,
// wrapping, whitespace and line-end marks, selection, bracket pair, bookmarks) from a text
// source, and scrolls it. The arithmetic lives in CLayoutModel; this class measures the font,
// owns the scroll bars and paints.

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>
#include <functional>

#include "view/BracketMatch.h"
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

  // Commands 106 and 103.
  void ToggleLineNumbers();
  void ToggleWrap();

  // --- selection (moved by the caret and mouse code) ---
  int32_t anchor = 0;
  int32_t selEnd = 0;
  bool boxMode = false;
  int32_t boxTop = 0, boxBottom = 0, boxLeft = 0, boxRight = 0;
  void SetCaret(int32_t pos) { layout_.caret = pos; }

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

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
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
};

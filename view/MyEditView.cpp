/*
 * The Qt side of the view: it wires the blink and auto-scroll timers, binds the edit model to a
 * text source, measures the font and maps CLayoutModel's scroll ranges onto the scroll bars. Each
 * handler changes the layout model first, then calls UpdateVScroll/UpdateHScroll and asks the
 * viewport to repaint. updatingBars_ marks the bar updates that the view makes itself, so
 * scrollContentsBy does not feed those values back into topRow and hScroll.
 */
#include "view/MyEditView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "view/StringTextSource.h"

CMyEditView::CMyEditView(const ViewSettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent),
      settings_(settings),
      emptyText_(new StringTextSource),
      edit_(layout_, *emptyText_) {
  font_ = settings.font;
  layout_.crlfMode = settings.crlfMode;
  layout_.SetTabSize(settings.tabSize);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_InputMethodEnabled);
  autoScrollTimer_.setInterval(50);
  connect(&autoScrollTimer_, &QTimer::timeout, this, [this] {
    edit_.AutoScrollTick();
    Refresh();
  });
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers every pixel
  // Each tick flips the caret, so one full on/off cycle lasts the platform's flash time; only the
  // caret's 2-pixel strip is repainted.
  caretTimer_.setInterval(QGuiApplication::styleHints()->cursorFlashTime() / 2);
  connect(&caretTimer_, &QTimer::timeout, this, [this] {
    caretBlinkOn_ = !caretBlinkOn_;
    viewport()->update(caretX_, caretY_, 2, layout_.lineHeight);
  });
  MeasureFont();
}

// The view owns the empty fallback text but not a source passed to SetTextSource.
CMyEditView::~CMyEditView() { delete emptyText_; }

void CMyEditView::SetTextSource(ITextSource* source) {
  source_ = source;
  // A null source rebinds the edit model to the empty fallback text, and the whole layout is
  // rebuilt.
  edit_.SetSource(Text());
  OnInitialUpdate();
}

ITextSource& CMyEditView::Text() const { return source_ ? *source_ : *emptyText_; }

void CMyEditView::MeasureFont() {
  const QFontMetrics metrics(font_);
  ascent_ = metrics.ascent();
  layout_.SetCellSize(metrics.horizontalAdvance(QLatin1Char('A')), metrics.height());
  layout_.MeasureClient(viewport()->width(), viewport()->height());
}

void CMyEditView::UpdateVScroll() {
  const ScrollRange r = layout_.VScroll();
  QScrollBar* bar = verticalScrollBar();
  updatingBars_ = true;
  // The bar's largest position is the last one that still shows a whole page.
  bar->setRange(0, std::max(0, r.max - r.page + 1));
  bar->setPageStep(std::max(1, r.page - 1));  // a page keeps one row (column) of the old one in view
  bar->setSingleStep(1);
  bar->setValue(r.pos);
  bar->setEnabled(r.page < r.max);
  updatingBars_ = false;
}

void CMyEditView::UpdateHScroll() {
  const ScrollRange r = layout_.HScroll();
  QScrollBar* bar = horizontalScrollBar();
  updatingBars_ = true;
  bar->setRange(0, std::max(0, r.max - r.page + 1));
  bar->setPageStep(std::max(1, r.page - 1));  // a page keeps one row (column) of the old one in view
  bar->setSingleStep(1);
  bar->setValue(r.pos);
  bar->setEnabled(r.page < r.max);
  updatingBars_ = false;
}

void CMyEditView::OnInitialUpdate() {
  layout_.UpdateLineCount(Text());
  // Order matters: the page size must be known before the line widths are measured, and both
  // before the wrap rows, which need pageColumns and lineWidths.
  MeasureFont();
  layout_.MeasureAllLines(Text());
  if (layout_.wrapLines) layout_.BuildWrapRows();
  layout_.RefreshRowCount();
  layout_.UpdateHExtent(Text());
  // The margins themselves are recomputed by the paint while this flag is set.
  layout_.layoutChanged = true;
  layout_.needFullColor = true;
  UpdateVScroll();
  UpdateHScroll();
  viewport()->update();
}

void CMyEditView::ApplySettings(const ViewSettings& settings) {
  const bool crlfMode = layout_.crlfMode;
  settings_ = settings;
  // The line-end mode stays per view, so only the incoming fields other than crlfMode are taken.
  settings_.crlfMode = crlfMode;
  font_ = settings.font;
  layout_.SetTabSize(settings.tabSize);
  // Every cached width depends on the font and the tab size: lay the text out again, and keep
  // the caret in sight at its new place.
  OnInitialUpdate();
  EnsureCaretVisible();
}

void CMyEditView::SetViewFont(const QFont& font) {
  font_ = font;
  settings_.font = font;
  OnInitialUpdate();
  EnsureCaretVisible();
}

void CMyEditView::OnTextReplaced() {
  layout_.OnTextReplaced(Text());
  // The model's OnTextReplaced leaves the horizontal extent alone, so it is refreshed here.
  layout_.UpdateHExtent(Text());
  layout_.layoutChanged = true;
  UpdateVScroll();
  UpdateHScroll();
  viewport()->update();
}

void CMyEditView::SetActive(bool active) {
  caretShowCount_ = 0;
  isActive_ = active;
  if (active) {
    caretBlinkOn_ = true;
    caretTimer_.start();
    // The caret counts as shown only if its last painted position lies inside the text area, not
    // in the margins.
    if (caretX_ >= layout_.leftMargin && caretY_ >= layout_.topMargin) caretShowCount_ = 1;
  } else {
    caretTimer_.stop();
  }
  viewport()->update();
}

void CMyEditView::ToggleLineNumbers() {
  layout_.ToggleLineNumbers();
  viewport()->update();
  emit layoutToggled();
}

void CMyEditView::ToggleWrap() {
  layout_.ToggleWrap(Text());
  layout_.layoutChanged = true;
  UpdateVScroll();
  UpdateHScroll();
  viewport()->update();
  emit layoutToggled();
}

void CMyEditView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layout_.UpdateLineCount(Text());
  layout_.RefreshRowCount();
  layout_.resized = true;
  // With no rows, the view only notes the resize and skips re-measuring and updating the bars.
  if (layout_.rowCount == 0) return;
  MeasureFont();
  // Wrap rows depend on pageColumns, so they are rebuilt for the new width, but only while the
  // width cache matches the line count.
  if (layout_.wrapLines && layout_.lineWidths.size() == static_cast<size_t>(layout_.lineCount)) {
    layout_.BuildWrapRows();
    layout_.RefreshRowCount();
  }
  layout_.UpdateHExtent(Text());
  UpdateVScroll();
  UpdateHScroll();
  viewport()->update();
}

void CMyEditView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal wheel turn is left to the base class.
  if (delta == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  layout_.Wheel(delta);
  UpdateVScroll();
  UpdateHScroll();
  viewport()->update();
  event->accept();
}

void CMyEditView::scrollContentsBy(int, int) {
  if (updatingBars_) return;
  layout_.topRow = verticalScrollBar()->value();
  // The bars are the source of truth here, except that hScroll stays 0 while wrapping.
  layout_.hScroll = layout_.wrapLines ? 0 : horizontalScrollBar()->value();
  viewport()->update();
}

void CMyEditView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  SetActive(true);
}

void CMyEditView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // A modifier released in another window is not remembered, nor a drag that lost its window.
  shiftDown = ctrlDown = false;
  edit_.buttonDown = false;
  autoScrollTimer_.stop();
  caretTimer_.stop();
  // The blink timer is stopped, so the caret is left in its shown state.
  caretBlinkOn_ = true;
  viewport()->update();
}

void CMyEditView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  Paint(painter);
}

// The mouse in the editing view: the left button places the caret, Shift extends, Ctrl makes
// a box, a drag selects (scrolling while the mouse is held past an edge), a double-click
// selects a word; the middle button pastes the primary selection. Positions are viewport
// pixels; CEditModel does the rest.

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>

#include "view/MyEditView.h"

void CMyEditView::mousePressEvent(QMouseEvent* event) {
  // A click ends a composition: what was being composed is entered first.
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    PastePrimarySelection(at);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  shiftDown = (event->modifiers() & Qt::ShiftModifier) != 0;
  ctrlDown = (event->modifiers() & Qt::ControlModifier) != 0;
  edit_.MouseDown(at.x(), at.y(), shiftDown, ctrlDown);
  autoScrollTimer_.start();
  Refresh();
}

void CMyEditView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  edit_.MouseMove(at.x(), at.y());
  if (edit_.buttonDown) Refresh();
}

void CMyEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  const bool dragging = edit_.buttonDown;
  edit_.MouseUp();
  autoScrollTimer_.stop();
  Refresh();
  if (dragging) ClaimPrimarySelection();
}

void CMyEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  if (edit_.DoubleClick(at.x(), at.y())) ClaimPrimarySelection();
  Refresh();
}

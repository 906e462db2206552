#include "app/ChildFrame.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  bool allow = true;
  emit closeRequested(&allow);
  if (!allow) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

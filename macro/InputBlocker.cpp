#include "macro/InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

CInputBlocker::CInputBlocker(std::function<bool(QWidget*)> allowed) : allowed_(std::move(allowed)) {
  qApp->installEventFilter(this);
}

CInputBlocker::~CInputBlocker() { qApp->removeEventFilter(this); }

bool CInputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  // A window closed by the program itself (the script's FileClose) is not the user's doing.
  if (event->type() == QEvent::Close && !event->spontaneous()) return false;
  QWidget* window = static_cast<QWidget*>(watched)->window();
  if (allowed_ && allowed_(window)) return false;
  // A dialog the script opened (a message box, an input box, a file dialog) is modal and runs
  // its own loop inside an Editor call; it answers the user as usual.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && (window == modal || modal->isAncestorOf(window))) return false;
  // Closing a popup menu that was open when the script started is harmless; everything else
  // waits until the script has ended.
  if (event->type() == QEvent::Close && (window->windowFlags() & Qt::Popup) == Qt::Popup) return false;
  event->ignore();
  return true;
}

// Keys of the editing view. The caret and editing keys come from the table below; window
// accelerators (QAction shortcuts) are for menu commands. Tab stays in the view instead of
// moving the focus, and while an input method composes, the keys it needs (Esc, Enter,
// Backspace, ...) go to it rather than to an accelerator.

#include <QKeyEvent>

#include "view/MyEditView.h"
#include "view/TextSource.h"

namespace {

bool IsCaretKey(int key) {
  switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

CaretKey ToCaretKey(int key) {
  switch (key) {
    case Qt::Key_Home:
      return CaretKey::Home;
    case Qt::Key_End:
      return CaretKey::End;
    case Qt::Key_Left:
      return CaretKey::Left;
    case Qt::Key_Right:
      return CaretKey::Right;
    case Qt::Key_Up:
      return CaretKey::Up;
    default:
      return CaretKey::Down;
  }
}

// Ctrl or Alt alone never types (those keys belong to commands); AltGr, which some systems
// report as Ctrl+Alt, does.
bool Types(const QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  const bool ctrl = (m & Qt::ControlModifier) != 0;
  const bool alt = (m & Qt::AltModifier) != 0;
  if (ctrl != alt) return false;
  if (m & Qt::MetaModifier) return false;
  return !event->text().isEmpty();
}

}  // namespace

bool CMyEditView::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      keyPressEvent(key);
      return true;
    }
  } else if (event->type() == QEvent::ShortcutOverride && !preedit_.isEmpty()) {
    event->accept();  // the composition takes every key
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void CMyEditView::keyPressEvent(QKeyEvent* event) {
  layout_.layoutChanged = true;
  shiftDown = (event->modifiers() & Qt::ShiftModifier) != 0;
  ctrlDown = (event->modifiers() & Qt::ControlModifier) != 0;
  const int key = event->key();
  bool handled = true;
  if (key == Qt::Key_Shift) {
    shiftDown = true;
  } else if (key == Qt::Key_Control) {
    ctrlDown = true;
  } else if (key == Qt::Key_PageUp) {
    layout_.PageUp();
  } else if (key == Qt::Key_PageDown) {
    layout_.PageDown();
  } else if (IsCaretKey(key)) {
    edit_.KeyMove(ToCaretKey(key), shiftDown);
  } else if (key == Qt::Key_Backspace) {
    edit_.Backspace();
  } else if (key == Qt::Key_Delete) {
    edit_.Delete();
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    edit_.Enter();
  } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    edit_.TypeChar(u'\t', key == Qt::Key_Backtab || shiftDown);
  } else if (Types(event)) {
    // Characters go in one UTF-16 unit at a time, as a character message brings them.
    const QString text = event->text();
    for (QChar unit : text) edit_.TypeChar(unit.unicode(), shiftDown);
  } else {
    handled = false;
  }
  layout_.UpdateLineCount(Text());
  Refresh();
  if (!handled) event->ignore();
}

void CMyEditView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    shiftDown = false;
    // A selection made with Shift and the keys becomes the primary selection.
    ClaimPrimarySelection();
  } else if (event->key() == Qt::Key_Control) {
    ctrlDown = false;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

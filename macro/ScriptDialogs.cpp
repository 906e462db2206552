/*
 * Builds the Qt-backed ScriptDialogs. Each function is a lambda that holds a QPointer to the
 * parent, so a parent destroyed before a dialog opens gives a null owner. A message box style is
 * split into a button set and an icon, and the button Qt reports is mapped back to the answer
 * numbers scripts expect.
 */
#include "macro/ScriptDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace {

// Pairs each Qt button with its script answer; onClose is the answer when the box returns none of
// them.
struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  int onClose;
};

ButtonSet ButtonsOf(int style) {
  using B = QMessageBox;
  // The low four bits choose the buttons: style 0x24 gives 4, so Yes and No are shown, and closing
  // the box answers IdNo.
  switch (style & 0x0F) {
    case ScriptDialogs::OkCancel: return {{{B::Ok, ScriptDialogs::IdOk}, {B::Cancel, ScriptDialogs::IdCancel}}, ScriptDialogs::IdCancel};
    case ScriptDialogs::AbortRetryIgnore:
      return {{{B::Abort, ScriptDialogs::IdAbort}, {B::Retry, ScriptDialogs::IdRetry}, {B::Ignore, ScriptDialogs::IdIgnore}}, ScriptDialogs::IdAbort};
    case ScriptDialogs::YesNoCancel:
      return {{{B::Yes, ScriptDialogs::IdYes}, {B::No, ScriptDialogs::IdNo}, {B::Cancel, ScriptDialogs::IdCancel}}, ScriptDialogs::IdCancel};
    case ScriptDialogs::YesNo: return {{{B::Yes, ScriptDialogs::IdYes}, {B::No, ScriptDialogs::IdNo}}, ScriptDialogs::IdNo};
    case ScriptDialogs::RetryCancel: return {{{B::Retry, ScriptDialogs::IdRetry}, {B::Cancel, ScriptDialogs::IdCancel}}, ScriptDialogs::IdCancel};
    // Any other value, Ok (0) and 6 to 15 included, shows a single OK.
    default: return {{{B::Ok, ScriptDialogs::IdOk}}, ScriptDialogs::IdOk};
  }
}

QMessageBox::Icon IconOf(int style) {
  // The next four bits choose the icon: 0x24 gives 0x20, a question icon; 0x50 to 0xF0 show none.
  switch (style & 0xF0) {
    case ScriptDialogs::Error: return QMessageBox::Critical;
    case ScriptDialogs::Question: return QMessageBox::Question;
    case ScriptDialogs::Warning: return QMessageBox::Warning;
    case ScriptDialogs::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

ScriptDialogs ScriptDialogs::Standard(QWidget* parent) {
  const QPointer<QWidget> owner(parent);
  ScriptDialogs d;
  d.messageBox = [owner](const QString& text, const QString& caption, int style) {
    QMessageBox box(IconOf(style), caption, text, QMessageBox::NoButton, owner);
    const ButtonSet set = ButtonsOf(style);
    for (const auto& [button, answer] : set.buttons) box.addButton(button);
    // exec reports the standard button that was clicked; a result that matches none in the set
    // falls through to onClose.
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [button, answer] : set.buttons) {
      if (button == chosen) return answer;
    }
    return set.onClose;
  };
  d.inputBox = [owner](const QString& prompt, const QString& initial, int maxLength) -> std::optional<QString> {
    QInputDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Scribewren"));
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // The limit is set on the input dialog's QLineEdit child when one is found; a maxLength of
    // zero or less leaves it unlimited.
    if (maxLength > 0) {
      if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
    }
    // Cancelling gives nullopt, which is distinct from accepting an empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  };
  d.openFile = [owner](const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, QString(), start, filter);
  };
  d.saveFile = [owner](const QString& start, const QString& filter) {
    return QFileDialog::getSaveFileName(owner, QString(), start, filter);
  };
  d.folder = [owner](const QString& start, const QString& caption) {
    return QFileDialog::getExistingDirectory(owner, caption, start);
  };
  return d;
}

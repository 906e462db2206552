/*
 * Shows each core message in a modal box with only an OK button, titled with the program name,
 * with its icon mapped from the core's four kinds.
 */
#include "app/MessageBoxSink.h"

#include <QMessageBox>

void CMessageBoxSink::Message(std::u16string_view text, MessageIcon icon) {
  // Information also covers any value outside the four cases.
  QMessageBox::Icon boxIcon = QMessageBox::Information;
  switch (icon) {
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Question: boxIcon = QMessageBox::Question; break;
  }
  QMessageBox box(boxIcon, QStringLiteral("Quillmorph"),
                  QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                  parent_);
  box.exec();
}

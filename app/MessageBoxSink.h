#pragma once
// Shows the core's user-facing messages in message boxes over the main window.

#include <QPointer>
#include <QWidget>

#include "core/MessageSink.h"

class CMessageBoxSink : public IMessageSink {
public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Message(std::u16string_view text, MessageIcon icon) override;

private:
  QPointer<QWidget> parent_;
};

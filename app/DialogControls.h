#pragma once
// What every dialog of the program makes the same way. Controls carry their numeric id as the
// object name "id<N>", so tests and scripts find them the way the dialog templates name them.

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

inline void SetControlId(QObject* control, int id) {
  control->setObjectName(QStringLiteral("id%1").arg(id));
}

// A push button with its id that Enter does not press (only the dialog's default button is
// pressed by Enter).
QPushButton* MakeButton(const QString& text, int id, QWidget* parent);
// "OK" (id 1, the default button) and "Cancel" (id 2), connected to accept and reject.
QPushButton* MakeOkButton(QWidget* dialog);
QPushButton* MakeCancelButton(QWidget* dialog);

#pragma once
// One document window inside the frame's tabbed MDI area. It always shows maximised.

#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
public:
  explicit CChildFrame(QWidget* parent = nullptr);

signals:
  // Asked before the window closes; a handler that clears `*allow` keeps it open.
  void closeRequested(bool* allow);

protected:
  void closeEvent(QCloseEvent* event) override;
};

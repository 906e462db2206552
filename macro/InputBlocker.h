#pragma once
// Keeps the user's keys, clicks and window closing away from the program while a script runs,
// so nothing but the script changes a document meanwhile. Painting, timers and the script's
// own dialogs go on: a window `allowed` names (the abort dialog) and any modal dialog the
// script opens still take input.

#include <QObject>
#include <functional>

class QWidget;

class CInputBlocker : public QObject {
public:
  explicit CInputBlocker(std::function<bool(QWidget* window)> allowed);
  ~CInputBlocker() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<bool(QWidget*)> allowed_;
};

#pragma once
// Holds back a widget's repaints while it lives, letting one through every `intervalMs`; the
// widget is repainted once more when it ends. A widget that goes away meanwhile is left alone.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CPaintThrottle : public QObject {
public:
  explicit CPaintThrottle(QWidget& widget, int intervalMs = 100);
  ~CPaintThrottle() override;

private:
  QPointer<QWidget> widget_;
  bool wasEnabled_;
  QTimer timer_;
};

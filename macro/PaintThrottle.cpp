/*
 * Turns off the widget's updates; each timer tick turns them on for one forced repaint. The
 * destructor restores the earlier setting and queues a final update.
 */
#include "macro/PaintThrottle.h"

CPaintThrottle::CPaintThrottle(QWidget& widget, int intervalMs) : widget_(&widget), wasEnabled_(widget.updatesEnabled()) {
  widget.setUpdatesEnabled(false);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!widget_) return;
    widget_->setUpdatesEnabled(true);
    widget_->repaint();
    widget_->setUpdatesEnabled(false);
  });
  timer_.start(intervalMs);
}

CPaintThrottle::~CPaintThrottle() {
  if (!widget_) return;
  widget_->setUpdatesEnabled(wasEnabled_);
  widget_->update();
}

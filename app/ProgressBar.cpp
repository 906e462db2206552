/*
 * Shows the reading caption and a bar in a status-bar pane for as long as the object lives.
 * Construction lays the bar out and paints it at once, SetPos moves and repaints it, and
 * destruction removes the bar and sets the pane to "Ready".
 */
#include "app/ProgressBar.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

CProgressBar::CProgressBar(QLabel* pane) : pane_(pane) {
  if (!pane_) return;
  previousText_ = pane_->text();
  const QString caption = QStringLiteral("Reading:");
  pane_->setText(caption);
  bar_ = new QProgressBar(pane_);
  bar_->setObjectName(QStringLiteral("readingProgress"));
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  const QFontMetrics metrics(pane_->font());
  const int left = metrics.horizontalAdvance(caption) + metrics.horizontalAdvance(QStringLiteral("  "));
  // Example: a pane 20 pixels high gives an inset of 2 and a bar 16 pixels high; the max calls
  // keep the bar at least 1 pixel tall and its width never negative.
  const int inset = pane_->height() / 10;
  bar_->setGeometry(left, inset, std::max(0, (pane_->width() - left) * 40 / 100),
                    std::max(1, pane_->height() - 2 * inset));
  bar_->show();
  // Reading happens on this thread: let the caption and the bar reach the screen first.
  pane_->repaint();
}

CProgressBar::~CProgressBar() {
  if (!pane_) return;
  delete bar_;
  pane_->setText(QStringLiteral("Ready"));
}

void CProgressBar::SetPos(int position) {
  if (!bar_) return;
  bar_->setValue(position);
  // repaint paints at once, because the reading on this thread keeps the event loop from running
  // until it ends.
  bar_->repaint();
}

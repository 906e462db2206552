#pragma once
// "Reading:" and a progress bar in the status bar's message pane while a file is read. The bar
// stands after the caption and two blanks, takes 40 percent of the rest of the pane and is
// inset from the top and bottom by a tenth of the pane's height.

#include <QString>

class QLabel;
class QProgressBar;

class CProgressBar {
public:
  // `pane` is the status bar's message pane; null makes a progress bar that shows nothing.
  explicit CProgressBar(QLabel* pane);
  ~CProgressBar();
  CProgressBar(const CProgressBar&) = delete;
  CProgressBar& operator=(const CProgressBar&) = delete;

  void SetPos(int position);
  QProgressBar* Bar() const { return bar_; }

private:
  QLabel* pane_;
  QProgressBar* bar_ = nullptr;
  QString previousText_;
};

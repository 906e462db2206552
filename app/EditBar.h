#pragma once
// The edit bar: file, clipboard, list and print buttons and the step box. Docked at the top or
// bottom its slot 18 holds the 400-pixel step box; docked at a side the box would not fit, so the
// slot becomes a plain find button (command 57636) instead.

#include <QToolBar>
#include <functional>

class QAction;
class QComboBox;
class QWidgetAction;

class CEditBar : public QToolBar {
  Q_OBJECT
public:
  // `action` maps a command id to its shared action.
  CEditBar(const std::function<QAction*(int)>& action, QWidget* parent);

  QComboBox* StepBox() const { return stepBox_; }
  bool IsVertical() const { return vertical_; }
  void SetVerticalLayout(bool vertical);

  // The step box's entry text "%d::%s" and the step position it stands for (the number before
  // the first "::", 0 when there is none or it is not a number).
  static QString StepEntry(int position, const QString& text);
  static unsigned StepPosition(const QString& entry);

private:
  QComboBox* stepBox_;
  QWidgetAction* stepSlot_;
  QAction* findButton_;
  bool vertical_ = false;
};

#pragma once
// One QAction per command id. Menus, toolbars and the accelerator table share these actions, so
// a command has one enabled state, one check state and one handler wherever it shows.
//
// An action without a handler stays disabled: its menu items show grayed and its keys do nothing.

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QWidget;

class CCommandTable : public QObject {
  Q_OBJECT
public:
  // Creates the actions of both menus and the accelerator table, children of `window`, added to
  // it so their shortcuts work (Qt::WindowShortcut) whatever menu bar is showing.
  explicit CCommandTable(QWidget* window);

  // The action of `id`, made on first use for ids that no table names.
  QAction* Action(int id);
  bool Has(int id) const { return actions_.count(id) != 0; }

  // Connects `handler` to the command; the action becomes enabled when `enabled` says so (checked
  // at every Update) or always when no predicate is given.
  void SetHandler(int id, std::function<void()> handler, std::function<bool()> enabled = {});
  // Gives the action a check mark computed at every Update.
  void SetChecked(int id, std::function<bool()> checked);
  // Re-evaluates enabled and checked states (the framework's update pass).
  void Update();

  const std::map<int, QAction*>& All() const { return actions_; }

signals:
  // After a handler ran, so the window can refresh what depends on it.
  void executed(int id);

private:
  struct State {
    bool handled = false;
    std::function<bool()> enabled;
    std::function<bool()> checked;
  };
  QWidget* window_;
  std::map<int, QAction*> actions_;
  std::map<int, State> states_;
};

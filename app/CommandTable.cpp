/*
 * Keeps one QAction per command id on the given window, made on first use by Action(). The
 * constructor gives actions their texts from both menu tables and their shortcuts from the
 * accelerator table. SetHandler and SetChecked attach behaviour and predicates, and Update
 * re-evaluates enabled and checked for every command that has state. Actions start disabled, and
 * Update enables only commands that have a handler.
 */
#include "app/CommandTable.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include "app/MenuTables.h"

namespace {

// Recursion reaches items inside popups, and other kinds are ignored. emplace keeps the first text
// for an id, so DocumentMenu wins when both menus list the same id.
void CollectTexts(const std::vector<MenuNode>& nodes, std::map<int, QString>& texts) {
  for (const MenuNode& node : nodes) {
    if (node.kind == MenuNode::Kind::Item)
      texts.emplace(node.id, QString::fromUtf8(node.text));
    else if (node.kind == MenuNode::Kind::Popup)
      CollectTexts(node.children, texts);
  }
}

}  // namespace

CCommandTable::CCommandTable(QWidget* window) : QObject(window), window_(window) {
  std::map<int, QString> texts;
  CollectTexts(DocumentMenu(), texts);
  CollectTexts(NoDocumentMenu(), texts);
  for (const auto& [id, text] : texts) Action(id)->setText(text);

  std::map<int, QList<QKeySequence>> keys;
  for (const Accelerator& acc : AcceleratorTable())
    keys[acc.id].append(QKeySequence(QString::fromLatin1(acc.keys), QKeySequence::PortableText));
  for (const auto& [id, list] : keys) {
    QAction* action = Action(id);
    action->setShortcuts(list);
    action->setShortcutContext(Qt::WindowShortcut);
  }
}

QAction* CCommandTable::Action(int id) {
  auto it = actions_.find(id);
  if (it != actions_.end()) return it->second;
  // The window owns the action, and adding it to the window lets its shortcuts work without it
  // being in a menu.
  auto* action = new QAction(window_);
  action->setObjectName(QStringLiteral("id%1").arg(id));
  action->setData(id);
  action->setEnabled(false);
  window_->addAction(action);
  actions_.emplace(id, action);
  return action;
}

void CCommandTable::SetHandler(int id, std::function<void()> handler, std::function<bool()> enabled) {
  QAction* action = Action(id);
  State& state = states_[id];
  state.handled = true;
  state.enabled = std::move(enabled);
  connect(action, &QAction::triggered, this, [this, id, handler = std::move(handler)] {
    // The handler may destroy the table, for example by closing the window. The QPointer catches
    // that, and then no Update or signal follows.
    QPointer<CCommandTable> self(this);
    handler();
    if (!self) return;
    Update();  // the framework refreshes check marks after every command
    emit executed(id);
  });
  // With no enabled predicate, a handled command is always enabled.
  action->setEnabled(!state.enabled || state.enabled());
}

void CCommandTable::SetChecked(int id, std::function<bool()> checked) {
  QAction* action = Action(id);
  action->setCheckable(true);
  // The predicate is called at once, so it must not be empty.
  states_[id].checked = std::move(checked);
  action->setChecked(states_[id].checked());
}

void CCommandTable::Update() {
  for (auto& [id, state] : states_) {
    // at() finds every id, because SetHandler and SetChecked both call Action first. A command
    // with only SetChecked has handled false and stays disabled.
    QAction* action = actions_.at(id);
    action->setEnabled(state.handled && (!state.enabled || state.enabled()));
    if (state.checked) action->setChecked(state.checked());
  }
}

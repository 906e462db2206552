#include "app/EditBar.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QWidgetAction>

#include "app/CommandIds.h"

CEditBar::CEditBar(const std::function<QAction*(int)>& action, QWidget* parent)
    : QToolBar(QStringLiteral("Edit"), parent) {
  setObjectName(QStringLiteral("editBar"));
  setIconSize(QSize(16, 16));
  constexpr int kSeparator = 0;
  // Slots 0..19; slot 18 is replaced by the step box or the find button below.
  const int buttons[] = {cmd::FileNew,     cmd::FileOpen,      cmd::FileSave,     kSeparator,
                         cmd::EditCut,     cmd::EditCopy,      cmd::EditPaste,    kSeparator,
                         cmd::BatchReplace, cmd::EditBar101,   cmd::Find,         kSeparator,
                         cmd::PlainListDlg, cmd::RegexListDlg, cmd::ScriptListDlg, kSeparator,
                         kSeparator,       cmd::FilePrint};
  for (int id : buttons) {
    if (id == kSeparator)
      addSeparator();
    else
      addAction(action(id));
  }

  stepBox_ = new QComboBox(this);
  stepBox_->setObjectName(QStringLiteral("id%1").arg(cmd::StepBox));
  stepBox_->setEditable(true);
  stepBox_->setInsertPolicy(QComboBox::NoInsert);
  stepBox_->setFixedWidth(400);
  stepBox_->setMaxVisibleItems(150 / std::max(1, stepBox_->fontMetrics().height()));
  stepBox_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  stepSlot_ = new QWidgetAction(this);
  stepSlot_->setDefaultWidget(stepBox_);
  addAction(stepSlot_);
  // The find command is shared with F3, which must work whatever the bar's layout, so the bar
  // shows a proxy button that is hidden and shown instead of the command itself.
  QAction* find = action(cmd::EditFind);
  findButton_ = new QAction(find->icon(), QStringLiteral("Find"), this);
  findButton_->setObjectName(QStringLiteral("editBarFind"));
  findButton_->setEnabled(find->isEnabled());
  connect(findButton_, &QAction::triggered, find, &QAction::trigger);
  connect(find, &QAction::changed, findButton_, [this, find] {
    findButton_->setEnabled(find->isEnabled());
    findButton_->setIcon(find->icon());
  });
  addAction(findButton_);
  addSeparator();

  connect(this, &QToolBar::orientationChanged, this,
          [this](Qt::Orientation o) { SetVerticalLayout(o == Qt::Vertical); });
  SetVerticalLayout(false);
}

void CEditBar::SetVerticalLayout(bool vertical) {
  vertical_ = vertical;
  stepSlot_->setVisible(!vertical);
  findButton_->setVisible(vertical);
}

QString CEditBar::StepEntry(int position, const QString& text) {
  return QStringLiteral("%1::%2").arg(position).arg(text);
}

unsigned CEditBar::StepPosition(const QString& entry) {
  const qsizetype cut = entry.indexOf(QStringLiteral("::"));
  if (cut < 0) return 0;
  // Read as an unsigned decimal number: leading digits only, like the C library would.
  unsigned value = 0;
  for (qsizetype i = 0; i < cut && entry[i].isDigit() && entry[i].unicode() < 128; ++i)
    value = value * 10 + static_cast<unsigned>(entry[i].unicode() - u'0');
  return value;
}

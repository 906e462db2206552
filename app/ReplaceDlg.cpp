/*
 * Builds the modeless search-and-replace window and carries out its OK. Each history box is filled
 * from a settings vector held by reference. OK calls the active view's regular-expression or plain
 * replace, marks the hits, and then puts both texts at the top of their histories. The Find button
 * triggers the frame's find action and follows its enabled state. OK is enabled only with search
 * text and an active view, and is checked again on every edit of the search text.
 */
#include "app/ReplaceDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "app/DialogControls.h"
#include "settings/QuillmorphSettings.h"
#include "view/ScribewrenView.h"

namespace {

QComboBox* MakeHistoryBox(int id, const std::vector<std::u16string>& history, QWidget* parent) {
  auto* box = new QComboBox(parent);
  SetControlId(box, id);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(300);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (const std::u16string& entry : history) box->addItem(QString::fromStdU16String(entry));
  // The box starts with no entry selected and an empty edit text, so opening the window never
  // preselects an old search.
  box->setCurrentIndex(-1);
  box->setEditText(QString());
  return box;
}

}  // namespace

CReplaceDlg::CReplaceDlg(std::vector<std::u16string>& searchHistory, std::vector<std::u16string>& replaceHistory,
                         QAction* find, QWidget* parent)
    : QDialog(parent), searchHistory_(searchHistory), replaceHistory_(replaceHistory) {
  SetControlId(this, 7);
  setWindowTitle(QStringLiteral("Search and Replace"));
  setModal(false);
  search_ = MakeHistoryBox(1016, searchHistory_, this);
  replace_ = MakeHistoryBox(1015, replaceHistory_, this);
  regex_ = new QCheckBox(QStringLiteral("regular expression"), this);
  SetControlId(regex_, 4);
  regex_->setChecked(true);
  auto* caseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), this);
  SetControlId(caseSensitive, 1004);
  caseSensitive->setChecked(true);
  caseSensitive->setEnabled(false);

  ok_ = MakeOkButton(this);
  QPushButton* findButton = MakeButton(QStringLiteral("Find"), 57636, this);
  connect(findButton, &QPushButton::clicked, find, &QAction::trigger);
  findButton->setEnabled(find->isEnabled());
  // The button follows the action's enabled state from now on; the line above sets its starting
  // state.
  connect(find, &QAction::changed, findButton, [findButton, find] { findButton->setEnabled(find->isEnabled()); });
  QPushButton* cancel = MakeCancelButton(this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(search_, 0, 0);
  grid->addWidget(ok_, 0, 1);
  grid->addWidget(replace_, 1, 0);
  grid->addWidget(findButton, 1, 1);
  grid->addWidget(regex_, 2, 0);
  grid->addWidget(caseSensitive, 3, 0);
  grid->addWidget(cancel, 3, 1);

  connect(search_, &QComboBox::editTextChanged, this, [this] {
    UpdateButtons();
    emit searchTextChanged();
  });
  UpdateButtons();
}

QString CReplaceDlg::SearchText() const { return search_->currentText(); }

void CReplaceDlg::SetSearchText(const QString& text) { search_->setEditText(text); }

QString CReplaceDlg::ReplaceText() const { return replace_->currentText(); }

bool CReplaceDlg::UseRegex() const { return regex_->isChecked(); }

void CReplaceDlg::UpdateButtons() {
  // activeView is tested before it is called, because calling an empty std::function throws
  // bad_function_call.
  ok_->setEnabled(!search_->currentText().isEmpty() && activeView && activeView() != nullptr);
}

void CReplaceDlg::Remember(QComboBox* box, std::vector<std::u16string>& history, const QString& text) {
  AddToHistory(history, text.toStdU16String());
  // Signals are blocked while the box is rebuilt, so clearing and refilling it emit no
  // editTextChanged, and searchTextChanged fires only for real edits.
  const QSignalBlocker blocker(box);
  box->clear();
  for (const std::u16string& entry : history) box->addItem(QString::fromStdU16String(entry));
  box->setCurrentIndex(-1);
  // The typed text is put back after clear, with no list entry selected.
  box->setEditText(text);
}

void CReplaceDlg::RememberSearch(const QString& text) { Remember(search_, searchHistory_, text); }

void CReplaceDlg::accept() {
  const QString search = SearchText();
  const QString replacement = ReplaceText();
  if (search.isEmpty()) return;
  // The view is checked again after the replace, because the QPointer becomes null if the view was
  // deleted during it.
  const QPointer<CScribewrenView> view = activeView ? activeView() : nullptr;
  if (!view) return;
  const std::u16string s = search.toStdU16String();
  const std::u16string r = replacement.toStdU16String();
  if (UseRegex()) {
    view->doQuillmorph(s, r);
    if (view) view->MarkSearchHits(1, std::u16string());
  } else {
    view->doReplace(s, r);
    // The replacements are what the view marks.
    if (view) view->MarkSearchHits(2, r);
  }
  // The histories are updated after the replace, so the texts just used come first next time,
  // while each box keeps showing what was typed.
  Remember(search_, searchHistory_, search);
  Remember(replace_, replaceHistory_, replacement);
}

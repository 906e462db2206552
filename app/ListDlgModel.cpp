/*
 * Holds an editable copy of one family's list descriptors as fixed-size rows, plus the index of
 * the current row. Each edit operation does nothing when there is no current row. Up and Down
 * share Swap, which exchanges the contents of two rows and makes the moved row current.
 * Descriptors turns the rows back into descriptors, numbered by position. Filter texts are written
 * only for plain lists.
 */
#include "app/ListDlgModel.h"

#include <utility>

namespace {

// The return after the switch covers values outside the three enumerators.
ListKind KindOf(ListDlgMode mode) {
  switch (mode) {
    case ListDlgMode::Plain: return ListKind::Plain;
    case ListDlgMode::Regex: return ListKind::Regex;
    case ListDlgMode::Script: return ListKind::Script;
  }
  return ListKind::Plain;
}

// std::to_string gives ASCII digits, so widening each char to char16_t is exact. For example, 12
// becomes u"12".
std::u16string Number(int n) {
  std::u16string out;
  for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
  return out;
}

}  // namespace

CListDlgModel::CListDlgModel(ListDlgMode mode, const std::vector<ListDescriptor>& family)
    : mode_(mode), rows_(kListsPerKind) {
  // A shorter family leaves the remaining rows empty, and descriptors beyond kListsPerKind are
  // ignored.
  for (size_t i = 0; i < rows_.size() && i < family.size(); ++i) {
    const ListDescriptor& d = family[i];
    rows_[i] = {d.name, d.path, d.filterPattern, d.foundTemplate, d.notFoundTemplate};
  }
}

const char16_t* CListDlgModel::Title() const {
  switch (mode_) {
    case ListDlgMode::Plain: return u"Replace";
    case ListDlgMode::Regex: return u"Quillmorph";
    case ListDlgMode::Script: return u"javascript";
  }
  // The empty title is reached only for a mode outside the enumerators.
  return u"";
}

std::vector<std::u16string> CListDlgModel::Columns() const {
  std::vector<std::u16string> columns = {u"Number", u"name", u"Path"};
  // Either three or six columns, in the same order that Cells fills them.
  if (HasFilters()) columns.insert(columns.end(), {u"Filter", u"when finded", u"when not finded"});
  return columns;
}

const char16_t* CListDlgModel::FileFilter() const {
  return mode_ == ListDlgMode::Script ? u"Jscript Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||"
                                      : u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
}

std::vector<std::u16string> CListDlgModel::Cells(int row) const {
  // at() throws for an index outside the rows, so callers pass a valid row.
  const ListDlgRow& r = rows_.at(static_cast<size_t>(row));
  // The number is the position plus one, not a stored value.
  std::vector<std::u16string> cells = {Number(row + 1), r.name, r.path};
  if (HasFilters()) cells.insert(cells.end(), {r.filter, r.found, r.notFound});
  return cells;
}

void CListDlgModel::SetCurrentRow(int row) {
  // Anything out of range becomes -1. For example, 30 with 30 rows becomes -1.
  currentRow_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

CListDlgModel::Move CListDlgModel::Swap(int other, Move atEdge) {
  // The no-row case is checked before the edge. Up on row 0 gives OnFirst and Down on the last row
  // gives OnLast, and neither changes anything.
  if (currentRow_ < 0) return Move::NoRow;
  if (other < 0 || other >= static_cast<int>(rows_.size())) return atEdge;
  std::swap(rows_[static_cast<size_t>(currentRow_)], rows_[static_cast<size_t>(other)]);
  currentRow_ = other;
  return Move::Moved;
}

CListDlgModel::Move CListDlgModel::Up() { return Swap(currentRow_ - 1, Move::OnFirst); }
CListDlgModel::Move CListDlgModel::Down() { return Swap(currentRow_ + 1, Move::OnLast); }

void CListDlgModel::SetPaths(const std::vector<std::u16string>& paths) {
  if (currentRow_ < 0) return;
  // Each path overwrites the previous one, so the last path stays and an empty vector changes
  // nothing.
  for (const std::u16string& path : paths) rows_[static_cast<size_t>(currentRow_)].path = path;
}

void CListDlgModel::SetName(std::u16string name) {
  if (currentRow_ < 0) return;
  rows_[static_cast<size_t>(currentRow_)].name = std::move(name);
}

void CListDlgModel::SetFilters(std::u16string filter, std::u16string found,
                               std::u16string notFound) {
  if (currentRow_ < 0) return;
  ListDlgRow& r = rows_[static_cast<size_t>(currentRow_)];
  r.filter = std::move(filter);
  r.found = std::move(found);
  r.notFound = std::move(notFound);
}

void CListDlgModel::Clear() {
  if (currentRow_ < 0) return;
  ListDlgRow& r = rows_[static_cast<size_t>(currentRow_)];
  r.name.clear();
  // Filter, found and not-found texts are kept.
  r.path.clear();
}

std::vector<ListDescriptor> CListDlgModel::Descriptors() const {
  std::vector<ListDescriptor> family;
  family.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const ListDlgRow& r = rows_[i];
    // Filter texts only mean something for plain lists; the other kinds store none.
    if (HasFilters())
      family.push_back(MakeListDescriptor(static_cast<int32_t>(i + 1), KindOf(mode_), r.path, r.name,
                                          r.filter, r.found, r.notFound));
    else
      family.push_back(MakeListDescriptor(static_cast<int32_t>(i + 1), KindOf(mode_), r.path, r.name));
  }
  return family;
}

/*
 * Holds the batch dialog's two list boxes as plain vectors. The constructor fills the available
 * side from the defined lists. Choose and Unchoose move entries between the sides through one
 * shared routine. Steps turns the chosen side into run steps by list code, in order.
 */
#include "app/BatchChoiceModel.h"

#include <algorithm>

#include "core/Utf.h"

namespace {

// For example, prefix "Replace" and number 3 give "Replace3-" followed by the list's display name.
std::u16string EntryText(const char* prefix, int number, const ListDescriptor& d) {
  return Utf8ToUtf16(prefix + std::to_string(number) + "-") + ListDisplayName(d);
}

}  // namespace

CBatchChoiceModel::CBatchChoiceModel(const std::vector<ListDescriptor>& plainLists,
                                     const std::vector<ListDescriptor>& regexLists) {
  // Only the first kAppliedLists descriptors are read, whatever the vector's length. Index i gives
  // code i for a plain list and code 10 + i for a regular-expression list.
  for (int i = 0; i < kAppliedLists && i < static_cast<int>(plainLists.size()); ++i)
    if (plainLists[static_cast<size_t>(i)].defined)
      available_.push_back({i, EntryText("Replace", i + 1, plainLists[static_cast<size_t>(i)])});
  for (int i = 0; i < kAppliedLists && i < static_cast<int>(regexLists.size()); ++i)
    if (regexLists[static_cast<size_t>(i)].defined)
      available_.push_back({10 + i, EntryText("Regular", i + 1, regexLists[static_cast<size_t>(i)])});
  available_.push_back({kRuleSetCode, u"Search/Replace"});
}

void CBatchChoiceModel::MoveRows(std::vector<BatchChoiceEntry>& from, std::vector<BatchChoiceEntry>& to,
                                 std::vector<int> rows) {
  // Sorting and dropping duplicates keeps the moved entries in their `from` order, whatever order
  // the selection came in, and moves a row given twice only once. For example, rows {2, 0, 2}
  // append entry 0 and then entry 2.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<char> moved(from.size(), 0);
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(from.size())) continue;
    to.push_back(from[static_cast<size_t>(row)]);
    moved[static_cast<size_t>(row)] = 1;
  }
  std::vector<BatchChoiceEntry> kept;
  for (size_t i = 0; i < from.size(); ++i)
    if (!moved[i]) kept.push_back(std::move(from[i]));
  from = std::move(kept);
}

void CBatchChoiceModel::Choose(const std::vector<int>& rows) { MoveRows(available_, chosen_, rows); }
void CBatchChoiceModel::Unchoose(const std::vector<int>& rows) { MoveRows(chosen_, available_, rows); }

std::vector<BatchStep> CBatchChoiceModel::Steps() const {
  std::vector<BatchStep> steps;
  for (const BatchChoiceEntry& entry : chosen_) steps.push_back(BatchStep::Code(entry.code));
  return steps;
}

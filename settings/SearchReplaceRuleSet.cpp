/*
 * Computes the rows a rule set applies from its advanced flag and the first empty search text.
 */
#include "settings/SearchReplaceRuleSet.h"

std::vector<int> SearchReplaceRuleSet::RowsInUse() const {
  std::vector<int> rows;
  const int first = advanced ? 1 : 0;
  const int last = advanced ? kRuleSetRows - 1 : 0;
  for (int row = first; row <= last && !search[static_cast<size_t>(row)].empty(); ++row) {
    rows.push_back(row);
  }
  return rows;
}

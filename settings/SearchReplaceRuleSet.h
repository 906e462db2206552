#pragma once
// The search/replace rule set: one pair shown in the search/replace dialog's two boxes (row 0)
// and a grid of 29 more pairs (rows 1 to 29) for advanced mode. Owned by the main frame, stored
// in the settings file, applied by the rule-set command and by the batch run.

#include <array>
#include <string>
#include <vector>

inline constexpr int kRuleSetRows = 30;

struct SearchReplaceRuleSet {
  bool isRegex = false;   // rows are pattern/template rules, else plain search/replacement pairs
  bool advanced = false;  // rows 1..29 are in use instead of row 0
  std::array<std::u16string, kRuleSetRows> search;
  std::array<std::u16string, kRuleSetRows> replace;

  // The rows applied, in order: row 0 alone, or rows 1..29 in advanced mode; in both cases
  // only up to the first row whose search text is empty.
  std::vector<int> RowsInUse() const;

  bool operator==(const SearchReplaceRuleSet&) const = default;
};

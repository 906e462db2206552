#pragma once
// The two list boxes of the batch dialog without a window: the lists available and the lists
// chosen, in the order they will be applied. Every entry carries its list code (0-9 plain list
// 1-10, 10-19 regular-expression list 1-10, 21 the search/replace rule set).

#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "settings/ListDescriptor.h"

struct BatchChoiceEntry {
  int code = 0;
  std::u16string text;  // "Replace%d-" or "Regular%d-" and the display name; "Search/Replace"

  bool operator==(const BatchChoiceEntry&) const = default;
};

class CBatchChoiceModel {
public:
  // Available: every defined plain list 1-10, every defined regular-expression list 1-10, then
  // the rule set. Chosen: empty.
  CBatchChoiceModel(const std::vector<ListDescriptor>& plainLists, const std::vector<ListDescriptor>& regexLists);

  const std::vector<BatchChoiceEntry>& Available() const { return available_; }
  const std::vector<BatchChoiceEntry>& Chosen() const { return chosen_; }

  // ">>": the entries at `rows` of the available list go to the end of the chosen list, in
  // their order there; "<<" the other way. Rows out of range are ignored.
  void Choose(const std::vector<int>& rows);
  void Unchoose(const std::vector<int>& rows);

  // The chosen lists as the steps of a run.
  std::vector<BatchStep> Steps() const;

private:
  static void MoveRows(std::vector<BatchChoiceEntry>& from, std::vector<BatchChoiceEntry>& to,
                       std::vector<int> rows);

  std::vector<BatchChoiceEntry> available_;
  std::vector<BatchChoiceEntry> chosen_;
};

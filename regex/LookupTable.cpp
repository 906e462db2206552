#include "regex/LookupTable.h"

#include <algorithm>

namespace {

const std::u16string& SideOf(const CMaterialSet* pair, CLookupTable::Side side) {
  return side == CLookupTable::kSideA ? pair->sideA : pair->sideB;
}

// The first place in a view sorted in descending order whose key is not greater than key:
// a bisection in which a smaller key moves to the later half, a larger one to the earlier.
std::vector<const CMaterialSet*>::const_iterator FirstNotAbove(
    const std::vector<const CMaterialSet*>& view, std::u16string_view key,
    CLookupTable::Side side) {
  return std::lower_bound(view.begin(), view.end(), key,
                          [side](const CMaterialSet* pair, std::u16string_view k) {
                            return std::u16string_view(SideOf(pair, side)) > k;
                          });
}

// Inserts ahead of every equal key, so of equal keys the one inserted last stands first.
void InsertSorted(std::vector<const CMaterialSet*>& view, const CMaterialSet* pair,
                  CLookupTable::Side side) {
  view.insert(FirstNotAbove(view, SideOf(pair, side), side), pair);
}

}  // namespace

void CLookupTable::Insert(std::u16string a, std::u16string b) {
  pairs_.push_back(std::make_unique<CMaterialSet>(std::move(a), std::move(b)));
  const CMaterialSet* pair = pairs_.back().get();
  InsertSorted(byA_, pair, kSideA);
  InsertSorted(byB_, pair, kSideB);
}

void CLookupTable::Clear() {
  byA_.clear();
  byB_.clear();
  pairs_.clear();
}

const CMaterialSet* CLookupTable::Find(Side side, std::u16string_view key) const {
  const auto& view = Sorted(side);
  const auto it = FirstNotAbove(view, key, side);
  if (it == view.end() || SideOf(*it, side) != key) return nullptr;
  return *it;
}

bool CLookupTable::Check() const {
  if (byA_.size() != pairs_.size() || byB_.size() != pairs_.size()) return false;
  for (const auto* view : {&byA_, &byB_}) {
    const Side side = view == &byA_ ? kSideA : kSideB;
    for (std::size_t i = 1; i < view->size(); ++i) {
      if (SideOf((*view)[i - 1], side) < SideOf((*view)[i], side)) return false;
    }
  }
  return true;
}

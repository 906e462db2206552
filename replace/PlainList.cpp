/*
 * Assign stores the pairs and builds one trie per side from views of the stored strings, so a trie
 * match's key index is also the pair index. Apply searches with the trie of the searched side and
 * writes the other side of the matched pair.
 */
#include "replace/PlainList.h"

void CPlainList::Clear() {
  pairs_.clear();
  sideA_.Clear();
  sideB_.Clear();
}

void CPlainList::Assign(std::vector<std::pair<std::u16string, std::u16string>> pairs) {
  pairs_ = std::move(pairs);
  std::vector<std::u16string_view> a, b;
  a.reserve(pairs_.size());
  b.reserve(pairs_.size());
  // The views are taken from pairs_ after the move and in pair order, so key k in either trie is
  // pair k.
  for (const auto& [first, second] : pairs_) {
    a.emplace_back(first);
    b.emplace_back(second);
  }
  sideA_.Build(a);
  sideB_.Build(b);
}

std::u16string CPlainList::Apply(std::u16string_view text, int direction,
                                 std::size_t* replacements) const {
  const bool reverse = direction == BToA;
  const CKeyTrie& keys = reverse ? sideB_ : sideA_;
  std::size_t count = 0;
  std::u16string out;
  if (keys.Empty()) {
    out.assign(text);
  } else {
    // The extra eighth gives room for values longer than their keys.
    out.reserve(text.size() + text.size() / 8);
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    // copyFrom marks the start of the current unmatched run. The run is appended only when a key
    // matches or at the end, not once per code unit.
    const char16_t* copyFrom = p;
    while (p < end) {
      CKeyTrie::Match m = keys.LongestAt(p, end);
      if (m.length == 0) {
        ++p;
        continue;
      }
      out.append(copyFrom, p);
      const auto& pair = pairs_[m.key];
      out.append(reverse ? pair.first : pair.second);
      p += m.length;
      copyFrom = p;
      ++count;
    }
    out.append(copyFrom, end);
  }
  if (replacements) *replacements = count;
  return out;
}

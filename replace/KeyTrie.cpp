#include "replace/KeyTrie.h"

#include <algorithm>
#include <numeric>

void CKeyTrie::Clear() {
  nodes_.assign(1, Node{});
  edgeLabel_.clear();
  edgeTarget_.clear();
  root_.clear();
}

void CKeyTrie::Build(const std::vector<std::u16string_view>& keys) {
  Clear();
  // Sort the key indexes by key; a stable sort keeps equal keys in input order, so the last of a
  // run of equal keys is the one read last.
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    if (!keys[i].empty()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> unique;
  unique.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + 1 < order.size() && keys[order[i]] == keys[order[i + 1]]) continue;
    unique.push_back(order[i]);
  }
  if (unique.empty()) return;

  // Each work item is a node whose keys are unique[lo, hi), all sharing its first `depth` code
  // units. Processing a node allocates all of its edges at once, which keeps them contiguous.
  struct Work {
    std::uint32_t node, lo, hi;
    std::size_t depth;
  };
  std::vector<Work> stack{{0, 0, static_cast<std::uint32_t>(unique.size()), 0}};
  while (!stack.empty()) {
    Work w = stack.back();
    stack.pop_back();
    if (keys[unique[w.lo]].size() == w.depth) {  // sorted: the node's own key comes first
      nodes_[w.node].key = static_cast<std::int32_t>(unique[w.lo]);
      ++w.lo;
    }
    std::uint32_t edgeBegin = static_cast<std::uint32_t>(edgeLabel_.size());
    std::uint32_t lo = w.lo;
    while (lo < w.hi) {
      char16_t c = keys[unique[lo]][w.depth];
      std::uint32_t hi = lo + 1;
      while (hi < w.hi && keys[unique[hi]][w.depth] == c) ++hi;
      std::uint32_t child = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(Node{});
      edgeLabel_.push_back(c);
      edgeTarget_.push_back(child);
      stack.push_back({child, lo, hi, w.depth + 1});
      lo = hi;
    }
    nodes_[w.node].edgeBegin = edgeBegin;
    nodes_[w.node].edgeCount = static_cast<std::uint32_t>(edgeLabel_.size()) - edgeBegin;
  }

  root_.assign(0x10000, 0);
  const Node& root = nodes_[0];
  for (std::uint32_t e = root.edgeBegin; e < root.edgeBegin + root.edgeCount; ++e)
    root_[edgeLabel_[e]] = static_cast<std::int32_t>(edgeTarget_[e]);
}

std::int32_t CKeyTrie::Child(const Node& node, char16_t c) const {
  const char16_t* first = edgeLabel_.data() + node.edgeBegin;
  const char16_t* last = first + node.edgeCount;
  if (node.edgeCount <= 8) {
    for (const char16_t* it = first; it != last; ++it)
      if (*it == c) return static_cast<std::int32_t>(edgeTarget_[static_cast<std::size_t>(it - edgeLabel_.data())]);
    return 0;
  }
  const char16_t* it = std::lower_bound(first, last, c);
  if (it == last || *it != c) return 0;
  return static_cast<std::int32_t>(edgeTarget_[static_cast<std::size_t>(it - edgeLabel_.data())]);
}

CKeyTrie::Match CKeyTrie::LongestAt(const char16_t* p, const char16_t* end) const {
  Match best;
  if (root_.empty() || p >= end) return best;
  std::int32_t node = root_[*p];
  const char16_t* q = p + 1;
  while (node != 0) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.key >= 0) {
      best.length = static_cast<std::size_t>(q - p);
      best.key = static_cast<std::uint32_t>(n.key);
    }
    if (q == end || n.edgeCount == 0) break;
    node = Child(n, *q++);
  }
  return best;
}

bool CKeyTrie::Check() const {
  if (nodes_.empty()) return false;
  std::vector<int> incoming(nodes_.size(), 0);
  for (const Node& n : nodes_) {
    if (std::size_t{n.edgeBegin} + n.edgeCount > edgeLabel_.size()) return false;
    for (std::uint32_t e = n.edgeBegin; e < n.edgeBegin + n.edgeCount; ++e) {
      if (e > n.edgeBegin && edgeLabel_[e - 1] >= edgeLabel_[e]) return false;
      if (edgeTarget_[e] == 0 || edgeTarget_[e] >= nodes_.size()) return false;
      ++incoming[edgeTarget_[e]];
    }
  }
  if (incoming[0] != 0) return false;
  for (std::size_t i = 1; i < nodes_.size(); ++i)
    if (incoming[i] != 1) return false;
  // Every leaf ends a key, or the trie would hold a path no key spells.
  for (const Node& n : nodes_)
    if (&n != &nodes_[0] && n.edgeCount == 0 && n.key < 0) return false;
  return true;
}

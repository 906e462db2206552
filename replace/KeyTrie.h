#pragma once
// CKeyTrie - finds, at a position of a text, the longest key of a fixed key set that the text
// starts with there.
//
// Built once from the keys of one side of a plain list. The root fans out through a dense table
// of 65536 entries (one per code unit), the inner nodes through sorted edge arrays laid out in
// one block; so a lookup costs one step per code unit of the longest candidate and never depends
// on how many keys the set holds. Building needs no recursion: a key of any length is safe.
//
// Invariants (checked by Check()): node 0 is the root; the edges of a node are contiguous and
// strictly ascending by code unit; every non-root node is reached by exactly one edge; a node's
// key index is -1 or the index of the last key (in input order) spelling that node's path.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CKeyTrie {
public:
  struct Match {
    std::size_t length = 0;  // 0: no key matches here
    std::uint32_t key = 0;   // index into the key vector given to Build
  };

  // Replaces the key set. Empty keys are never found; of equal keys the one with the highest
  // index wins, so a key read later overrides an earlier one.
  void Build(const std::vector<std::u16string_view>& keys);
  void Clear();
  bool Empty() const { return root_.empty(); }

  // The longest key equal to a prefix of [p, end).
  Match LongestAt(const char16_t* p, const char16_t* end) const;

  // Verifies the invariants above; for tests.
  bool Check() const;

private:
  struct Node {
    std::uint32_t edgeBegin = 0;
    std::uint32_t edgeCount = 0;
    std::int32_t key = -1;
  };
  std::int32_t Child(const Node& node, char16_t c) const;

  std::vector<Node> nodes_{Node{}};
  std::vector<char16_t> edgeLabel_;
  std::vector<std::uint32_t> edgeTarget_;
  std::vector<std::int32_t> root_;  // 65536 child node ids (0 = none) once any key exists
};

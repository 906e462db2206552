#pragma once
// Finding one UTF-16 code unit in a long text, four units per 64-bit step (the search for line
// feeds when the line index is built, for NUL when text comes in).

#include <cstddef>
#include <cstdint>
#include <cstring>

// Offset of the first `unit` in p[from, n), or n when there is none.
inline size_t FindUnit(const char16_t* p, size_t from, size_t n, char16_t unit) {
  const uint64_t pattern = 0x0001000100010001ull * unit;
  size_t i = from;
  for (; i + 4 <= n; i += 4) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    v ^= pattern;  // a lane equal to unit is now zero
    if ((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) break;
  }
  for (; i < n; ++i)
    if (p[i] == unit) return i;
  return n;
}

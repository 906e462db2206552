#pragma once
// UTF-8 decoding by the byte rules, one sequence at a time: what the block paths of the decoder
// fall back to for the bytes they do not take, so that every path gives the same text.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight bytes at a time, for the ASCII tests of every decoder.
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline bool Continues(unsigned char b) { return (b & 0xC0) == 0x80; }

// What a step by the byte rules did.
enum class Utf8Step { kNext, kEnd, kInvalid };

// One sequence at i (or eight ASCII bytes) by the byte rules, for the bytes the block steps do
// not take. kEnd: a sequence unfinished at the end, which yields nothing. kInvalid: with kCheck,
// a byte that fails the IsUtf8 test.
template <bool kCheck>
__attribute__((always_inline)) inline Utf8Step DecodeOneUtf8(const unsigned char* p, size_t& i, size_t n,
                                                              char16_t*& o, bool& multi) {
  const unsigned b = p[i];
  if (b < 0x80) {
    if (i + 8 <= n && (Load8(p + i) & kHighBits) == 0) {  // eight ASCII bytes at once
      for (size_t k = 0; k < 8; ++k) o[k] = p[i + k];
      o += 8;
      i += 8;
    } else {
      *o++ = static_cast<char16_t>(b);
      ++i;
    }
    return Utf8Step::kNext;
  }
  if ((b & 0xF0) == 0xE0 && i + 2 < n) {  // three bytes: most of Japanese text
    const unsigned c1 = p[i + 1], c2 = p[i + 2];
    if constexpr (kCheck) {
      if (((c1 & 0xC0) ^ 0x80) | ((c2 & 0xC0) ^ 0x80)) return Utf8Step::kInvalid;
      multi = true;
    }
    *o++ = static_cast<char16_t>((b & 0x0Fu) << 12 | (c1 & 0x3Fu) << 6 | (c2 & 0x3Fu));
    i += 3;
    return Utf8Step::kNext;
  }
  const size_t follow = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if constexpr (kCheck) {
    if (follow == 0 || b >= 0xF8) return Utf8Step::kInvalid;
    multi = true;
    for (size_t k = 1; k <= follow && i + k < n; ++k)
      if (!Continues(p[i + k])) return Utf8Step::kInvalid;
  }
  if (follow == 0) {  // a stray continuation byte is a character of its own value
    *o++ = static_cast<char16_t>(b);
    ++i;
  } else if (i + follow >= n) {
    return Utf8Step::kEnd;
  } else if (follow == 1) {
    *o++ = static_cast<char16_t>((b & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu));
    i += 2;
  } else if (follow == 2) {
    *o++ = static_cast<char16_t>((b & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu));
    i += 3;
  } else {
    uint32_t v = (b & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 | (p[i + 3] & 0x3Fu);
    i += 4;
    if (v >= 0x10000) {
      v -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + ((v >> 10) & 0xFFFF));
      *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(v);
    }
  }
  return Utf8Step::kNext;
}

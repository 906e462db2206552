#include "cli/TextPlacer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool TextPlacer::PairTailAt(std::size_t i) const {
  return i > 0 && i < text_.size() && text_[i] >= 0xDC00 && text_[i] <= 0xDFFF &&
         text_[i - 1] >= 0xD800 && text_[i - 1] <= 0xDBFF;
}

namespace {

#if defined(__SSE2__)
// The units of [p, q) equal to `unit`, eight a step: each hit subtracts -1 from a 16-bit lane,
// and the lanes are summed before any can wrap.
std::size_t CountUnit(const char16_t* p, const char16_t* q, char16_t unit) {
  std::size_t n = 0;
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  while (q - p >= 8) {
    __m128i counters = _mm_setzero_si128();
    for (int k = 0; k < 32767 && q - p >= 8; ++k, p += 8)
      counters = _mm_sub_epi16(counters, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
    const __m128i pairs = _mm_madd_epi16(counters, _mm_set1_epi16(1));  // four 32-bit sums
    alignas(16) std::int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
    n += static_cast<std::size_t>(sums[0]) + static_cast<std::size_t>(sums[1]) + static_cast<std::size_t>(sums[2]) +
         static_cast<std::size_t>(sums[3]);
  }
  for (; p < q; ++p) n += *p == unit;
  return n;
}

// Whether [p, q) holds a surrogate half: most text has none, and its columns are its lengths.
bool HasSurrogate(const char16_t* p, const char16_t* q) {
  const __m128i high5 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  for (; q - p >= 8; p += 8) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), high5);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, surrogate)) != 0) return true;
  }
  for (; p < q; ++p)
    if ((*p & 0xF800) == 0xD800) return true;
  return false;
}
#else
std::size_t CountUnit(const char16_t* p, const char16_t* q, char16_t unit) {
  return static_cast<std::size_t>(std::count(p, q, unit));
}
bool HasSurrogate(const char16_t* p, const char16_t* q) {
  return std::any_of(p, q, [](char16_t c) { return (c & 0xF800) == 0xD800; });
}
#endif

}  // namespace

void TextPlacer::MoveTo(std::size_t offset) {
  const std::size_t end = std::min(offset, text_.size());
  if (at_ < end) {
    // The line ends on the way are counted in one pass; the column then counts the characters
    // from the last of them (or from where the previous offset was) only.
    const char16_t* base = text_.data();
    std::size_t from = at_;
    if (const std::size_t lineEnds = CountUnit(base + at_, base + end, u'\n')) {
      line_ += lineEnds;
      column_ = 1;
      from = text_.rfind(u'\n', end - 1) + 1;
    }
    if (!HasSurrogate(base + from, base + end)) {
      column_ += end - from;
    } else {
      for (std::size_t i = from; i < end; ++i)
        if (!PairTailAt(i)) ++column_;
    }
    at_ = end;
  }
  insidePair_ = PairTailAt(offset);
}

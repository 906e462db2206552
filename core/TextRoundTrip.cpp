#include "core/TextRoundTrip.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/TextEncoder.h"
#include "core/Utf8CheckAvx2.h"

namespace {

#if defined(__SSE2__)
// How many whole three-byte forms of U+0800 to U+FFFF other than surrogates begin the sixteen
// bytes at p (at most five): Japanese text is mostly these. Forms led by E0 or ED, which need a
// closer look at their second byte, end the count; the caller checks them one by one.
unsigned PlainThreeByteForms(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i mask = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
  const __m128i want = _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0);
  unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), want)));
  const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED))));
  ok &= ~(static_cast<unsigned>(_mm_movemask_epi8(special)) & 0x1249u);  // at the lead bytes only
  return static_cast<unsigned>(__builtin_ctz(~ok | 0x8000u)) / 3;
}
#endif

}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) {
#if QM_AVX2_PATHS
  if (UseAvx2()) return IsWellFormedUtf8Avx2(bytes);
#endif
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
#if defined(__SSE2__)
    while (n - i >= 64) {  // long ASCII stretches, sixty-four bytes a step
      const auto* q = reinterpret_cast<const __m128i*>(p + i);
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                       _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
      if (_mm_movemask_epi8(any) != 0) break;
      i += 64;
    }
    if (i == n) break;  // the stretch ran to the end: there is no byte at i
    if (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v)); (high & 1) == 0) {
        i += static_cast<unsigned>(__builtin_ctz(high | 0x10000u));  // the ASCII ahead
        continue;
      }
      if (const unsigned forms = PlainThreeByteForms(p + i)) {
        i += 3 * forms;
        continue;
      }
    }
#endif
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    char32_t code, lowest;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F, lowest = 0x80;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F, lowest = 0x800;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07, lowest = 0x10000;
    else return false;
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, p + i, sizeof eight);
    high |= eight;
  }
  for (; i < n; ++i) high |= p[i];
  return (high & 0x8080808080808080ull) == 0;
}

bool BytesComeBack(std::string_view bytes, std::u16string_view text, TextEncoding encoding) {
  // The code page maps ASCII to itself, as UTF-8 does.
  if (encoding == Ansi && IsAscii(bytes)) return true;
  if (encoding == Utf8 && IsWellFormedUtf8(bytes)) return true;
  if (encoding == Utf8Bom && bytes.starts_with("\xEF\xBB\xBF") && IsWellFormedUtf8(bytes.substr(3)))
    return true;
  bool lossy = false;
  return EncodeText(text, encoding, true, &lossy) == bytes && !lossy;
}


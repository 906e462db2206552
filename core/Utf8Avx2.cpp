#include "core/Utf8Avx2.h"

#if QM_AVX2_PATHS
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "core/ChunkWriter.h"
#include "core/Utf8Sequence.h"

// Text is read in blocks of 64 bytes. A block of ASCII is widened whole, and a block that starts
// with ten three-byte sequences (long runs of kana and kanji) takes them in one step. Otherwise
// the block's character boundaries are found at once (every byte that is no continuation byte starts one),
// and windows of 12 bytes are decoded one after another with a table: the positions where
// characters end in the window pick a pattern of one-, two- and three-byte characters (ASCII,
// Latin, Greek and Cyrillic letters, the kana and kanji of Japanese text) with the shuffles that
// gather each character's bytes into one 16-bit lane. The window's bytes are then checked
// against the pattern (an ASCII byte where it has one byte, a lead C0..DF where it has two,
// E0..EF where it has three); anything else, a four-byte sequence or a broken one, ends the
// block and goes through the byte rules.

namespace {

// One pattern: the characters ending in the first 12 bytes of a window, at most eight, up to
// the first that is longer than three bytes.
struct Utf8Pattern {
  // Unit k's last byte to its low byte and, for two or three bytes, the one before it to its
  // high byte.
  alignas(16) int8_t trails[16];
  // For three bytes, unit k's lead byte to its high byte; zero for one and two bytes.
  alignas(16) int8_t leads[16];
};

// What a window's character ends select. The byte and unit counts sit in the index itself, so
// that the next window's position does not wait for the pattern to be loaded.
struct Utf8PatternRef {
  uint16_t id;
  uint8_t bytes;  // taken from the window
  uint8_t units;  // written; 0: the window starts with no character of at most three bytes
};

struct Utf8PatternTable {
  std::array<Utf8PatternRef, 4096> index;  // by the ends of characters in bytes 0..11
  std::array<Utf8Pattern, 2048> patterns;   // 1741 different ones
};

std::unique_ptr<Utf8PatternTable> MakePatternTable() {
  auto table = std::make_unique<Utf8PatternTable>();
  std::map<uint32_t, uint16_t> ids;  // by the lengths, two bits each, behind a leading 1
  for (unsigned ends = 0; ends < 4096; ++ends) {
    Utf8Pattern pattern{};
    for (int k = 0; k < 16; ++k) pattern.trails[k] = pattern.leads[k] = -128;  // zero bytes
    uint32_t key = 1;
    int start = 0, units = 0;
    for (int end = 0; end < 12 && units < 8; ++end) {
      if (!(ends >> end & 1)) continue;
      const int length = end - start + 1;
      if (length > 3) break;
      const int k = units++;
      pattern.trails[2 * k] = static_cast<int8_t>(end);
      if (length > 1) pattern.trails[2 * k + 1] = static_cast<int8_t>(end - 1);
      if (length == 3) pattern.leads[2 * k + 1] = static_cast<int8_t>(start);
      key = key << 2 | static_cast<uint32_t>(length);
      start = end + 1;
    }
    const auto [at, added] = ids.emplace(key, static_cast<uint16_t>(ids.size()));
    if (added) table->patterns[at->second] = pattern;
    table->index[ends] = {at->second, static_cast<uint8_t>(start), static_cast<uint8_t>(units)};
  }
  return table;
}

const Utf8PatternTable& PatternTable() {
  static const std::unique_ptr<Utf8PatternTable> table = MakePatternTable();
  return *table;
}

__attribute__((target("avx2"))) inline void WidenThirtyTwo(__m256i v, char16_t* o) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
}

// Decodes the window at p by the pattern into o (eight units stored); false, writing nothing
// that counts, when the bytes are not the pattern's kinds. *multi collects the trails of
// characters that are not ASCII.
__attribute__((target("avx2"))) inline bool DecodeWindow(const unsigned char* p, const Utf8Pattern& pattern,
                                                        char16_t* o, __m128i* multi) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i t = _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.trails)));
  const __m128i l = _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.leads)));
  // One byte: below 0x80 and no lead. Two: the high byte of the trail is C0..DF (for three
  // bytes it is a continuation byte). Three: the lead is E0..EF. The continuation bytes are such
  // by the pattern. Lanes past the pattern's units are zero, so they pass.
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(t, l), _mm_set1_epi16(static_cast<short>(0xFF80))),
                                        _mm_setzero_si128());
  const __m128i two = _mm_cmpeq_epi16(_mm_and_si128(t, _mm_set1_epi16(static_cast<short>(0xE000))),
                                      _mm_set1_epi16(static_cast<short>(0xC000)));
  const __m128i three = _mm_cmpeq_epi16(_mm_and_si128(l, _mm_set1_epi16(static_cast<short>(0xF000))),
                                        _mm_set1_epi16(static_cast<short>(0xE000)));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ascii, two), three)) != 0xFFFF) return false;
  // Six bits from each continuation byte, five from a two-byte lead (its sixth is zero) and
  // four from a three-byte lead, whose marker bits are shifted out.
  const __m128i wide = _mm_or_si128(
      _mm_or_si128(_mm_srli_epi16(_mm_and_si128(t, _mm_set1_epi16(0x3F00)), 2), _mm_and_si128(t, _mm_set1_epi16(0x3F))),
      _mm_slli_epi16(l, 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_blendv_epi8(wide, t, ascii));
  *multi = _mm_or_si128(*multi, _mm_andnot_si128(ascii, t));
  return true;
}

// How many whole three-byte sequences the 31 bytes at p start with (at most ten), and the ten
// units they decode to at o, whole or not (o[0, 13) is written; the caller keeps the whole).
// Each 128-bit lane takes five sequences: bytes 0..14 and 15..29.
__attribute__((target("avx2"))) inline unsigned DecodeTenThreeByte(const unsigned char* p, char16_t* o) {
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15)), 1);
  const __m256i mask = _mm256_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0,
                                        -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
  const __m256i want = _mm256_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32,
                                        -128, -128, 0, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128,
                                        -128, -32, -128, -128, 0);
  const auto ok = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, mask), want)));
  // Bytes 0..14 of each lane as one run of thirty; the first failing byte ends the whole groups.
  const uint32_t run = (ok & 0x7FFFu) | ((ok >> 1) & (0x7FFFu << 15));
  const unsigned groups = static_cast<unsigned>(__builtin_ctz(~run | (1u << 30))) / 3;
  if (groups == 0) return 0;
  // Lead byte of sequence k to the high byte of unit k; the continuation bytes below it.
  const __m256i leads = _mm256_setr_epi8(-128, 0, -128, 3, -128, 6, -128, 9, -128, 12, -128, -128, -128, -128, -128,
                                         -128, -128, 0, -128, 3, -128, 6, -128, 9, -128, 12, -128, -128, -128, -128,
                                         -128, -128);
  const __m256i trails = _mm256_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 14, 13, -128, -128, -128, -128, -128, -128, 2, 1,
                                          5, 4, 8, 7, 11, 10, 14, 13, -128, -128, -128, -128, -128, -128);
  const __m256i t = _mm256_shuffle_epi8(v, trails);
  const __m256i low = _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(t, _mm256_set1_epi16(0x3F00)), 2),
                                      _mm256_and_si256(t, _mm256_set1_epi16(0x003F)));
  // The lead's low four bits land in the top four; its marker bits are shifted out.
  const __m256i units = _mm256_or_si256(low, _mm256_slli_epi16(_mm256_shuffle_epi8(v, leads), 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(units));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 5), _mm256_extracti128_si256(units, 1));
  return groups;
}

}  // namespace

template <bool kCheck>
__attribute__((target("avx2"))) bool Utf8DecodeAvx2(std::string_view bytes, std::u16string& out, bool* multiByte) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const Utf8PatternTable& table = PatternTable();
  out.clear();
  CChunkWriter<char16_t> w(out, n);
  char16_t* o = w.Start();
  // A block writes up to 64 units and stores 8 past them: flush that much earlier.
  const char16_t* limit = w.Limit() - (72 - CChunkWriter<char16_t>::kSlack);
  bool multi = false;
  size_t i = 0;
  while (i < n) {
    if (o > limit) o = w.Flush(o);
    if (i + 64 <= n) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
      const auto highA = static_cast<uint32_t>(_mm256_movemask_epi8(a));
      if (highA == 0) {
        WidenThirtyTwo(a, o);
        if (_mm256_movemask_epi8(b) == 0) {
          WidenThirtyTwo(b, o + 32);
          o += 64;
          i += 64;
        } else {
          o += 32;
          i += 32;
        }
        continue;
      }
      if ((p[i] & 0xF0) == 0xE0) {
        const unsigned groups = DecodeTenThreeByte(p + i, o);
        if (groups == 10) {
          if constexpr (kCheck) multi = true;
          o += 10;
          i += 30;
          continue;
        }
      }
      const __m256i c0 = _mm256_set1_epi8(static_cast<char>(0xC0)), c8 = _mm256_set1_epi8(static_cast<char>(0x80));
      const uint64_t continues =
          static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(a, c0), c8))) |
          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(b, c0), c8)))) << 32;
      const uint64_t starts = ~continues;
      __m128i multiInBlock = _mm_setzero_si128();
      size_t at = 0;
      // A window needs bytes at..at + 15 loaded and the start bit of at + 12.
      while (at <= 48) {
        const Utf8PatternRef ref = table.index[(starts >> (at + 1)) & 0xFFF];
        if (ref.units == 0 || !DecodeWindow(p + i + at, table.patterns[ref.id], o, &multiInBlock)) break;
        o += ref.units;
        at += ref.bytes;
      }
      i += at;
      if (kCheck && !_mm_testz_si128(multiInBlock, multiInBlock)) multi = true;
      if (at > 48) continue;
    }
    const Utf8Step step = DecodeOneUtf8<kCheck>(p, i, n, o, multi);
    if (step == Utf8Step::kEnd) break;
    if (kCheck && step == Utf8Step::kInvalid) return false;
  }
  w.Flush(o);
  if (multiByte) *multiByte = multi;
  return true;
}

template bool Utf8DecodeAvx2<true>(std::string_view, std::u16string&, bool*);
template bool Utf8DecodeAvx2<false>(std::string_view, std::u16string&, bool*);
#endif

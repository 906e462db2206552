#include "core/TextEncoder.h"

#include <array>
#include <cstring>

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"
#include "core/CpuFeatures.h"
#include "core/EucTables.h"
#include "core/HugePages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QM_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// A unit from U+0800 as its three bytes, stored as four: the fourth is overwritten by whatever
// comes next, and the writers keep room for it.
inline void PutThreeBytes(char* o, uint32_t c) {
  const uint32_t bytes = (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
  std::memcpy(o, &bytes, 4);
}

// One unit, or a surrogate pair, at i by the unit rules; at most four bytes, four written.
__attribute__((always_inline)) inline void EncodeOneUtf8(const char16_t* p, size_t& i, size_t n, char*& o) {
  const uint32_t c = p[i++];
  if (c < 0x80) {
    *o++ = static_cast<char>(c);
  } else if (c < 0x800) {
    o[0] = static_cast<char>(0xC0 | (c >> 6));
    o[1] = static_cast<char>(0x80 | (c & 0x3F));
    o += 2;
  } else if (c >= 0xD800 && c <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
    const uint32_t v = 0x10000 + ((c - 0xD800) << 10) + (p[i++] - 0xDC00u);
    o[0] = static_cast<char>(0xF0 | (v >> 18));
    o[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    o[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    o[3] = static_cast<char>(0x80 | (v & 0x3F));
    o += 4;
  } else {
    // Three bytes, unpaired surrogates included: the decoder reads them back as the same unit,
    // so such text survives a save and reopen unchanged and its neighbour is never swallowed.
    PutThreeBytes(o, c);
    o += 3;
  }
}

// The UTF-8 encoding of AppendUtf8 with SSE2 blocks of eight units where there are.
void AppendUtf8Portable(std::u16string_view text, std::string& out) {
  CChunkWriter<char> w(out, text.size() * 3);
  auto* o = w.Start();
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  // A step here writes up to 25 bytes, more than the writer's slack: flush that much earlier.
  const char* limit = w.Limit() - 9;
  while (i < n) {
    if (o > limit) o = w.Flush(o);
#if defined(__SSE2__)
    if (i + 8 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i sign = _mm_set1_epi16(-0x8000);
      if (p[i] < 0x80) {
        if (i + 16 <= n) {  // sixteen ASCII units at once
          const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
          const __m128i high = _mm_and_si128(_mm_or_si128(v, next), _mm_set1_epi16(-0x80));
          if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, next));
            o += 16;
            i += 16;
            continue;
          }
        }
        // ASCII: as many of the eight as are ASCII packed at once; the slack takes the rest.
        const __m128i wide = _mm_cmpgt_epi16(_mm_xor_si128(v, sign), _mm_set1_epi16(0x7F - 0x8000));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(wide)) | 0x10000u)) / 2;
        o += ascii;
        i += ascii;
        continue;
      }
      // Japanese text: units from U+0800 that are no surrogate take three bytes each. Up to eight
      // are written at once, all eight stored.
      const __m128i three = _mm_andnot_si128(
          _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x0800)), _mm_set1_epi16(-0x2800)),
          _mm_cmpgt_epi16(_mm_xor_si128(v, sign), _mm_set1_epi16(0x07FF - 0x8000)));
      const unsigned run = static_cast<unsigned>(__builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(three)))) / 2;
      if (run > 0) {
        for (size_t k = 0; k < 8; ++k) PutThreeBytes(o + 3 * k, p[i + k]);
        o += 3 * run;
        i += run;
        continue;
      }
    }
#endif
    if (i + 4 <= n && ((p[i] | p[i + 1] | p[i + 2] | p[i + 3]) & 0xFF80) == 0) {  // four ASCII units
      for (size_t k = 0; k < 4; ++k) o[k] = static_cast<char>(p[i + k]);
      o += 4;
      i += 4;
      continue;
    }
    EncodeOneUtf8(p, i, n, o);
  }
  w.Flush(o);
}

#if QM_AVX2_PATHS
// Where each byte of eight units' three-byte forms comes from, per 128-bit lane: the lead bytes
// from the low bytes of one vector ("leads", unit k at byte 2k), the continuation bytes from
// another ("trails", unit k's second byte at 2k and third at 2k + 1). Output bytes 0..15 and
// 16..23 of a lane take one shuffle of each; -128 gives a zero byte to the OR of the two.
struct ThreeByteShuffles {
  alignas(32) int8_t leadsFirst[32], trailsFirst[32], leadsRest[32], trailsRest[32];
};

constexpr ThreeByteShuffles MakeThreeByteShuffles() {
  ThreeByteShuffles s{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int j = 0; j < 16; ++j) {
      for (int part = 0; part < 2; ++part) {
        const int byte = 16 * part + j;  // output byte of the lane's 24
        const int unit = byte / 3, which = byte % 3;
        const bool inRange = byte < 24;
        const int8_t lead = static_cast<int8_t>(inRange && which == 0 ? 2 * unit : -128);
        const int8_t trail = static_cast<int8_t>(inRange && which != 0 ? 2 * unit + which - 1 : -128);
        (part == 0 ? s.leadsFirst : s.leadsRest)[16 * lane + j] = lead;
        (part == 0 ? s.trailsFirst : s.trailsRest)[16 * lane + j] = trail;
      }
    }
  }
  return s;
}

constexpr ThreeByteShuffles kThreeByteShuffles = MakeThreeByteShuffles();

__attribute__((target("avx2"))) inline __m256i LoadShuffle(const int8_t (&control)[32]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(control));
}

// Sixteen units from U+0800, none a surrogate, as their 48 bytes at o.
__attribute__((target("avx2"))) inline void PutSixteenThreeByte(__m256i c, char* o) {
  const __m256i leads = _mm256_or_si256(_mm256_srli_epi16(c, 12), _mm256_set1_epi16(0xE0));
  const __m256i second = _mm256_and_si256(_mm256_srli_epi16(c, 6), _mm256_set1_epi16(0x3F));
  const __m256i third = _mm256_slli_epi16(_mm256_and_si256(c, _mm256_set1_epi16(0x3F)), 8);
  const __m256i trails = _mm256_or_si256(_mm256_or_si256(second, third), _mm256_set1_epi16(static_cast<short>(0x8080)));
  const ThreeByteShuffles& s = kThreeByteShuffles;
  const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(leads, LoadShuffle(s.leadsFirst)),
                                        _mm256_shuffle_epi8(trails, LoadShuffle(s.trailsFirst)));
  const __m256i rest = _mm256_or_si256(_mm256_shuffle_epi8(leads, LoadShuffle(s.leadsRest)),
                                       _mm256_shuffle_epi8(trails, LoadShuffle(s.trailsRest)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(first));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_castsi256_si128(rest));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 24), _mm256_extracti128_si256(first, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 40), _mm256_extracti128_si256(rest, 1));
}

// Four units, each ASCII or three bytes, as 32-bit lanes of their bytes: where each lane's bytes
// go when the lanes are packed, by which of the four are three bytes (bit k: unit k).
struct PackFour {
  alignas(16) int8_t shuffle[16];
  uint8_t bytes;
};

constexpr std::array<PackFour, 16> MakePackFour() {
  std::array<PackFour, 16> table{};
  for (unsigned three = 0; three < 16; ++three) {
    PackFour& entry = table[three];
    int at = 0;
    for (int k = 0; k < 4; ++k)
      for (int b = 0; b < ((three >> k & 1) ? 3 : 1); ++b) entry.shuffle[at++] = static_cast<int8_t>(4 * k + b);
    entry.bytes = static_cast<uint8_t>(at);
    while (at < 16) entry.shuffle[at++] = -128;
  }
  return table;
}

constexpr std::array<PackFour, 16> kPackFour = MakePackFour();

// Eight units, each ASCII or three bytes (U+0800 and up, no surrogate), as their bytes at o;
// returns the end. Stores up to 28 bytes.
__attribute__((target("avx2"))) inline char* PutEightMixed(__m128i units, char* o) {
  const __m256i c = _mm256_cvtepu16_epi32(units);
  const __m256i isThree = _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7F));
  const __m256i threeBytes =
      _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 12), _mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0xFC0)), 2)),
                      _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x3F)), 16),
                                      _mm256_set1_epi32(0x8080E0)));
  const __m256i lanes = _mm256_blendv_epi8(c, threeBytes, isThree);
  const auto three = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(isThree)));
  const PackFour& low = kPackFour[three & 15];
  const PackFour& high = kPackFour[three >> 4];
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low.shuffle))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(high.shuffle)), 1);
  const __m256i packed = _mm256_shuffle_epi8(lanes, control);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));
  o += low.bytes;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_extracti128_si256(packed, 1));
  return o + high.bytes;
}

// The same with AVX2 blocks of sixteen units.
__attribute__((target("avx2"))) void AppendUtf8Avx2(std::u16string_view text, std::string& out) {
  CChunkWriter<char> w(out, text.size() * 3);
  auto* o = w.Start();
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  // A step writes up to 52 bytes, more than the writer's slack: flush that much earlier.
  const char* limit = w.Limit() - (52 - CChunkWriter<char>::kSlack);
  const __m256i sign = _mm256_set1_epi16(-0x8000);
  while (i < n) {
    if (o > limit) o = w.Flush(o);
    if (i + 16 <= n) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i wide = _mm256_cmpgt_epi16(_mm256_xor_si256(v, sign), _mm256_set1_epi16(0x7F - 0x8000));
      const __m256i three = _mm256_andnot_si256(
          _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(-0x0800)), _mm256_set1_epi16(-0x2800)),
          _mm256_cmpgt_epi16(_mm256_xor_si256(v, sign), _mm256_set1_epi16(0x07FF - 0x8000)));
      const auto wideMask = static_cast<uint32_t>(_mm256_movemask_epi8(wide));
      const auto threeMask = static_cast<uint32_t>(_mm256_movemask_epi8(three));
      if (wideMask == threeMask) {
        // Every unit is ASCII or three bytes, as Japanese text is between its rare others.
        if (wideMask == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                           _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
          o += 16;
          if (i + 32 <= n) {  // source text and markup: often sixteen more
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 16));
            if (_mm256_testz_si256(next, _mm256_set1_epi16(-0x80))) {
              _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                               _mm_packus_epi16(_mm256_castsi256_si128(next), _mm256_extracti128_si256(next, 1)));
              o += 16;
              i += 16;
            }
          }
        } else if (threeMask == 0xFFFFFFFFu) {
          PutSixteenThreeByte(v, o);
          o += 48;
        } else {
          o = PutEightMixed(_mm256_castsi256_si128(v), o);
          o = PutEightMixed(_mm256_extracti128_si256(v, 1), o);
        }
        i += 16;
        continue;
      }
      // Some other unit among them: the run of one kind before it, or that unit alone.
      if (p[i] < 0x80) {
        // As many of the sixteen as are ASCII, all sixteen stored.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        const auto ascii = static_cast<unsigned>(__builtin_ctzll(wideMask | (uint64_t{1} << 32))) / 2;
        o += ascii;
        i += ascii;
        continue;
      }
      const uint64_t notThree = ~static_cast<uint64_t>(threeMask);
      if (const auto run = static_cast<unsigned>(__builtin_ctzll(notThree)) / 2) {
        PutSixteenThreeByte(v, o);
        o += 3 * run;
        i += run;
        continue;
      }
    }
    EncodeOneUtf8(p, i, n, o);
  }
  w.Flush(o);
}
#endif

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
#if QM_AVX2_PATHS
  if (UseAvx2()) return AppendUtf8Avx2(text, out);
#endif
  AppendUtf8Portable(text, out);
}

void AppendUtf16(std::u16string_view text, bool bigEndian, std::string& out) {
  if (!bigEndian) {
    out.reserve(out.size() + text.size() * 2);
    AdviseHugePages(out.data() + out.size(), text.size() * 2);
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return;
  }
  CChunkWriter<char> w(out, text.size() * 2);
  char* o = w.Start();
  for (char16_t c : text) {
    if (o > w.Limit()) o = w.Flush(o);
    *o++ = static_cast<char>(c >> 8);
    *o++ = static_cast<char>(c & 0xFF);
  }
  w.Flush(o);
}

bool AppendEuc(std::u16string_view text, std::string& out) {
  const uint16_t* direct = EucEncodeDirect();
  CChunkWriter<char> w(out, text.size() * 2);
  char* o = w.Start();
  bool complete = true;
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (o > w.Limit()) o = w.Flush(o);
#if defined(__SSE2__)
    if (p[i] - 1u < 0x7Fu && i + 8 <= n) {
      // U+0001..U+007F are written as themselves: as many of the next eight as are such are
      // packed at once (all eight are stored; the slack takes the rest).
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i biased = _mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(1)), _mm_set1_epi16(-0x8000));
      const __m128i other = _mm_cmpgt_epi16(biased, _mm_set1_epi16(0x7E - 0x8000));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(other)) | 0x10000u)) / 2;
      o += ascii;
      i += ascii;
      continue;
    }
#endif
    const char16_t c = p[i++];
    // Half-width katakana are in the table as 8E xx; 0 means no EUC form (U+0000 included):
    // left out.
    const uint16_t code = c - 1u < 0x7Fu ? c : direct[c];
    complete &= code != 0;
    // Both bytes stored, as many kept as the code has: no branch on the length.
    const bool pair = code >= 0x100;
    o[0] = static_cast<char>(pair ? code >> 8 : code);
    o[1] = static_cast<char>(code & 0xFF);
    o += (code != 0) + pair;
  }
  w.Flush(o);
  return complete;
}

namespace {

// Writes the mark of the encoding when one is due; returns the encoding the text continues in.
TextEncoding AppendMark(TextEncoding encoding, std::string& out) {
  switch (encoding) {
    case Auto:
    case Utf8Bom: out.append("\xEF\xBB\xBF"); return Utf8Bom;
    case Utf16Be: out.append("\xFE\xFF"); return Utf16Be;
    case Utf16Le: out.append("\xFF\xFE"); return Utf16Le;
    default: return encoding;
  }
}

// Appends the text in the encoding; returns false when a character could not be expressed.
bool AppendText(std::u16string_view text, TextEncoding encoding, CJisWriter& jis, std::string& out) {
  bool lossy = false;
  switch (encoding) {
    case Utf16Be: AppendUtf16(text, true, out); return true;
    case Utf16Le: AppendUtf16(text, false, out); return true;
    case Ansi: {
      std::string bytes = AnsiEncode(text, &lossy);
      if (out.empty()) out = std::move(bytes);  // the usual case: no copy of the whole text
      else out.append(bytes);
      return !lossy;
    }
    case Jis: {
      bool complete = jis.Write(AnsiEncode(text, &lossy), out);
      return complete && !lossy;
    }
    case Euc: return AppendEuc(text, out);
    case Auto:
    case Utf8Bom:
    case Utf8:
    default: AppendUtf8(text, out); return true;
  }
}

}  // namespace

std::string EncodeText(std::u16string_view text, TextEncoding encoding, bool withBom, bool* lossy) {
  std::string out;
  if (withBom) encoding = AppendMark(encoding, out);
  CJisWriter jis;
  bool complete = AppendText(text, encoding, jis, out);
  if (lossy) *lossy = !complete;
  return out;
}

CTextEncoder::~CTextEncoder() { Close(); }

void CTextEncoder::SetFile(std::FILE* file) {
  Close();
  file_ = file;
}

bool CTextEncoder::Close() {
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

int64_t CTextEncoder::Write(const char16_t* text, size_t count) {
  if (!file_ && !output_) return 0;
  buffer_.clear();
  if (bomPending_) {
    encoding_ = AppendMark(encoding_, buffer_);
    bomPending_ = false;
  }
  if (!AppendText(std::u16string_view(text, count), encoding_, jis_, buffer_)) lossy_ = true;
  if (output_) output_->append(buffer_);
  if (file_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    return -1;
  return static_cast<int64_t>(buffer_.size());
}

size_t CountLoneSurrogates(std::u16string_view text) {
  size_t lone = 0;
#if defined(__SSE2__)
  const __m128i high5 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  auto noneOfEight = [&](size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high5), surrogate)) == 0;
  };
#endif
  for (size_t i = 0; i < text.size(); ++i) {
#if defined(__SSE2__)
    // Surrogates are rare: eight units at a time are passed over while none is among them.
    while (i + 8 <= text.size() && noneOfEight(i)) i += 8;
    if (i == text.size()) break;
#endif
    const char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a whole pair
      continue;
    }
    ++lone;
  }
  return lone;
}

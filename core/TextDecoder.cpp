#include "core/TextDecoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"
#include "core/CpuFeatures.h"
#include "core/EucTables.h"
#include "core/JisCodec.h"
#include "core/UnitScan.h"
#include "core/Utf8Avx2.h"
#include "core/Utf8Sequence.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Offset of the first byte at or after i that has its high bit set (n when none).
size_t SkipAscii(const unsigned char* p, size_t i, size_t n) {
  while (i + 16 <= n && ((Load8(p + i) | Load8(p + i + 8)) & kHighBits) == 0) i += 16;
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

bool HasJisEscape(std::string_view bytes) {
  // ESC at an offset up to length - 3 followed by "$B", "$@" or "(I".
  const size_t n = bytes.size();
  if (n < 3) return false;
  const char* p = bytes.data();
  const char* end = p + (n - 2);
  for (const char* q = p; q < end;) {
    const void* hit = std::memchr(q, 0x1B, static_cast<size_t>(end - q));
    if (!hit) return false;
    const char* e = static_cast<const char*>(hit);
    if ((e[1] == '$' && (e[2] == 'B' || e[2] == '@')) || (e[1] == '(' && e[2] == 'I')) return true;
    q = e + 1;
  }
  return false;
}

}  // namespace

uint16_t SystemDefaultLanguageId() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return std::strncmp(value, "zh_CN", 5) == 0 ? kLanguageChinesePrc : kLanguageJapanese;
  }
  return kLanguageJapanese;
}

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  bool multiByte = false;
  size_t i = 0;
  while (true) {
    i = SkipAscii(p, i, n);
    if (i >= n) return multiByte;
    unsigned char b = p[i++];
    int follow;
    if ((b & 0xE0) == 0xC0) follow = 1;
    else if ((b & 0xF0) == 0xE0) follow = 2;
    else if ((b & 0xF8) == 0xF0) follow = 3;
    else return false;
    multiByte = true;
    for (; follow > 0 && i < n; --follow, ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
  }
}

bool IsEuc(std::string_view bytes, uint16_t languageId) {
  if (languageId == kLanguageChinesePrc) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  bool pairSeen = false;
  size_t i = 0;
  while (true) {
    i = SkipAscii(p, i, n);
    if (i >= n) return pairSeen;
    unsigned char b = p[i++];
    if (b == 0x80) continue;
    if (b != 0xFF && (b == 0x8E || b >= 0xA1)) pairSeen = true;
    if (i >= n) return pairSeen && b != 0xFF && (b == 0x8E || b >= 0xA1);
    unsigned char next = p[i];
    if (b == 0x8E) {
      if (next < 0xA0 || next > 0xDF) return false;
    } else if (b >= 0xA1 && b <= 0xFE) {
      if (next < 0xA1 || next > 0xFE) return false;
    } else {
      return false;  // 0x81..0xA0 other than 0x8E, or 0xFF
    }
    ++i;
  }
}

namespace {

#if defined(__SSE2__)
// Sixteen bytes below 0x80 to sixteen units at o.
inline void WidenSixteen(__m128i v, char16_t* o) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
}

// How many whole three-byte sequences (lead E0..EF, two continuation bytes) the sixteen bytes
// start with, at most five.
inline unsigned ThreeByteGroups(__m128i v) {
  const __m128i mask = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
  const __m128i want = _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0);
  const unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), want)));
  // The first failing byte ends the run of whole groups.
  const unsigned failed = static_cast<unsigned>(__builtin_ctz(~ok | 0x8000u));
  return failed / 3;
}

// Decodes five three-byte sequences at p into o, whether or not all of them are whole: the
// caller advances past the ones that are.
inline void DecodeFiveThreeByte(const unsigned char* p, char16_t* o) {
  for (int g = 0; g < 5; ++g, p += 3)
    o[g] = static_cast<char16_t>((p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
}
#endif

// The decoding of Utf8Decode below with SSE2 blocks where there are (every x86-64 has them).
template <bool kCheck>
bool Utf8DecodePortable(std::string_view bytes, std::u16string& out, bool* multiByte) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Every unit takes at least one byte, except that four bytes may make two.
  out.clear();
  CChunkWriter<char16_t> w(out, n);
  char16_t* o = w.Start();
  bool multi = false;
  size_t i = 0;
  while (i < n) {
    if (o > w.Limit()) o = w.Flush(o);
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if ((high & 1) == 0) {
        // ASCII up to the first byte with its high bit: all sixteen are widened, the rest of the
        // slack is overwritten by the next step.
        WidenSixteen(v, o);
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high | 0x10000u));
        o += ascii;
        i += ascii;
        continue;
      }
      // Japanese text: up to five three-byte sequences checked at once.
      if (const unsigned groups = ThreeByteGroups(v)) {
        if constexpr (kCheck) multi = true;
        DecodeFiveThreeByte(p + i, o);
        o += groups;
        i += 3 * groups;
        continue;
      }
    }
#endif
    const Utf8Step step = DecodeOneUtf8<kCheck>(p, i, n, o, multi);
    if (step == Utf8Step::kEnd) break;
    if (kCheck && step == Utf8Step::kInvalid) return false;
  }
  w.Flush(o);
  if (multiByte) *multiByte = multi;
  return true;
}

// Lenient UTF-8 decoding into out. With kCheck it also applies the IsUtf8 test on the way and
// gives up, returning false, at the first byte that fails it; *multiByte then tells whether a
// multi-byte sequence was seen. So detecting and decoding a UTF-8 file is one pass.
template <bool kCheck>
bool Utf8Decode(std::string_view bytes, std::u16string& out, bool* multiByte) {
#if QM_AVX2_PATHS
  if (UseAvx2()) return Utf8DecodeAvx2<kCheck>(bytes, out, multiByte);
#endif
  return Utf8DecodePortable<kCheck>(bytes, out, multiByte);
}

bool HasMark(const unsigned char* p, size_t n) {
  return (p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE) ||
         (n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF);
}

}  // namespace

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  Utf8Decode<false>(bytes, out, nullptr);
  return out;
}

bool DecodeIfUtf8(std::string_view bytes, std::u16string& out, bool* multiByte) {
  return Utf8Decode<true>(bytes, out, multiByte);
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  const size_t units = bytes.size() / 2;  // an odd final byte is ignored
  std::u16string out;
  CChunkWriter<char16_t> w(out, units);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Through the writer's buffer rather than a zero-filled string: the bytes need not be aligned
  // for char16_t, and the text is written once.
  constexpr size_t kStep = CChunkWriter<char16_t>::kChunk - CChunkWriter<char16_t>::kSlack;
  for (size_t done = 0; done < units;) {
    const size_t step = units - done < kStep ? units - done : kStep;
    char16_t* o = w.Start();
    if (!bigEndian) {
      std::memcpy(o, p + 2 * done, step * 2);
    } else {
      for (size_t k = 0; k < step; ++k)
        o[k] = static_cast<char16_t>(p[2 * (done + k)] << 8 | p[2 * (done + k) + 1]);
    }
    w.Flush(o + step);
    done += step;
  }
  return out;
}

namespace {

#if defined(__SSE2__)
// The EUC rows and cells indexed by the low seven bits of both bytes, U+FFFD where a cell has
// no character; what the byte-pair path gives for a pair of bytes A1..FE.
const char16_t* EucPairTable() {
  static const std::unique_ptr<char16_t[]> table = [] {
    const EucDecodeRows& rows = EucDecodeTable();
    auto units = std::make_unique<char16_t[]>(128 * 128);
    for (unsigned b = 0xA1; b <= 0xFE; ++b)
      for (unsigned c = 0xA1; c <= 0xFE; ++c) {
        const char16_t u = rows[b - 0xA1][c - 0xA1];
        units[(b & 0x7F) << 7 | (c & 0x7F)] = u ? u : u'\uFFFD';
      }
    return units;
  }();
  return table.get();
}
#endif

// EUC decoding into out. With kCheck it also applies the IsEuc test on the way (the two walk
// the bytes in the same pairs) and gives up, returning false, at the first byte that fails it
// or at the end when no pair was seen. *lost, when given, is set to the number of bytes and
// pairs dropped or marked U+FFFD: what the text does not hold of the bytes.
template <bool kCheck>
bool EucDecode(std::string_view bytes, std::u16string& out, std::size_t* lost) {
  const EucDecodeRows& table = EucDecodeTable();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  out.clear();
  CChunkWriter<char16_t> w(out, n);
  char16_t* o = w.Start();
  bool pairSeen = false;
  size_t i = 0, dropped = 0;
#if defined(__SSE2__)
  const char16_t* pairs = EucPairTable();
#endif
  while (i < n) {
    if (o > w.Limit()) o = w.Flush(o);
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (p[i] - 1u < 0x7Fu) {
        // ASCII up to the first zero or high byte: all sixteen widened, the slack takes the rest.
        const __m128i stop = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        WidenSixteen(v, o);
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(stop)) | 0x10000u));
        o += ascii;
        i += ascii;
        continue;
      }
      if (p[i] >= 0xA1 && p[i] <= 0xFE) {
        // Bytes A1..FE (as signed, -95..-2) from here on are whole pairs: eight looked up at once.
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-96)), _mm_cmplt_epi8(v, _mm_set1_epi8(-1)));
        const unsigned run = static_cast<unsigned>(__builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(in))));
        if (const unsigned whole = run / 2) {
          for (size_t k = 0; k < 8; ++k) {
            o[k] = pairs[(p[i + 2 * k] & 0x7Fu) << 7 | (p[i + 2 * k + 1] & 0x7Fu)];
            dropped += (o[k] == u'\uFFFD') & (k < whole);
          }
          pairSeen = true;
          o += whole;
          i += 2 * whole;
          continue;
        }
      }
    }
#endif
    uint64_t v;
    if (i + 8 <= n && (v = Load8(p + i), ((v | ((v - 0x0101010101010101ull) & ~v)) & kHighBits) == 0)) {
      for (size_t k = 0; k < 8; ++k) o[k] = p[i + k];  // eight ASCII bytes, none of them zero
      o += 8;
      i += 8;
      continue;
    }
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b != 0) *o++ = b;  // a zero byte is no character of EUC and is dropped
      dropped += b == 0;
      ++i;
      continue;
    }
    if (b == 0x8E) {
      pairSeen = true;
      if (i + 1 >= n) {
        ++dropped;
        break;
      }
      const unsigned char c = p[i + 1];
      if constexpr (kCheck) {
        if (c < 0xA0 || c > 0xDF) return false;
      }
      if (c >= 0xA1 && c <= 0xDF) *o++ = static_cast<char16_t>(c + 0xFEC0);
      else ++dropped;
      i += 2;
    } else if (b >= 0xA1 && b <= 0xFE) {
      pairSeen = true;
      if (i + 1 >= n) {
        ++dropped;
        break;
      }
      const unsigned char c = p[i + 1];
      if (c >= 0xA1 && c <= 0xFE) {
        // A well-formed pair on a cell that has no character: keep a visible mark instead of
        // putting U+0000 into the text.
        const char16_t u = table[b - 0xA1][c - 0xA1];
        *o++ = u ? u : u'\uFFFD';
        dropped += u == 0;
      } else if constexpr (kCheck) {
        return false;
      } else {
        ++dropped;
      }
      i += 2;
    } else {
      if constexpr (kCheck) {
        if (b != 0x80) return false;  // 0x81..0xA0 other than 0x8E, or 0xFF
      }
      ++dropped;
      ++i;
    }
  }
  w.Flush(o);
  if (lost) *lost = dropped;
  return !kCheck || pairSeen;
}

}  // namespace

std::u16string DecodeEuc(std::string_view bytes, std::size_t* lost) {
  std::u16string out;
  EucDecode<false>(bytes, out, lost);
  return out;
}

CTextDecoder::CTextDecoder() : languageId_(SystemDefaultLanguageId()) {}

CTextDecoder::CTextDecoder(uint16_t languageId) : languageId_(languageId) {}

size_t CTextDecoder::DetectEncoding(std::string_view bytes) {
  const size_t n = bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (n < 2) {
    encoding_ = Auto;
    return 0;
  }
  TextEncoding forced = Forced();
  if (forced != Auto) {
    encoding_ = forced;
    // Only a mark that is there is skipped: a file without one starts with its text, and
    // skipping blindly would drop its first character (and a save would lose it for good).
    switch (forced) {
      case Utf16Be: return p[0] == 0xFE && p[1] == 0xFF ? 2 : 0;
      case Utf16Le: return p[0] == 0xFF && p[1] == 0xFE ? 2 : 0;
      case Utf8Bom: return n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
      default: return 0;
    }
  }
  if (p[0] == 0xFE && p[1] == 0xFF) {
    encoding_ = Utf16Be;
    return 2;
  }
  if (p[0] == 0xFF && p[1] == 0xFE) {
    encoding_ = Utf16Le;
    return 2;
  }
  if (n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    encoding_ = Utf8Bom;
    return 3;
  }
  if (IsUtf8(bytes)) encoding_ = Utf8;
  else if (HasJisEscape(bytes)) encoding_ = Jis;
  else if (IsEuc(bytes, languageId_)) encoding_ = Euc;
  else encoding_ = Ansi;
  return 0;
}

void CTextDecoder::Decode(std::string_view bytes) {
  lost_ = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 && Forced() == Auto && !HasMark(p, bytes.size())) {
    DecodeDetected(bytes);
  } else {
    size_t skip = DetectEncoding(bytes);
    DecodeAs(encoding_, bytes.substr(skip < bytes.size() ? skip : bytes.size()));
  }
  const size_t nul = FindUnit(text_.data(), 0, text_.size(), u'\0');
  nulPosition_ = nul < text_.size() ? nul : std::u16string::npos;
}

void CTextDecoder::DecodeAs(TextEncoding encoding, std::string_view body) {
  switch (encoding) {
    case Utf16Be: text_ = DecodeUtf16(body, true); break;
    case Utf16Le: text_ = DecodeUtf16(body, false); break;
    case Utf8Bom:
    case Utf8: text_ = DecodeUtf8(body); break;
    case Euc: text_ = DecodeEuc(body, &lost_); break;
    case Jis: text_ = DecodeJis(body); break;
    case Auto:
    case Ansi:
    default: text_ = AnsiDecode(body, &lost_); break;
  }
}

// The tests of DetectEncoding after the marks, sharing the work with the decoding: the UTF-8
// test runs inside the UTF-8 decoding, and text that is pure ASCII is already decoded for the
// code page too, which maps ASCII to itself.
void CTextDecoder::DecodeDetected(std::string_view bytes) {
  // A JIS file is pure ASCII: when it has a JIS escape, only the plain UTF-8 test can outrank it,
  // and decoding it as UTF-8 first would be wasted.
  if (HasJisEscape(bytes)) {
    if (IsUtf8(bytes)) {
      encoding_ = Utf8;
      text_ = DecodeUtf8(bytes);
    } else {
      encoding_ = Jis;
      text_ = DecodeJis(bytes);
    }
    return;
  }
  bool multiByte = false;
  const bool utf8 = Utf8Decode<true>(bytes, text_, &multiByte);
  if (utf8 && multiByte) {
    encoding_ = Utf8;
  } else if (utf8) {
    encoding_ = Ansi;  // pure ASCII, which the code page maps to itself: already decoded
  } else if (languageId_ != kLanguageChinesePrc && EucDecode<true>(bytes, text_, &lost_)) {
    encoding_ = Euc;
  } else {
    encoding_ = Ansi;
    text_ = AnsiDecode(bytes, &lost_);
  }
}

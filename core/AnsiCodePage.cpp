#include "core/AnsiCodePage.h"

#include "core/ChunkWriter.h"

#include <iconv.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <memory>

namespace {

// Converts one unit of input with iconv; returns false when iconv rejects it. The handle is
// reset after every call so a rejected input leaves no state behind.
bool IconvOne(iconv_t cd, const char* in, size_t inLen, char* out, size_t outCap, size_t* outLen) {
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = inLen;
  size_t outLeft = outCap;
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  *outLen = outCap - outLeft;
  return true;
}

// Decodes bytes (one or two) with the CP932 decoder into exactly one UTF-16 unit, or 0.
char16_t DecodeWith(iconv_t cd, const unsigned char* bytes, size_t n) {
  char out[8];
  size_t outLen = 0;
  if (!IconvOne(cd, reinterpret_cast<const char*>(bytes), n, out, sizeof out, &outLen) || outLen != 2)
    return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                               (static_cast<unsigned char>(out[1]) << 8));
}

void BuildDecodeTables(AnsiCodePageTables& t, iconv_t toUtf16) {
  for (int b = 0; b < 256; ++b) {
    t.isLead[b] = IsSjisLeadByte(static_cast<unsigned char>(b));
    t.single[b] = 0;
    if (b == 0 || t.isLead[b]) continue;
    unsigned char byte = static_cast<unsigned char>(b);
    t.single[b] = DecodeWith(toUtf16, &byte, 1);
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.isLead[lead]) continue;
    for (int trail = 0; trail < 256; ++trail) {
      if (!IsSjisTrailByte(static_cast<unsigned char>(trail))) continue;
      unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.pair[lead * 256 + trail] = DecodeWith(toUtf16, pair, 2);
    }
  }
}

void BuildEncodeTable(AnsiCodePageTables& t, iconv_t fromUtf16) {
  t.encode[0] = 0;
  for (uint32_t u = 1; u < 65536; ++u) {
    t.encode[u] = AnsiCodePageTables::kUnmapped;
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    char out[8];
    size_t outLen = 0;
    if (!IconvOne(fromUtf16, reinterpret_cast<const char*>(in), 2, out, sizeof out, &outLen))
      continue;
    auto b0 = static_cast<unsigned char>(out[0]);
    if (outLen == 1 && b0 != 0) {
      t.encode[u] = b0;
    } else if (outLen == 2 && t.isLead[b0]) {
      t.encode[u] = static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(out[1]));
    }
  }
}

std::unique_ptr<AnsiCodePageTables> BuildTables() {
  auto t = std::make_unique<AnsiCodePageTables>();
  iconv_t toUtf16 = iconv_open("UTF-16LE", "CP932");
  iconv_t fromUtf16 = iconv_open("CP932", "UTF-16LE");
  if (toUtf16 == reinterpret_cast<iconv_t>(-1) || fromUtf16 == reinterpret_cast<iconv_t>(-1)) {
    // Without glibc's CP932 module only ASCII can be converted; everything else becomes "?".
    for (int b = 0; b < 256; ++b) {
      t->isLead[b] = IsSjisLeadByte(static_cast<unsigned char>(b));
      t->single[b] = b < 0x80 ? static_cast<char16_t>(b) : 0;
    }
    for (uint32_t u = 0; u < 65536; ++u)
      t->encode[u] = u < 0x80 ? static_cast<uint16_t>(u) : AnsiCodePageTables::kUnmapped;
  } else {
    BuildDecodeTables(*t, toUtf16);
    BuildEncodeTable(*t, fromUtf16);
  }
  if (toUtf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf16);
  if (fromUtf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf16);
  return t;
}

#if defined(__SSE2__)
// Bytes lo..hi of v as a mask (signed compares on bytes offset by 0x80).
inline __m128i InRange(__m128i biased, int lo, int hi) {
  return _mm_and_si128(_mm_cmpgt_epi8(biased, _mm_set1_epi8(static_cast<char>(lo - 1 - 0x80))),
                       _mm_cmplt_epi8(biased, _mm_set1_epi8(static_cast<char>(hi + 1 - 0x80))));
}

// How many of the sixteen bytes' eight places for pairs, from the first, hold a lead byte
// followed by a byte that can trail it.
inline unsigned WholePairs(__m128i v) {
  const __m128i b = _mm_xor_si128(v, _mm_set1_epi8(-0x80));
  const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(InRange(b, 0x81, 0x9F), InRange(b, 0xE0, 0xFC))));
  const unsigned trail = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(InRange(b, 0x40, 0x7E), InRange(b, 0x80, 0xFC))));
  const unsigned ok = (lead & 0x5555u) | (trail & 0xAAAAu);
  return static_cast<unsigned>(__builtin_ctz(~ok)) / 2;
}
#endif

}  // namespace

const AnsiCodePageTables& AnsiTables() {
  static const std::unique_ptr<AnsiCodePageTables> tables = BuildTables();
  return *tables;
}

std::u16string AnsiDecode(std::string_view bytes, std::size_t* unknown) {
  const AnsiCodePageTables& t = AnsiTables();
  std::size_t unmapped = 0;
  std::u16string result;
  CChunkWriter<char16_t> w(result, bytes.size());
  char16_t* o = w.Start();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    if (o > w.Limit()) o = w.Flush(o);
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (p[i] < 0x80) {
        // ASCII, mapped to itself: all sixteen widened, the slack takes what is not.
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(v)) | 0x10000u));
        o += ascii;
        i += ascii;
        continue;
      }
      if (const unsigned pairs = WholePairs(v)) {
        // Up to eight lead and trail pairs: all eight looked up, as many kept as are whole. A
        // pair the code page leaves unmapped is one unknown character.
        for (size_t k = 0; k < 8; ++k) {
          const char16_t c = t.pair[p[i + 2 * k] * 256 + p[i + 2 * k + 1]];
          o[k] = c ? c : u'?';
          unmapped += (c == 0) & (k < pairs);
        }
        o += pairs;
        i += 2 * pairs;
        continue;
      }
    }
#endif
    uint64_t eight;
    if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0)) {
      // ASCII is mapped to itself by every table build: widen eight bytes at once.
      for (size_t k = 0; k < 8; ++k) o[k] = p[i + k];
      o += 8;
      i += 8;
      continue;
    }
    const unsigned char b = p[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
    } else if (!t.isLead[b]) {
      char16_t c = t.single[b];
      *o++ = c ? c : u'?';
      unmapped += c == 0;
      ++i;
    } else if (i + 1 >= n) {
      *o++ = u'?';
      ++unmapped;
      ++i;
    } else {
      const unsigned char trail = p[i + 1];
      const char16_t c = t.pair[b * 256 + trail];
      if (c) {
        *o++ = c;
        i += 2;
      } else {
        // A pair that is well formed but unmapped is one unknown character; a lead byte followed
        // by a byte that cannot trail is unknown by itself and the next byte is read afresh.
        *o++ = u'?';
        ++unmapped;
        i += IsSjisTrailByte(trail) ? 2 : 1;
      }
    }
  }
  w.Flush(o);
  if (unknown) *unknown = unmapped;
  return result;
}

std::string AnsiEncode(std::u16string_view text, bool* lossy) {
  const AnsiCodePageTables& t = AnsiTables();
  std::string result;
  CChunkWriter<char> w(result, text.size() * 2);
  char* o = w.Start();
  bool lost = false;
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (o > w.Limit()) o = w.Flush(o);
#if defined(__SSE2__)
    if (p[i] < 0x80 && i + 8 <= n) {
      // ASCII, which the code page writes as itself: as many of the next eight units as are
      // ASCII are packed at once (all eight are stored; the slack takes the rest).
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i wide = _mm_cmpgt_epi16(_mm_xor_si128(v, _mm_set1_epi16(-0x8000)), _mm_set1_epi16(0x7F - 0x8000));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(wide)) | 0x10000u)) / 2;
      o += ascii;
      i += ascii;
      continue;
    }
#endif
    const char16_t c = p[i++];
    const uint16_t v = c < 0x80 ? c : t.encode[c];
    if (v == AnsiCodePageTables::kUnmapped) {
      *o++ = '?';
      lost = true;
      continue;
    }
    // One byte, or lead and trail: both stored, the second passed over for a single byte. No
    // branch on the length, which changes all the time in Japanese text.
    const bool pair = v >= 0x100;
    o[0] = static_cast<char>(pair ? v >> 8 : v);
    o[1] = static_cast<char>(v & 0xFF);
    o += 1 + pair;
  }
  w.Flush(o);
  if (lossy) *lossy = lost;
  return result;
}

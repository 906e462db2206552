#include "core/TextEncoder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"
#include "core/EucTables.h"
#include "core/HugePages.h"

void AppendUtf8(std::u16string_view text, std::string& out) {
  CChunkWriter<char> w(out, text.size() * 3);
  auto* o = w.Start();
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  auto put = [&o](uint32_t byte) { *o++ = static_cast<char>(byte); };
  // A step here writes up to 24 bytes, more than the writer's slack: flush that much earlier.
  const char* limit = w.Limit() - 8;
  while (i < n) {
    if (o > limit) o = w.Flush(o);
#if defined(__SSE2__)
    if (i + 8 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i sign = _mm_set1_epi16(-0x8000);
      if (p[i] < 0x80) {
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
        for (size_t k = 0; k < 8; ++k) {
          const uint32_t c = p[i + k];
          o[3 * k] = static_cast<char>(0xE0 | (c >> 12));
          o[3 * k + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          o[3 * k + 2] = static_cast<char>(0x80 | (c & 0x3F));
        }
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
    uint32_t c = p[i++];
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
      uint32_t v = 0x10000 + ((c - 0xD800) << 10) + (p[i++] - 0xDC00u);
      put(0xF0 | (v >> 18));
      put(0x80 | ((v >> 12) & 0x3F));
      put(0x80 | ((v >> 6) & 0x3F));
      put(0x80 | (v & 0x3F));
    } else {
      // Three bytes, unpaired surrogates included: the decoder reads them back as the same unit,
      // so such text survives a save and reopen unchanged and its neighbour is never swallowed.
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  w.Flush(o);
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

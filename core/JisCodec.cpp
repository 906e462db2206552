#include "core/JisCodec.h"

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"

#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char kEsc = 0x1B;

bool IsJisByte(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

// How many bytes at p (n of them) are JIS bytes 0x21..0x7E.
size_t JisByteRun(const unsigned char* p, size_t n) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x21 - 1), above = _mm_set1_epi8(0x7E + 1);
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // Bytes from 0x80 are negative as signed and fail the first test.
    const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(in));
    if (m != 0xFFFF) return k + static_cast<size_t>(__builtin_ctz(~m));
  }
#endif
  while (k < n && IsJisByte(p[k])) ++k;
  return k;
}

// How many bytes at p (n of them) are below 0x80 and not ESC.
size_t AsciiRun(const unsigned char* p, size_t n) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i esc = _mm_set1_epi8(kEsc);
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, esc))));
    if (m != 0) return k + static_cast<size_t>(__builtin_ctz(m));
  }
#endif
  while (k < n && p[k] < 0x80 && p[k] != kEsc) ++k;
  return k;
}

// The JIS reading rules, handing Shift-JIS output to a sink: sink.Byte(b) for a single byte,
// sink.Pair(j1, j2) for a complete kanji pair (whose Shift-JIS form is JisPairToSjis(j1, j2)).
// The sink is asked for room (sink.Room()) before each step, which writes at most 3 bytes.
template <typename Sink>
void WalkJis(std::string_view bytes, Sink& sink) {
  enum class Mode { Ascii, Kanji, Kana };
  Mode mode = Mode::Ascii;
  int escape = 0;  // 0 none, 1 after ESC, 2 after ESC and the remembered byte
  unsigned char escByte = 0;
  int held = -1;

  auto flushHeld = [&] {
    if (held >= 0) sink.Byte(static_cast<unsigned char>(held));
    held = -1;
  };
  auto ordinary = [&](unsigned char b) {
    if (mode == Mode::Ascii) {
      sink.Byte(b);
    } else if (mode == Mode::Kana) {
      flushHeld();
      sink.Byte(b >= 0x21 && b <= 0x5F ? static_cast<unsigned char>(b | 0x80) : b);
    } else if (IsJisByte(b)) {
      if (held < 0) {
        held = b;
      } else {
        sink.Pair(static_cast<unsigned char>(held), b);
        held = -1;
      }
    } else {
      flushHeld();
      sink.Byte(b);
    }
  };

  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // A whole escape that changes the mode, taken in one step: sets the mode, moves i to its
  // last byte and returns true. Anything else goes through the escape states byte by byte.
  auto knownEscape = [&](size_t& i) {
    if (i + 2 >= n) return false;
    const unsigned char e1 = p[i + 1], e2 = p[i + 2];
    if (e1 == '$' && (e2 == 'B' || e2 == '@')) mode = Mode::Kanji;
    else if (e1 == '(' && (e2 == 'B' || e2 == 'J' || e2 == 'H')) mode = Mode::Ascii;
    else if (e1 == '(' && e2 == 'I') mode = Mode::Kana;
    else return false;
    i += 2;
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    sink.Room();
    const unsigned char b = p[i];
    if (escape == 1) {
      if (b == '$' || b == '(') {
        escByte = b;
        escape = 2;
      } else {
        sink.Byte(kEsc);
        sink.Byte(b);
        escape = 0;
      }
    } else if (escape == 2) {
      escape = 0;
      if (escByte == '$' && (b == 'B' || b == '@')) {
        mode = Mode::Kanji;
      } else if (escByte == '(' && (b == 'B' || b == 'J' || b == 'H')) {
        mode = Mode::Ascii;
      } else if (escByte == '(' && b == 'I') {
        mode = Mode::Kana;
      } else {
        sink.Byte(kEsc);
        sink.Byte(escByte);
        ordinary(b);
      }
    } else if (b == kEsc) {
      flushHeld();
      if (!knownEscape(i)) escape = 1;
    } else if (mode == Mode::Kanji && held < 0) {
      // The common case: whole kanji pairs until the next escape or line end.
      const size_t pairs = JisByteRun(p + i, n - i) / 2;
      sink.Pairs(p + i, pairs, n - i);
      i += 2 * pairs;
      if (i < n) {
        sink.Room();
        if (p[i] == kEsc) {
          if (!knownEscape(i)) escape = 1;
        }
        else ordinary(p[i]);
      }
    } else if (mode == Mode::Ascii && b != kEsc && b < 0x80 && sink.Plain()) {
      // Text between escapes: copied as a run.
      const size_t run = AsciiRun(p + i, n - i);
      sink.Bytes(p + i, run, n - i);
      i += run - 1;
    } else {
      ordinary(b);
    }
  }
}

// Collects the Shift-JIS bytes.
class SjisSink {
public:
  explicit SjisSink(std::string& out, size_t bound) : w_(out, bound), o_(w_.Start()) {}
  void Room() {
    if (o_ > w_.Limit()) o_ = w_.Flush(o_);
  }
  void Byte(unsigned char b) { *o_++ = static_cast<char>(b); }
  void Pair(unsigned char j1, unsigned char j2) {
    const uint16_t s = JisPairToSjis(j1, j2);
    *o_++ = static_cast<char>(s >> 8);
    *o_++ = static_cast<char>(s & 0xFF);
  }
  bool Plain() const { return true; }
  void Bytes(const unsigned char* p, size_t n, size_t) {
    w_.Flush(o_);
    w_.Append(reinterpret_cast<const char*>(p), n);
    o_ = w_.Start();
  }
  void Pairs(const unsigned char* p, size_t count, size_t) {
    for (size_t k = 0; k < count; ++k, p += 2) {
      Room();
      Pair(p[0], p[1]);
    }
  }
  void Finish() { w_.Flush(o_); }

private:
  CChunkWriter<char> w_;
  char* o_;
};

// Reads the Shift-JIS bytes through the ANSI code page as they come, exactly as AnsiDecode
// reads them all at once; a kanji pair met at a character boundary is looked up directly.
class Utf16Sink {
public:
  Utf16Sink(std::u16string& out, size_t bound) : t_(AnsiTables()), w_(out, bound), o_(w_.Start()) {}
  void Room() {
    if (o_ > w_.Limit()) o_ = w_.Flush(o_);
  }
  void Byte(unsigned char b) {
    if (lead_ >= 0) {
      const auto lead = static_cast<unsigned char>(lead_);
      lead_ = -1;
      const char16_t c = t_.pair[lead * 256 + b];
      *o_++ = c ? c : u'?';
      if (c || IsSjisTrailByte(b)) return;
      // A byte that cannot trail is read afresh after the lone lead byte.
    }
    if (b < 0x80) {
      *o_++ = b;
    } else if (t_.isLead[b]) {
      lead_ = b;
    } else {
      const char16_t c = t_.single[b];
      *o_++ = c ? c : u'?';
    }
  }
  void Pair(unsigned char j1, unsigned char j2) {
    const uint16_t s = JisPairToSjis(j1, j2);
    if (lead_ >= 0) {
      Byte(static_cast<unsigned char>(s >> 8));
      Byte(static_cast<unsigned char>(s & 0xFF));
      return;
    }
    // The lead byte of a JIS pair always leads and its trail byte always trails.
    const char16_t c = t_.pair[s];
    *o_++ = c ? c : u'?';
  }
  // Whether no Shift-JIS lead byte is waiting for its trail byte.
  bool Plain() const { return lead_ < 0; }
  // n bytes below 0x80, while Plain: each is its own character. avail bytes can be read at p.
  // Where sixteen can be read, sixteen are widened whatever n is and the slack takes the rest:
  // no loop whose length changes with every run.
  void Bytes(const unsigned char* p, size_t n, size_t avail) {
    while (n > 0) {
      Room();
      const size_t step = n < 16 ? n : 16;
#if defined(__SSE2__)
      if (avail >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o_), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o_ + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
      } else
#endif
      {
        for (size_t k = 0; k < step; ++k) o_[k] = p[k];
      }
      o_ += step;
      p += step;
      n -= step;
      avail -= step;
    }
  }
  // count whole kanji pairs; avail bytes can be read at p. Eight pairs are looked up at a time
  // where sixteen bytes can be read, whatever count is (as Bytes does).
  void Pairs(const unsigned char* p, size_t count, size_t avail) {
    for (; count > 0 && lead_ >= 0; --count, p += 2, avail -= 2) {
      Room();
      Pair(p[0], p[1]);
    }
    const char16_t* table = JisTable();
    while (count > 0) {
      Room();
      const size_t step = count < 8 ? count : 8;
      if (avail >= 16) {
        for (size_t k = 0; k < 8; ++k) o_[k] = table[(p[2 * k] & 0x7Fu) << 7 | (p[2 * k + 1] & 0x7Fu)];
      } else {
        for (size_t k = 0; k < step; ++k) o_[k] = table[(p[2 * k] & 0x7Fu) << 7 | (p[2 * k + 1] & 0x7Fu)];
      }
      o_ += step;
      p += 2 * step;
      count -= step;
      avail -= 2 * step;
    }
  }
  void Finish() {
    if (lead_ >= 0) *o_++ = u'?';
    w_.Flush(o_);
  }

private:
  // The character of every JIS X 0208 row and cell through the code page, "?" where it has
  // none: what Pair gives when no lead byte is waiting. Indexed by the two bytes' low seven
  // bits, so that a lookup past the end of a run reads the table, not past it.
  static const char16_t* JisTable() {
    static const std::unique_ptr<char16_t[]> table = [] {
      const AnsiCodePageTables& t = AnsiTables();
      auto units = std::make_unique<char16_t[]>(128 * 128);
      for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1)
        for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
          const char16_t c = t.pair[JisPairToSjis(static_cast<unsigned char>(j1), static_cast<unsigned char>(j2))];
          units[j1 << 7 | j2] = c ? c : u'?';
        }
      return units;
    }();
    return table.get();
  }

  const AnsiCodePageTables& t_;
  CChunkWriter<char16_t> w_;
  char16_t* o_;
  int lead_ = -1;
};

}  // namespace

std::string JisToSjis(std::string_view bytes) {
  // No byte of input makes more than one byte of output, counting a held byte where it was read.
  std::string result;
  SjisSink sink(result, bytes.size());
  WalkJis(bytes, sink);
  sink.Finish();
  return result;
}

std::u16string DecodeJis(std::string_view bytes) {
  std::u16string result;
  Utf16Sink sink(result, bytes.size());
  WalkJis(bytes, sink);
  sink.Finish();
  return result;
}

// For each Shift-JIS pair with a lead byte from F0 (no JIS X 0208 row, so no 7-bit form), the
// pair with a lead byte below F0 that the code page reads as the same character; 0 when there
// is none. Code page 932 writes its IBM extensions with leads FA to FC, and every one of them
// has such a twin, most among the NEC-selected rows 89 to 92 (leads ED and EE); the user area
// (leads F0 to F9) has none. Where a character has several twins the lowest pair is taken.
uint16_t JisRowTwin(uint16_t sjis) {
  static const std::unique_ptr<uint16_t[]> table = [] {
    const AnsiCodePageTables& t = AnsiTables();
    auto lowest = std::make_unique<uint16_t[]>(65536);
    for (unsigned code = 0xEFFC; code >= 0x8140; --code) {
      const char16_t c = t.pair[code];
      if (c != 0 && IsSjisLeadByte(static_cast<unsigned char>(code >> 8))) {
        lowest[c] = static_cast<uint16_t>(code);
      }
    }
    auto twins = std::make_unique<uint16_t[]>(0x1000);
    for (unsigned code = 0xF000; code <= 0xFFFF; ++code) {
      const char16_t c = t.pair[code];
      twins[code - 0xF000] = c != 0 ? lowest[c] : 0;
    }
    return twins;
  }();
  return sjis >= 0xF000 ? table[sjis - 0xF000] : sjis;
}

char* CJisWriter::Switch(Mode mode, char* o) {
  if (mode_ == mode) return o;
  mode_ = mode;
  *o++ = static_cast<char>(kEsc);
  *o++ = mode == Mode::Kana ? '(' : mode == Mode::Kanji ? '$' : '(';
  *o++ = mode == Mode::Kana ? 'I' : 'B';
  return o;
}

bool CJisWriter::Write(std::string_view sjis, std::string& out) {
  bool complete = true;
  // At most three bytes of escape and two of text per input byte pair.
  CChunkWriter<char> w(out, sjis.size() * 2 + sjis.size() / 2 + 8);
  char* o = w.Start();
  for (char ch : sjis) {
    if (o > w.Limit()) o = w.Flush(o);
    auto b = static_cast<unsigned char>(ch);
    if (heldLead_ >= 0) {
      auto lead = static_cast<unsigned char>(heldLead_);
      heldLead_ = -1;
      if (b < 0x40) {
        o = Switch(Mode::Ascii, o);
        *o++ = static_cast<char>(lead);
        *o++ = static_cast<char>(b);
      } else {
        const uint16_t pair = JisRowTwin(static_cast<uint16_t>(lead << 8 | b));
        if (pair == 0) {
          // No JIS X 0208 row holds the character: a 7-bit stream cannot carry it.
          complete = false;
          o = Switch(Mode::Ascii, o);
          *o++ = '?';
          continue;
        }
        o = Switch(Mode::Kanji, o);
        const uint16_t j = SjisPairToJis(static_cast<unsigned char>(pair >> 8),
                                         static_cast<unsigned char>(pair & 0xFF));
        *o++ = static_cast<char>(j >> 8);
        *o++ = static_cast<char>(j & 0xFF);
      }
    } else if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) {
      heldLead_ = b;
    } else if (b >= 0xA0 && b <= 0xDF) {
      o = Switch(Mode::Kana, o);
      *o++ = static_cast<char>(b - 0x80);
    } else {
      o = Switch(Mode::Ascii, o);
      *o++ = static_cast<char>(b);
    }
  }
  w.Flush(o);
  return complete;
}

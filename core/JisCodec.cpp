#include "core/JisCodec.h"

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

bool IsJisByte(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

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
      escape = 1;
    } else if (mode == Mode::Kanji && held < 0) {
      // The common case: whole kanji pairs until the next escape or line end.
      while (i + 1 < n && IsJisByte(p[i]) && IsJisByte(p[i + 1])) {
        sink.Room();
        sink.Pair(p[i], p[i + 1]);
        i += 2;
      }
      if (i < n) {
        if (p[i] == kEsc) escape = 1;
        else ordinary(p[i]);
      }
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
  void Finish() {
    if (lead_ >= 0) *o_++ = u'?';
    w_.Flush(o_);
  }

private:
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
        o = Switch(Mode::Kanji, o);
        if (lead >= 0xF0) complete = false;
        uint16_t j = SjisPairToJis(lead, b);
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

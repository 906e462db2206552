#include "core/JisCodec.h"

#include "core/AnsiCodePage.h"
#include "core/ChunkWriter.h"

namespace {

constexpr char kEsc = 0x1B;

}  // namespace

std::string JisToSjis(std::string_view bytes) {
  enum class Mode { Ascii, Kanji, Kana };
  Mode mode = Mode::Ascii;
  int escape = 0;  // 0 none, 1 after ESC, 2 after ESC and the remembered byte
  char escByte = 0;
  int held = -1;
  // No byte of input makes more than one byte of output, counting a held byte where it was read.
  std::string result;
  CChunkWriter<char> w(result, bytes.size());
  char* o = w.Start();

  auto ordinary = [&](unsigned char b) {
    if (mode == Mode::Ascii) {
      *o++ = static_cast<char>(b);
    } else if (mode == Mode::Kana) {
      if (held >= 0) *o++ = static_cast<char>(held);
      held = -1;
      *o++ = static_cast<char>(b >= 0x21 && b <= 0x5F ? b | 0x80 : b);
    } else if (b >= 0x21 && b <= 0x7E) {
      if (held < 0) {
        held = b;
      } else {
        uint16_t sjis = JisPairToSjis(static_cast<unsigned char>(held), b);
        *o++ = static_cast<char>(sjis >> 8);
        *o++ = static_cast<char>(sjis & 0xFF);
        held = -1;
      }
    } else {
      if (held >= 0) *o++ = static_cast<char>(held);
      held = -1;
      *o++ = static_cast<char>(b);
    }
  };

  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    if (o > w.Limit()) o = w.Flush(o);
    unsigned char b = p[i];
    if (escape == 0 && b != kEsc) {
      // The common case: whole kanji pairs, or plain ASCII, until the next escape.
      if (mode == Mode::Kanji && held < 0) {
        while (i + 1 < n && p[i] >= 0x21 && p[i] <= 0x7E && p[i + 1] >= 0x21 && p[i + 1] <= 0x7E) {
          if (o > w.Limit()) o = w.Flush(o);
          uint16_t sjis = JisPairToSjis(p[i], p[i + 1]);
          *o++ = static_cast<char>(sjis >> 8);
          *o++ = static_cast<char>(sjis & 0xFF);
          i += 2;
        }
        if (i >= n) break;
        b = p[i];
        if (b == kEsc) {
          escape = 1;
          continue;
        }
      } else if (mode == Mode::Ascii) {
        while (i < n && p[i] != kEsc) {
          if (o > w.Limit()) o = w.Flush(o);
          *o++ = static_cast<char>(p[i++]);
        }
        if (i >= n) break;
        escape = 1;
        continue;
      }
      ordinary(b);
      continue;
    }
    if (escape == 1) {
      if (b == '$' || b == '(') {
        escByte = static_cast<char>(b);
        escape = 2;
      } else {
        *o++ = kEsc;
        *o++ = static_cast<char>(b);
        escape = 0;
      }
      continue;
    }
    if (escape == 2) {
      escape = 0;
      if (escByte == '$' && (b == 'B' || b == '@')) {
        mode = Mode::Kanji;
      } else if (escByte == '(' && (b == 'B' || b == 'J' || b == 'H')) {
        mode = Mode::Ascii;
      } else if (escByte == '(' && b == 'I') {
        mode = Mode::Kana;
      } else {
        *o++ = kEsc;
        *o++ = escByte;
        ordinary(b);
      }
      continue;
    }
    // An ESC: a held first byte is written out before it.
    if (held >= 0) *o++ = static_cast<char>(held);
    held = -1;
    escape = 1;
  }
  w.Flush(o);
  return result;
}

char* CJisWriter::Switch(Mode mode, char* o) {
  if (mode_ == mode) return o;
  mode_ = mode;
  *o++ = kEsc;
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

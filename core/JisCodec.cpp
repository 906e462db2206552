#include "core/JisCodec.h"

#include "core/AnsiCodePage.h"

namespace {

constexpr char kEsc = 0x1B;

}  // namespace

std::string JisToSjis(std::string_view bytes) {
  enum class Mode { Ascii, Kanji, Kana };
  Mode mode = Mode::Ascii;
  int escape = 0;  // 0 none, 1 after ESC, 2 after ESC and the remembered byte
  char escByte = 0;
  int held = -1;
  std::string out;
  out.reserve(bytes.size());

  auto ordinary = [&](unsigned char b) {
    if (mode == Mode::Ascii) {
      out.push_back(static_cast<char>(b));
    } else if (mode == Mode::Kana) {
      if (held >= 0) out.push_back(static_cast<char>(held));
      held = -1;
      out.push_back(static_cast<char>(b >= 0x21 && b <= 0x5F ? b | 0x80 : b));
    } else if (b >= 0x21 && b <= 0x7E) {
      if (held < 0) {
        held = b;
      } else {
        uint16_t s = JisPairToSjis(static_cast<unsigned char>(held), b);
        out.push_back(static_cast<char>(s >> 8));
        out.push_back(static_cast<char>(s & 0xFF));
        held = -1;
      }
    } else {
      if (held >= 0) out.push_back(static_cast<char>(held));
      held = -1;
      out.push_back(static_cast<char>(b));
    }
  };

  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (escape == 1) {
      if (b == '$' || b == '(') {
        escByte = static_cast<char>(b);
        escape = 2;
      } else {
        out.push_back(kEsc);
        out.push_back(static_cast<char>(b));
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
        out.push_back(kEsc);
        out.push_back(escByte);
        ordinary(b);
      }
      continue;
    }
    if (b == kEsc) {
      if (held >= 0) out.push_back(static_cast<char>(held));
      held = -1;
      escape = 1;
      continue;
    }
    ordinary(b);
  }
  return out;
}

void CJisWriter::Switch(Mode mode, std::string& out) {
  if (mode_ == mode) return;
  mode_ = mode;
  out.push_back(kEsc);
  out.append(mode == Mode::Kanji ? "$B" : mode == Mode::Kana ? "(I" : "(B");
}

bool CJisWriter::Write(std::string_view sjis, std::string& out) {
  bool complete = true;
  out.reserve(out.size() + sjis.size() + sjis.size() / 4);
  for (char ch : sjis) {
    auto b = static_cast<unsigned char>(ch);
    if (heldLead_ >= 0) {
      auto lead = static_cast<unsigned char>(heldLead_);
      heldLead_ = -1;
      if (b < 0x40) {
        Switch(Mode::Ascii, out);
        out.push_back(static_cast<char>(lead));
        out.push_back(static_cast<char>(b));
      } else {
        Switch(Mode::Kanji, out);
        if (lead >= 0xF0) complete = false;
        uint16_t j = SjisPairToJis(lead, b);
        out.push_back(static_cast<char>(j >> 8));
        out.push_back(static_cast<char>(j & 0xFF));
      }
    } else if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) {
      heldLead_ = b;
    } else if (b >= 0xA0 && b <= 0xDF) {
      Switch(Mode::Kana, out);
      out.push_back(static_cast<char>(b - 0x80));
    } else {
      Switch(Mode::Ascii, out);
      out.push_back(static_cast<char>(b));
    }
  }
  return complete;
}

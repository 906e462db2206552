#pragma once
// 7-bit JIS (ISO-2022-JP style escapes) to and from Shift-JIS bytes. The Jis encoding reads and
// writes through these and the ANSI code page.

#include <cstdint>
#include <string>
#include <string_view>

// The Shift-JIS double byte (lead << 8 | trail) of a JIS X 0208 row and cell given as bytes
// 0x21..0x7E, by the standard arithmetic.
constexpr uint16_t JisPairToSjis(unsigned char j1, unsigned char j2) {
  unsigned s1 = ((j1 + 1u) >> 1) + (j1 <= 0x5E ? 0x70u : 0xB0u);
  unsigned s2 = (j1 & 1) ? j2 + (j2 < 0x60 ? 0x1Fu : 0x20u) : j2 + 0x7Eu;
  return static_cast<uint16_t>((s1 & 0xFF) << 8 | (s2 & 0xFF));
}

// The inverse: a Shift-JIS lead and trail byte (trail at least 0x40) to the JIS bytes.
constexpr uint16_t SjisPairToJis(unsigned char s1, unsigned char s2) {
  unsigned j1 = (s1 - (s1 < 0xA0 ? 0x70u : 0xB0u)) * 2u;
  unsigned j2;
  if (s2 < 0x9F) {
    j1 -= 1;
    j2 = s2 - (s2 >= 0x80 ? 0x20u : 0x1Fu);
  } else {
    j2 = s2 - 0x7Eu;
  }
  return static_cast<uint16_t>((j1 & 0xFF) << 8 | (j2 & 0xFF));
}

// JIS bytes to Shift-JIS bytes. Escapes ESC $ B and ESC $ @ select kanji, ESC ( I half-width
// kana, ESC ( B, J and H ASCII; an unknown escape is passed through as its bytes. A kanji first
// byte still held at the end is dropped.
std::string JisToSjis(std::string_view bytes);
// JIS bytes straight to UTF-16: the same as AnsiDecode(JisToSjis(bytes)) in one pass.
std::u16string DecodeJis(std::string_view bytes);

// Shift-JIS bytes to JIS. The writer keeps its mode between calls so text written in pieces
// gets the escapes it needs; a new writer starts in ASCII. No escape back to ASCII is added at
// the end. A pair with no JIS X 0208 row (lead F0 and up: code page 932's IBM extensions and
// user area) is written through its twin below F0, the pair the code page reads as the same
// character (JisRowTwin), so IBM extension characters come back unchanged through the
// NEC-selected rows 89 to 92. A pair without a twin becomes "?" and Write returns false.
uint16_t JisRowTwin(uint16_t sjis);  // 0 when there is none; pairs below F000 are their own
class CJisWriter {
public:
  bool Write(std::string_view sjis, std::string& out);

private:
  enum class Mode { Ascii, Kanji, Kana };
  // Writes the escape into the new mode, if it is one; returns the next write position.
  char* Switch(Mode mode, char* o);
  Mode mode_ = Mode::Ascii;
  int heldLead_ = -1;
};

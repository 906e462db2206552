/*
 * ReferenceJisToSjis switches among ASCII, two-byte kanji and one-byte kana modes on the escapes
 * ESC $ B or @, ESC ( B, J or H, and ESC ( I. It converts each kanji pair with JisPairToSjis and
 * copies unknown escapes as they stand.
 */
#pragma once
// The JIS reading rules one byte at a time, for tests that hold the fast readers to them.

#include <cstdint>
#include <string>

#include "core/JisCodec.h"

// The JIS reading rules one byte at a time, without the fast paths of JisToSjis.
inline std::string ReferenceJisToSjis(const std::string& bytes) {
  // escape counts the escape bytes seen so far, from 0 to 2. held keeps the first byte of a kanji
  // pair, or -1 when none is waiting.
  enum { kAscii, kKanji, kKana } mode = kAscii;
  int escape = 0, held = -1;
  char escByte = 0;
  std::string out;
  auto ordinary = [&](unsigned char b) {
    if (mode == kAscii) {
      out += static_cast<char>(b);
    } else if (mode == kKana) {
      if (held >= 0) out += static_cast<char>(held);
      held = -1;
      // In kana mode, bytes 0x21 to 0x5F get their top bit set, so 0x31 becomes 0xB1; any other
      // byte passes unchanged.
      out += static_cast<char>(b >= 0x21 && b <= 0x5F ? b | 0x80 : b);
    } else if (b >= 0x21 && b <= 0x7E) {
      if (held < 0) {
        held = b;
        return;
      }
      uint16_t s = JisPairToSjis(static_cast<unsigned char>(held), b);
      out += static_cast<char>(s >> 8);
      out += static_cast<char>(s & 0xFF);
      held = -1;
    } else {
      // In kanji mode, a byte outside 0x21 to 0x7E ends a pair early. The held byte and this byte
      // are then copied as they are.
      if (held >= 0) out += static_cast<char>(held);
      held = -1;
      out += static_cast<char>(b);
    }
  };
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (escape == 1) {
      if (b == '$' || b == '(') {
        escByte = ch;
        escape = 2;
      } else {
        // ESC followed by anything but $ or ( is copied with that byte, and the mode stays as it
        // was.
        out += '\x1B';
        out += ch;
        escape = 0;
      }
    } else if (escape == 2) {
      escape = 0;
      if (escByte == '$' && (b == 'B' || b == '@')) mode = kKanji;
      else if (escByte == '(' && (b == 'B' || b == 'J' || b == 'H')) mode = kAscii;
      else if (escByte == '(' && b == 'I') mode = kKana;
      else {
        // An unknown third byte copies ESC and the second byte, then reads the third byte as an
        // ordinary byte in the current mode.
        out += '\x1B';
        out += escByte;
        ordinary(b);
      }
    } else if (b == 0x1B) {
      // An escape writes a half-read kanji pair out as its single byte before the escape starts.
      if (held >= 0) out += static_cast<char>(held);
      held = -1;
      escape = 1;
    } else {
      ordinary(b);
    }
  }
  return out;
}

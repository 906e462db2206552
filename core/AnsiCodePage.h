#pragma once
// The system ANSI code page of the program: code page 932 (Shift-JIS as Windows extends it).
// Every conversion between ANSI bytes and UTF-16 goes through here: the Ansi and Jis encodings,
// ANSI settings and definition files, the character-code indicator.
//
// The mapping is glibc iconv's "CP932", read once into lookup tables on first use (thread-safe),
// so no conversion calls iconv per character. Bytes or characters the code page cannot map
// become "?".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes to UTF-16. A lead byte followed by a byte that completes no mapped pair, a lead byte at
// the end, and a single byte the code page leaves unmapped each give one "?". A zero byte gives
// U+0000 (callers that must not store NUL check for it). *unknown, when given, is set to the
// number of those "?", each standing for bytes that had no character.
std::u16string AnsiDecode(std::string_view bytes, std::size_t* unknown = nullptr);

// UTF-16 to bytes. A code unit the code page cannot express (and each half of a surrogate
// pair) becomes "?"; *lossy is set to whether that happened.
std::string AnsiEncode(std::u16string_view text, bool* lossy = nullptr);

// The raw tables, for the codecs built on the code page (EUC tables, JIS, the benchmarks).
struct AnsiCodePageTables {
  // Single bytes: the character, or 0 when the byte is a lead byte or unmapped (byte 0 maps to
  // U+0000 and is no lead byte). isLead[b] marks the lead bytes of double-byte pairs.
  char16_t single[256];
  bool isLead[256];
  // Double-byte pairs indexed by lead * 256 + trail; 0 where the pair is unmapped.
  char16_t pair[256 * 256];
  // UTF-16 code unit to bytes: a value below 0x100 is one byte, otherwise lead << 8 | trail.
  // kUnmapped where the code page has no form for the unit.
  static constexpr uint16_t kUnmapped = 0xFFFF;
  uint16_t encode[65536];
};
const AnsiCodePageTables& AnsiTables();

// Shift-JIS lead and trail byte ranges of code page 932.
constexpr bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsSjisTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

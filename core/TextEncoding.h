#pragma once
// The eight text encodings a file can be read or written in, shared by the document, the batch
// run, list and script loading and qmorph. The values are stored in settings: never renumber.

#include <cstdint>
#include <string_view>

enum TextEncoding : int32_t {
  Auto = 0,     // detect on open; a document that still carries it saves as Utf8Bom
  Utf16Be = 1,  // UTF-16 big-endian, mark FE FF
  Utf16Le = 2,  // UTF-16 little-endian, mark FF FE
  Utf8Bom = 3,  // UTF-8 with mark EF BB BF
  Utf8 = 4,     // UTF-8 without mark
  Ansi = 5,     // the ANSI code page (code page 932, Shift-JIS), see AnsiCodePage.h
  Euc = 6,      // EUC-JP by our own tables, see EucTables.h
  Jis = 7,      // 7-bit JIS with escape sequences, converted through Shift-JIS
};

inline constexpr int kTextEncodingCount = 8;

// True for the values 0 to 7.
constexpr bool IsValidTextEncoding(int32_t value) { return value >= 0 && value < kTextEncodingCount; }

// The status-bar text of an encoding: "????" for Auto, "UNICODE BIG", "UNICODE", "UTF8_BOM",
// "UTF8", "EUC", "JIS", and "ANSIC" for Ansi and for any value outside the table.
std::u16string_view EncodingStatusText(int32_t encoding);

// Menu texts and command ids of the two encoding menus ("Specified Encoding" for opening,
// "Encoding" for saving). The open menu lists Auto first; the save menu has no Auto item
// (saveCommand 0, empty saveText).
struct EncodingMenuItem {
  TextEncoding encoding;
  std::u16string_view openText;
  int openCommand;
  std::u16string_view saveText;
  int saveCommand;
};
// The eight items in menu order: Auto, UTF-16 BE, UTF-16 LE, UTF-8 with mark, UTF-8, ANSI, EUC,
// JIS.
const EncodingMenuItem* EncodingMenuItems();

// The encoding every later decoding is forced to (documents, batch run, script files), or Auto
// to detect. Process-wide, Auto at start; safe to read from any thread.
TextEncoding GetForcedOpenEncoding();
void SetForcedOpenEncoding(TextEncoding encoding);

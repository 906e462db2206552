#pragma once
// Bytes of a whole file to UTF-16 text: detection of the encoding (or the forced open
// encoding), then one table-driven pass per encoding.
//
// Detection, in this order: fewer than 2 bytes -> Auto (decoded as ANSI, whatever is forced);
// a forced encoding; marks FE FF, FF FE, EF BB BF; IsUtf8; an ESC $B, ESC $@ or ESC (I -> Jis;
// IsEuc; otherwise Ansi.
//
// The text store cannot hold U+0000, and text cut at a NUL would be written back short. So the
// decoder never cuts: it keeps the whole decoded text and reports where the first U+0000 is;
// callers that store or rewrite the text refuse it (see CScribewrenDoc::Open).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/TextEncoding.h"

inline constexpr uint16_t kLanguageJapanese = 0x0411;
inline constexpr uint16_t kLanguageChinesePrc = 0x0804;

// The default language of the system, from LC_ALL, LC_CTYPE or LANG (the first one set): a
// locale starting with "zh_CN" gives Chinese (PRC), anything else Japanese.
uint16_t SystemDefaultLanguageId();

// True when the bytes are plausibly UTF-8 with at least one multi-byte sequence. Lenient: no
// check for overlong forms, surrogates or values past U+10FFFF; a sequence cut by the end
// passes.
bool IsUtf8(std::string_view bytes);
// True when the bytes are plausibly EUC-JP and hold at least one EUC pair (so pure ASCII is
// not EUC); always false for Chinese (PRC) systems.
bool IsEuc(std::string_view bytes, uint16_t languageId);

// The decoders of each encoding, after any mark has been skipped.
std::u16string DecodeUtf8(std::string_view bytes);
// Decodes bytes into out (replacing what it held) as detection and decoding take UTF-8
// together: false, with out incomplete, at the first byte that tells they are no UTF-8.
// *multiByte tells whether a multi-byte sequence was seen (pure ASCII is read as ANSI).
bool DecodeIfUtf8(std::string_view bytes, std::u16string& out, bool* multiByte);
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian);
// *lost, when given, is set to the number of bytes and pairs the text does not hold: dropped,
// or marked U+FFFD for a cell that has no character.
std::u16string DecodeEuc(std::string_view bytes, std::size_t* lost = nullptr);

class CTextDecoder {
public:
  CTextDecoder();                             // language from the environment
  explicit CTextDecoder(uint16_t languageId);  // for tests and callers that know better

  // Detects (or takes the forced choice) and decodes the whole buffer. The decoder keeps its
  // own copy of the result; the input need not outlive the call.
  void Decode(std::string_view bytes);
  void Decode(const char* bytes, size_t length) { Decode(std::string_view(bytes, length)); }

  // Decodes as `encoding` (Auto: detects) from now on, whatever "Specified Encoding" says; for
  // reading one file again in an encoding of the caller's choice.
  void ChooseEncoding(TextEncoding encoding) { choice_ = encoding; }

  // Sets encoding() from the bytes and returns how many leading bytes are a mark to skip.
  size_t DetectEncoding(std::string_view bytes);

  TextEncoding encoding() const { return encoding_; }
  const std::u16string& text() const { return text_; }
  std::u16string TakeText() { return std::move(text_); }

  // Whether the decoded text holds a U+0000, and the offset of the first one (npos if none).
  bool containsNul() const { return nulPosition_ != std::u16string::npos; }
  size_t nulPosition() const { return nulPosition_; }
  // How many characters of Shift-JIS or EUC-JP bytes the text does not hold: bytes that are
  // no character of the encoding, dropped or read as "?" or U+FFFD. 0 for the other encodings.
  size_t lost() const { return lost_; }

  uint16_t languageId() const { return languageId_; }

private:
  uint16_t languageId_;
  TextEncoding encoding_ = Auto;
  std::u16string text_;
  size_t nulPosition_ = std::u16string::npos;
  size_t lost_ = 0;
  std::optional<TextEncoding> choice_;

  TextEncoding Forced() const { return choice_ ? *choice_ : GetForcedOpenEncoding(); }

  void DecodeAs(TextEncoding encoding, std::string_view body);
  void DecodeDetected(std::string_view bytes);
};

#include "core/TextDecoder.h"

#include <cstdlib>
#include <cstring>

#include "core/AnsiCodePage.h"
#include "core/EucTables.h"
#include "core/JisCodec.h"

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Offset of the first byte at or after i that has its high bit set (n when none).
size_t SkipAscii(const unsigned char* p, size_t i, size_t n) {
  while (i + 16 <= n && ((Load8(p + i) | Load8(p + i + 8)) & kHighBits) == 0) i += 16;
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

bool HasJisEscape(std::string_view bytes) {
  // ESC at an offset up to length - 3 followed by "$B", "$@" or "(I".
  const size_t n = bytes.size();
  if (n < 3) return false;
  const char* p = bytes.data();
  const char* end = p + (n - 2);
  for (const char* q = p; q < end;) {
    const void* hit = std::memchr(q, 0x1B, static_cast<size_t>(end - q));
    if (!hit) return false;
    const char* e = static_cast<const char*>(hit);
    if ((e[1] == '$' && (e[2] == 'B' || e[2] == '@')) || (e[1] == '(' && e[2] == 'I')) return true;
    q = e + 1;
  }
  return false;
}

}  // namespace

uint16_t SystemDefaultLanguageId() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return std::strncmp(value, "zh_CN", 5) == 0 ? kLanguageChinesePrc : kLanguageJapanese;
  }
  return kLanguageJapanese;
}

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  bool multiByte = false;
  size_t i = 0;
  while (true) {
    i = SkipAscii(p, i, n);
    if (i >= n) return multiByte;
    unsigned char b = p[i++];
    int follow;
    if ((b & 0xE0) == 0xC0) follow = 1;
    else if ((b & 0xF0) == 0xE0) follow = 2;
    else if ((b & 0xF8) == 0xF0) follow = 3;
    else return false;
    multiByte = true;
    for (; follow > 0 && i < n; --follow, ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
  }
}

bool IsEuc(std::string_view bytes, uint16_t languageId) {
  if (languageId == kLanguageChinesePrc) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  bool pairSeen = false;
  size_t i = 0;
  while (true) {
    i = SkipAscii(p, i, n);
    if (i >= n) return pairSeen;
    unsigned char b = p[i++];
    if (b == 0x80) continue;
    if (b != 0xFF && (b == 0x8E || b >= 0xA1)) pairSeen = true;
    if (i >= n) return pairSeen && b != 0xFF && (b == 0x8E || b >= 0xA1);
    unsigned char next = p[i];
    if (b == 0x8E) {
      if (next < 0xA0 || next > 0xDF) return false;
    } else if (b >= 0xA1 && b <= 0xFE) {
      if (next < 0xA1 || next > 0xFE) return false;
    } else {
      return false;  // 0x81..0xA0 other than 0x8E, or 0xFF
    }
    ++i;
  }
}

std::u16string DecodeUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::u16string out(n, u'\0');
  char16_t* o = out.data();
  size_t i = 0;
  while (i < n) {
    // Widen runs of ASCII eight bytes at a time.
    while (i + 8 <= n && (Load8(p + i) & kHighBits) == 0) {
      for (int k = 0; k < 8; ++k) o[k] = p[i + static_cast<size_t>(k)];
      o += 8;
      i += 8;
    }
    if (i >= n) break;
    unsigned char b = p[i];
    if (b < 0xC0) {  // ASCII, or a stray continuation byte taken as its own value
      *o++ = b;
      ++i;
      continue;
    }
    size_t follow = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    if (i + follow >= n) break;  // a sequence unfinished at the end yields nothing
    uint32_t v = b & (follow == 3 ? 0x07u : follow == 2 ? 0x0Fu : 0x1Fu);
    for (size_t k = 1; k <= follow; ++k) v = (v << 6) | (p[i + k] & 0x3Fu);
    i += follow + 1;
    if (v >= 0x10000) {
      v -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + ((v >> 10) & 0xFFFF));
      *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(v);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  const size_t units = bytes.size() / 2;  // an odd final byte is ignored
  std::u16string out(units, u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!bigEndian) {
    std::memcpy(out.data(), p, units * 2);
  } else {
    char16_t* o = out.data();
    for (size_t k = 0; k < units; ++k)
      o[k] = static_cast<char16_t>(p[2 * k] << 8 | p[2 * k + 1]);
  }
  return out;
}

std::u16string DecodeEuc(std::string_view bytes) {
  const EucDecodeRows& table = EucDecodeTable();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::u16string out(n, u'\0');
  char16_t* o = out.data();
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      if (b != 0) *o++ = b;  // a zero byte is no character of EUC and is dropped
      ++i;
      continue;
    }
    if (b == 0x8E) {
      if (i + 1 >= n) break;
      unsigned char c = p[i + 1];
      if (c >= 0xA1 && c <= 0xDF) *o++ = static_cast<char16_t>(c + 0xFEC0);
      i += 2;
    } else if (b >= 0xA1 && b <= 0xFE) {
      if (i + 1 >= n) break;
      unsigned char c = p[i + 1];
      if (c >= 0xA1 && c <= 0xFE) {
        // A well-formed pair on a cell that has no character: keep a visible mark instead of
        // putting U+0000 into the text.
        char16_t u = table[b - 0xA1][c - 0xA1];
        *o++ = u ? u : u'\uFFFD';
      }
      i += 2;
    } else {
      ++i;  // 0x80..0x8D, 0x8F..0xA0, 0xFF are dropped
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

CTextDecoder::CTextDecoder() : languageId_(SystemDefaultLanguageId()) {}

CTextDecoder::CTextDecoder(uint16_t languageId) : languageId_(languageId) {}

size_t CTextDecoder::DetectEncoding(std::string_view bytes) {
  const size_t n = bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (n < 2) {
    encoding_ = Auto;
    return 0;
  }
  TextEncoding forced = GetForcedOpenEncoding();
  if (forced != Auto) {
    encoding_ = forced;
    return forced == Utf16Be || forced == Utf16Le ? 2 : forced == Utf8Bom ? 3 : 0;
  }
  if (p[0] == 0xFE && p[1] == 0xFF) {
    encoding_ = Utf16Be;
    return 2;
  }
  if (p[0] == 0xFF && p[1] == 0xFE) {
    encoding_ = Utf16Le;
    return 2;
  }
  if (n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    encoding_ = Utf8Bom;
    return 3;
  }
  if (IsUtf8(bytes)) encoding_ = Utf8;
  else if (HasJisEscape(bytes)) encoding_ = Jis;
  else if (IsEuc(bytes, languageId_)) encoding_ = Euc;
  else encoding_ = Ansi;
  return 0;
}

void CTextDecoder::Decode(std::string_view bytes) {
  size_t skip = DetectEncoding(bytes);
  std::string_view body = bytes.substr(skip < bytes.size() ? skip : bytes.size());
  switch (encoding_) {
    case Utf16Be: text_ = DecodeUtf16(body, true); break;
    case Utf16Le: text_ = DecodeUtf16(body, false); break;
    case Utf8Bom:
    case Utf8: text_ = DecodeUtf8(body); break;
    case Euc: text_ = DecodeEuc(body); break;
    case Jis: text_ = AnsiDecode(JisToSjis(body)); break;
    case Auto:
    case Ansi:
    default: text_ = AnsiDecode(body); break;
  }
  nulPosition_ = text_.find(u'\0');
}

#pragma once
// UTF-8 by the one-unit rules, and the random inputs that the block paths of the UTF-8 codec
// are held to them on: the reference the codec tests share.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// Lenient UTF-8, one byte at a time. With check, fails at the first byte IsUtf8 rejects and
// sets *multi when a multi-byte sequence was seen.
inline bool ReferenceUtf8(const std::string& bytes, bool check, std::u16string& out, bool* multi) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  out.clear();
  *multi = false;
  size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    const size_t follow = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (check) {
      if (follow == 0 || b >= 0xF8) return false;
      *multi = true;
      for (size_t k = 1; k <= follow && i + k < n; ++k)
        if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    if (follow == 0) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    if (i + follow >= n) break;
    uint32_t v = b & (follow == 1 ? 0x1Fu : follow == 2 ? 0x0Fu : 0x07u);
    for (size_t k = 1; k <= follow; ++k) v = v << 6 | (p[i + k] & 0x3Fu);
    i += follow + 1;
    if (v >= 0x10000) {
      v -= 0x10000;
      out += static_cast<char16_t>(0xD800 + ((v >> 10) & 0xFFFF));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(v);
    }
  }
  return true;
}

// Mostly Japanese-like UTF-8 with ASCII runs, and now and then a piece that breaks a fast path:
// a cut or broken sequence, a stray continuation, a zero byte, an invalid lead.
inline std::string RandomUtf8(std::mt19937& rng, size_t pieces, bool hostile) {
  static const char* const kPieces[] = {"\xE3\x81\x82", "\xE6\x97\xA5", "\xEF\xBD\xB1", "\xE3\x80\x81",
                                        "abc ", "x", "\r\n", "\n", "\xC3\xA9", "\xF0\x9F\x98\x80"};
  static const std::string kHostile[] = {"\xE3\x81", "\xE3", "\x80", "\xBF", "\xE3\x41\x82", "\xE3\x81\x41",
                                         "\xF8", "\xFF", "\xC0\x80", std::string(1, '\0'),
                                         "\xED\xA0\x80", "\xF4\x8F\xBF\xBF", "\xC3"};
  std::string s;
  for (size_t k = 0; k < pieces; ++k) {
    if (hostile && rng() % 16 == 0) {
      s += kHostile[rng() % std::size(kHostile)];
    } else {
      // Runs of one kind, as real text has them.
      const char* piece = kPieces[rng() % std::size(kPieces)];
      for (unsigned r = 1 + rng() % 8; r > 0; --r) s += piece;
    }
  }
  return s;
}

// Japanese-like UTF-16 in runs, with units the encodings cannot hold, NUL, surrogates and the
// last units of the ranges the block paths test.
inline std::u16string RandomUtf16(std::mt19937& rng, size_t pieces) {
  static const std::u16string kPieces[] = {u"\u3042\u65E5\u672C", u"abc ", u"\r\n", u"\uFF71\uFF9F", u"\u00E9",
                                           u"\u2225", u"\u2170", u"\U0001F600", std::u16string(1, u'\0'),
                                           u"\x7F\x80\x01", u"\xD800", u"\xDC00", u"\uFFFF", u"\u00A5\u203E",
                                           u"\u0800\u07FF"};
  std::u16string s;
  for (size_t k = 0; k < pieces; ++k) {
    const size_t which = rng() % std::size(kPieces);
    for (unsigned r = which < 3 ? 1 + rng() % 12 : 1; r > 0; --r) s += kPieces[which];
  }
  return s;
}

inline std::string ReferenceUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

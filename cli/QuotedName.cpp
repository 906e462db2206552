#include "cli/QuotedName.h"

#include <cstdio>

#include "core/Utf.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// True when every byte sequence is well-formed UTF-8 (checked by a round trip through UTF-16,
// which turns anything else into U+FFFD).
bool IsUtf8(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
  return true;
}

std::string Escape(unsigned char c) {
  switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      return octal;
    }
  }
}

}  // namespace

std::string QuoteFileName(std::string_view name) {
  bool plain = IsUtf8(name);
  for (unsigned char c : name) plain = plain && !IsControl(c);
  if (plain) return std::string(name);

  // Runs of ordinary bytes go in single quotes; other bytes in $'...' between them.
  const bool utf8 = IsUtf8(name);
  std::string out;
  bool quoted = false;
  auto open = [&](bool want) {
    if (want != quoted) out += '\'';
    quoted = want;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsControl(c) || (c >= 0x80 && !utf8)) {
      open(false);
      out += "$'" + Escape(c) + "'";
    } else if (c == '\'') {
      open(false);
      out += "\\'";
    } else {
      open(true);
      out += static_cast<char>(c);
    }
  }
  open(false);
  return out;
}

/*
 * Formats one integer against a printf-like format by hand. FormatCounter uses ParseConversion to
 * find at most one conversion, then either copies the format as it stands or rebuilds it with
 * Convert's text in place of the conversion. Convert narrows the value by the length modifier,
 * builds the digits, applies precision, sign and base prefixes, then pads to the width. Widths and
 * precisions are capped near kCounterTextMax, so huge fields cannot build long strings.
 */
#include "regex/CounterFormat.h"

#include <algorithm>
#include <optional>

namespace qmregex {
namespace {

struct Conversion {
  std::size_t begin = 0;  // the '%'
  std::size_t end = 0;    // one past the conversion letter
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;     // -1: none given
  int length = 0;         // -2 hh, -1 h, 0 none or wider
  char16_t letter = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal field; saturates far above any useful width so that it cannot overflow.
int ReadField(std::u16string_view f, std::size_t& i) {
  int value = 0;
  while (i < f.size() && IsDigit(f[i])) {
    // Capping at 100000 on each step keeps value * 10 far inside int range; "%999999999d" reads a
    // width of 100000.
    value = std::min(value * 10 + (f[i] - u'0'), 100000);
    ++i;
  }
  return value;
}

// Parses the conversion starting at f[i] == '%' (not "%%"); nullopt when it is not one we
// accept.
std::optional<Conversion> ParseConversion(std::u16string_view f, std::size_t i) {
  Conversion c;
  c.begin = i++;
  for (; i < f.size(); ++i) {
    const char16_t ch = f[i];
    if (ch == u'-') c.left = true;
    else if (ch == u'+') c.plus = true;
    else if (ch == u' ') c.space = true;
    else if (ch == u'#') c.alternate = true;
    else if (ch == u'0') c.zero = true;
    else break;
  }
  c.width = ReadField(f, i);
  if (i < f.size() && f[i] == u'.') {
    ++i;
    c.precision = ReadField(f, i);
  }
  if (i < f.size() && f[i] == u'h') {
    c.length = -1;
    if (++i < f.size() && f[i] == u'h') {
      c.length = -2;
      ++i;
    }
  } else if (i < f.size() && f[i] == u'l') {
    // l, ll, j, z and t are accepted but change nothing: the value stays at 32 bits.
    if (++i < f.size() && f[i] == u'l') ++i;
  } else if (i < f.size() && (f[i] == u'j' || f[i] == u'z' || f[i] == u't')) {
    ++i;
  }
  // A format that ends after its flags, width or length, such as "%5", has no conversion letter,
  // so the whole format stays literal.
  if (i >= f.size()) return std::nullopt;
  switch (f[i]) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
      c.letter = f[i];
      c.end = i + 1;
      return c;
    default:
      return std::nullopt;
  }
}

std::u16string Digits(std::uint64_t magnitude, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string out;
  do {
    // The digits are built least significant first, each inserted at the front; the do loop gives
    // "0" for zero.
    out.insert(out.begin(), static_cast<char16_t>(set[magnitude % base]));
    magnitude /= base;
  } while (magnitude != 0);
  return out;
}

std::u16string Convert(const Conversion& c, std::int32_t value) {
  const bool isSigned = c.letter == u'd' || c.letter == u'i';
  std::int64_t v = value;
  // With h, -1 stays -1 for %hd but becomes 65535 for %hu; with hh it becomes 255 for %hhu.
  // Without a length, the unsigned letters read all 32 bits as unsigned, so -1 with %u gives
  // 4294967295.
  if (c.length == -1) v = isSigned ? std::int64_t{static_cast<std::int16_t>(value)}
                                   : std::int64_t{static_cast<std::uint16_t>(value)};
  else if (c.length == -2) v = isSigned ? std::int64_t{static_cast<std::int8_t>(value)}
                                        : std::int64_t{static_cast<std::uint8_t>(value)};
  else if (!isSigned) v = static_cast<std::uint32_t>(value);
  const bool negative = v < 0;
  // v comes from 32 bits, so -v cannot overflow; INT32_MIN gives a magnitude of 2147483648.
  const auto magnitude = static_cast<std::uint64_t>(negative ? -v : v);
  const unsigned base = c.letter == u'o' ? 8 : (c.letter == u'x' || c.letter == u'X') ? 16 : 10;
  std::u16string digits = (c.precision == 0 && magnitude == 0)
                              ? std::u16string()
                              : Digits(magnitude, base, c.letter == u'X');
  const std::size_t cap = kCounterTextMax + 1;  // more is cut anyway
  const std::size_t precision = std::min(static_cast<std::size_t>(std::max(c.precision, 0)), cap);
  if (digits.size() < precision) digits.insert(0, precision - digits.size(), u'0');
  // # on octal makes sure of a leading 0: 8 with %#o gives "010", and 0 gives "0".
  if (c.alternate && base == 8 && (digits.empty() || digits[0] != u'0')) digits.insert(0, 1, u'0');
  std::u16string prefix;
  if (isSigned) {
    if (negative) prefix = u"-";
    else if (c.plus) prefix = u"+";
    else if (c.space) prefix = u" ";
  }
  if (c.alternate && base == 16 && magnitude != 0) prefix += c.letter == u'X' ? u"0X" : u"0x";
  const std::size_t width = std::min(static_cast<std::size_t>(c.width), cap);
  const std::size_t used = prefix.size() + digits.size();
  if (used >= width) return prefix + digits;
  const std::size_t pad = width - used;
  if (c.left) return prefix + digits + std::u16string(pad, u' ');
  // Zero padding goes between the prefix and the digits, and is dropped when a precision is given:
  // 5 with %05d gives "00005", but with %05.1d it gives "    5".
  if (c.zero && c.precision < 0) return prefix + std::u16string(pad, u'0') + digits;
  return std::u16string(pad, u' ') + prefix + digits;
}

}  // namespace

std::u16string FormatCounter(std::u16string_view format, std::int32_t value) {
  if (format.empty()) format = u"%d";
  std::optional<Conversion> conversion;
  bool literal = false;
  for (std::size_t i = 0; i < format.size() && !literal; ++i) {
    if (format[i] != u'%') continue;
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      ++i;
      continue;
    }
    const auto c = ParseConversion(format, i);
    if (!c || conversion) {
      literal = true;  // an unsupported or a second conversion
      break;
    }
    conversion = c;
    // Scanning resumes after the conversion letter, so none of the conversion's units are read
    // again.
    i = c->end - 1;
  }
  std::u16string out;
  if (literal) {
    // In this case %% is not collapsed, so "50%% %s" comes back unchanged.
    out = format;
  } else {
    // Copying stops once out passes kCounterTextMax, and the resize below cuts any excess to
    // exactly that many units.
    for (std::size_t i = 0; i < format.size() && out.size() <= kCounterTextMax; ++i) {
      if (conversion && i == conversion->begin) {
        out += Convert(*conversion, value);
        i = conversion->end - 1;
      } else if (format[i] == u'%') {
        out += u'%';
        ++i;  // the second '%' of "%%"
      } else {
        out += format[i];
      }
    }
  }
  if (out.size() > kCounterTextMax) out.resize(kCounterTextMax);
  return out;
}

}  // namespace qmregex

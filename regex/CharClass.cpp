#include "regex/CharClass.h"

#include <array>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include <atomic>
#include <mutex>

#include "regex/RegProgram.h"

namespace qmregex {
namespace {

using Table = std::array<std::uint8_t, 65536>;

// ASCII rules for a system without the C.UTF-8 locale: the tests then match the C locale.
std::uint8_t AsciiBits(unsigned u) {
  std::uint8_t bits = 0;
  const bool digit = u >= '0' && u <= '9';
  const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  const bool graph = u > 0x20 && u < 0x7F;
  if (digit) bits |= kWideDigit;
  if (digit || alpha) bits |= kWideAlnum;
  if (graph && !digit && !alpha) bits |= kWidePunct;
  if (digit || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')) bits |= kWideXdigit;
  if (u == ' ' || (u >= 0x09 && u <= 0x0D)) bits |= kWideSpace;
  if (graph) bits |= kWideGraph;
  return bits;
}

Table BuildTable() {
  Table table{};
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  for (unsigned u = 0; u < table.size(); ++u) {
    if (loc == static_cast<locale_t>(nullptr)) {
      table[u] = u < 0x80 ? AsciiBits(u) : 0;
      continue;
    }
    // Surrogate code units are no characters; they belong to no class.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const auto w = static_cast<wint_t>(u);
    std::uint8_t bits = 0;
    if (iswdigit_l(w, loc)) bits |= kWideDigit;
    if (iswalnum_l(w, loc)) bits |= kWideAlnum;
    if (iswpunct_l(w, loc)) bits |= kWidePunct;
    if (iswxdigit_l(w, loc)) bits |= kWideXdigit;
    if (iswspace_l(w, loc)) bits |= kWideSpace;
    if (iswgraph_l(w, loc)) bits |= kWideGraph;
    table[u] = bits;
  }
  if (loc != static_cast<locale_t>(nullptr)) freelocale(loc);
  return table;
}

bool IsAsciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }

bool PositiveClass(char16_t u, unsigned id) {
  switch (id) {
    case kClassAlpha: return IsAsciiLetter(u);
    case kClassDigit: return HasWideClass(u, kWideDigit);
    case kClassKanji: return u >= 0x3447 && u <= 0x9FA5;
    case kClassHead: return IsAsciiLetter(u) || u == u'_';
    case kClassLower: return u >= u'a' && u <= u'z';
    case kClassOctal: return u >= u'0' && u <= u'7';
    case kClassPunct: return HasWideClass(u, kWidePunct);
    case kClassSpace:
      return u == u'\t' || u == u'\r' || u == u'\n' || u == u' ' || u == 0x3000;
    case kClassUpper: return u >= u'A' && u <= u'Z';
    case kClassWord: return HasWideClass(u, kWideDigit) || IsAsciiLetter(u) || u == u'_';
    case kClassHex: return HasWideClass(u, kWideXdigit);
    case kClassKana: return u >= 0x3041 && u <= 0x30FE;
    case kClassHiragana: return u >= 0x3041 && u <= 0x309E;
    case kClassKatakana: return u >= 0x30A1 && u <= 0x30FE;
    default: return false;
  }
}

}  // namespace

const std::uint8_t* WideClassTable() {
  static const Table table = BuildTable();
  return table.data();
}

namespace {

constexpr unsigned kFirstStepClass = kClassAlpha;
constexpr unsigned kLastStepClass = kClassCr + kClassNegate;  // 58
using StepBits = std::array<std::uint64_t, 1024>;

void FillStepBits(StepBits& bits, unsigned cls) {
  for (unsigned u = 1; u < 65536; ++u) {
    const auto c = static_cast<char16_t>(u);
    const bool lineEnd = c == u'\r' || c == u'\n';
    bool in = false;
    switch (cls) {
      case kClassLineEnd: in = lineEnd; break;
      case kClassLf: in = c == u'\n'; break;
      case kClassCr: in = c == u'\r'; break;
      case kClassLineEnd + kClassNegate: in = !lineEnd; break;
      case kClassLf + kClassNegate: in = c != u'\n'; break;
      case kClassCr + kClassNegate: in = c != u'\r'; break;
      default: in = ClassMatches(c, cls) && (cls < kClassNegate * 2 || !lineEnd); break;
    }
    if (in) bits[u >> 6] |= std::uint64_t{1} << (u & 63);
  }
}

}  // namespace

const std::uint64_t* ClassStepBits(unsigned id) {
  if (id < kFirstStepClass || id > kLastStepClass) return nullptr;
  constexpr unsigned kCount = kLastStepClass - kFirstStepClass + 1;
  // Each map is built on its first use. Building all of them (and the locale's tables some of
  // them read) took milliseconds at every start of every program that compiles a pattern,
  // which is a third of a whole search of a big file. The matcher asks at every class step, so
  // a map once built is one load away; call_once is only for the first.
  static std::array<StepBits, kCount> maps{};
  static std::array<std::once_flag, kCount> built;
  static std::array<std::atomic<const std::uint64_t*>, kCount> ready{};
  const unsigned k = id - kFirstStepClass;
  if (const std::uint64_t* bits = ready[k].load(std::memory_order_acquire)) return bits;
  std::call_once(built[k], [k, id] {
    FillStepBits(maps[k], id);
    ready[k].store(maps[k].data(), std::memory_order_release);
  });
  return maps[k].data();
}

bool ClassMatches(char16_t u, unsigned id) {
  if (id > kClassNegate * 2 && id <= kClassNegate * 2 + 16) return !PositiveClass(u, id - kClassNegate);
  return PositiveClass(u, id);
}

}  // namespace qmregex

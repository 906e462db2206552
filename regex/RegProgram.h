#pragma once
// The compiled form shared by patterns and replacement templates: an array of 16-bit words.
//
//   word 0          magic word 0xFF9C, checked before any program is run
//   word 1 ...      nodes; each starts with a 3-word header:
//                     [0] opcode
//                     [1] next: signed distance in words from this node to the node that
//                         follows it in sequence; 0 = no next node. For BACK the distance
//                         is taken backwards, for every other opcode forwards.
//                     [2] argument: group number, class id, table number...; 0 if unused
//                   operand at word 3 of the node (or word 9 for the counted repetitions):
//                     a NUL-terminated run of code units or a chain of nodes
//   value record    3 words. Pattern programs: 32-bit signed value, low word first, then 0.
//                   Template programs: 16-bit tag, then the 32-bit value, low word first.
//
// A program is always shorter than kMaxProgramWords, so every distance fits the signed
// 16-bit next field and every node index fits 15 bits.
//
// Pattern opcodes (executed by RegMatcher.cpp):
//
//   value name       argument      operand          matches
//   0     END        0             -                end of the program: success
//   1     BOL        0             -                at the start of a line
//   2     EOL        0             -                at the end of a line
//   3     ANY        0             -                any one code unit
//   4     ANYOF      0             code-unit list   one code unit in the list
//   5     ANYBUT     0             code-unit list   one code unit not in the list
//   6     BRANCH     0             node chain       one alternative; next leads to the
//                                                   following alternative or past them all
//   7     BACK       0             -                no-op whose next points backwards (loops)
//   8     EXACTLY    0             string           the literal string
//   9     NOTHING    0             -                the empty string
//   10    STAR       0             simple node      operand 0 or more times, greedy
//   11    PLUS       0             simple node      operand 1 or more times, greedy
//   12    BOW        0             -                at the start of a word
//   13    EOW        0             -                not before a word character
//   14    CLASS      class id      -                one unit of a class, a line end, or a
//                                                   back-reference (ids in RegClassId)
//   15    BRACE      0             min, max, node   operand min..max times, greedy
//   16    LAZYBRACE  0             min, max, node   operand min..max times, fewest first
//   100   OPEN       group 1..99   -                start of a group
//   200   CLOSE      group 1..99   -                end of a group
//
// Template opcodes (expanded by RegEngineTemplate.cpp):
//
//   0     END        0             -                end of a sequence
//   1     GROUP      group 0..99   -                text of that group of the current match
//   2     LOOKUP     table 0..9    SEQUENCE (key)   dictionary lookup of the key's expansion
//   3     MODIFY     2,3,4,5       SEQUENCE (2, 3)  upper/lower case; 4 delete-after and
//                                                   5 delete-before line-joining marks
//   4     COUNTER    0             value record (tag ordinal, current value), value record
//                                  (format length), format string + NUL, value record (step)
//   6     SEQUENCE   0             chain of pieces  concatenation, ended by its own END
//   8     TEXT       0             string           literal text
//   9     NOTHING    0             -                an empty sequence

#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

namespace qmregex {

// Words are char16_t so that the strings inside a program are read in place.
using Word = char16_t;
using Program = std::vector<Word>;

inline constexpr std::uint16_t kMagic = 0xFF9C;
inline constexpr int kMaxProgramWords = 0x7FFF;  // a program must be shorter than this
inline constexpr int kHeaderWords = 3;
inline constexpr int kValueWords = 3;
inline constexpr int kBraceOperand = kHeaderWords + 2 * kValueWords;  // word 9

enum RegOp : std::uint16_t {
  END = 0,
  BOL = 1,
  EOL = 2,
  ANY = 3,
  ANYOF = 4,
  ANYBUT = 5,
  BRANCH = 6,
  BACK = 7,
  EXACTLY = 8,
  NOTHING = 9,
  STAR = 10,
  PLUS = 11,
  BOW = 12,
  EOW = 13,
  CLASS = 14,
  BRACE = 15,
  LAZYBRACE = 16,
  OPEN = 100,
  CLOSE = 200,
};

enum TemplateOp : std::uint16_t {
  T_END = 0,
  T_GROUP = 1,
  T_LOOKUP = 2,
  T_MODIFY = 3,
  T_COUNTER = 4,
  T_SEQUENCE = 6,
  T_TEXT = 8,
  T_NOTHING = 9,
};

// Arguments of a template MODIFY node.
enum TemplateModify : std::uint16_t {
  kModifyUpper = 2,
  kModifyLower = 3,
  kModifyDeleteAfter = 4,
  kModifyDeleteBefore = 5,
};

// Class ids of CLASS nodes; each negated id is its positive id + 20, back-references are
// 60 + the group digit.
enum RegClassId : std::uint16_t {
  kClassAlpha = 21,       // \a
  kClassDigit = 22,       // \d
  kClassKanji = 23,       // \c
  kClassHead = 24,        // \h
  kClassLower = 25,       // \l
  kClassOctal = 26,       // \o
  kClassPunct = 27,       // \p
  kClassSpace = 28,       // \s
  kClassUpper = 29,       // \u
  kClassWord = 30,        // \w
  kClassHex = 31,         // \x
  kClassLineEnd = 32,     // \n
  kClassKana = 34,        // \j
  kClassHiragana = 35,    // \H
  kClassKatakana = 36,    // \K
  kClassLf = 37,          // \N
  kClassCr = 38,          // \r
  kClassNegate = 20,
  kClassBackRef = 60,     // \1 .. \9 are 61 .. 69
};

// Node accessors. n is the word index of a node inside p.
inline unsigned OpAt(const Word* p, int n) { return p[n]; }
inline unsigned ArgAt(const Word* p, int n) { return p[n + 2]; }

// The node that follows n in sequence, or 0 when there is none.
inline int NextNode(const Word* p, int n) {
  const int offset = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[n + 1]));
  if (offset == 0) return 0;
  return p[n] == BACK ? n - offset : n + offset;
}

// Reads the 32-bit value of the record at word w (low word first).
inline std::int32_t ValueAt(const Word* p, int w) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[w]) |
                                   (static_cast<std::uint32_t>(p[w + 1]) << 16));
}

inline void StoreValue(Word* p, int w, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[w] = static_cast<Word>(u & 0xFFFF);
  p[w + 1] = static_cast<Word>(u >> 16);
}

// The counts of the repetition node n (STAR, PLUS, BRACE or LAZYBRACE) and the word index of
// its operand. STAR and PLUS have no upper bound: max is then the largest 32-bit value.
struct RepetitionCounts {
  int operand;
  std::int32_t min;
  std::int32_t max;
};

inline RepetitionCounts RepetitionAt(const Word* p, int n) {
  if (p[n] == BRACE || p[n] == LAZYBRACE) {
    return {n + kBraceOperand, ValueAt(p, n + kHeaderWords),
            ValueAt(p, n + kHeaderWords + kValueWords)};
  }
  return {n + kHeaderWords, p[n] == PLUS ? 1 : 0, 0x7FFFFFFF};
}

// The code units of the NUL-terminated string at word w.
inline const char16_t* StringAt(const Word* p, int w) { return p + w; }

// The longest literal in the sequence of a program with one top-level alternative (the later
// of two as long): every match holds it, where one inside a group or a repetition may be
// passed by. Empty when there are several alternatives or the sequence holds no literal.
inline std::u16string_view SequenceLiteral(const Word* p) {
  const int next = NextNode(p, 1);
  if (next == 0 || p[next] != END) return {};
  std::u16string_view longest;
  for (int scan = 1 + kHeaderWords; scan != 0; scan = NextNode(p, scan)) {
    if (p[scan] != EXACTLY) continue;
    const std::u16string_view literal = StringAt(p, scan + kHeaderWords);
    if (literal.size() >= longest.size()) longest = literal;
  }
  return longest;
}

// The words pattern node n takes up: its header, then its operand string (ANYOF, ANYBUT,
// EXACTLY) or value records (BRACE, LAZYBRACE). A walk of the program from node to node steps
// by it; a repetition's operand node then comes next.
inline int NodeWords(const Word* p, int n) {
  switch (p[n]) {
    case ANYOF:
    case ANYBUT:
    case EXACTLY:
      return kHeaderWords + static_cast<int>(std::char_traits<char16_t>::length(StringAt(p, n + kHeaderWords))) + 1;
    case BRACE:
    case LAZYBRACE:
      return kBraceOperand;
    default:
      return kHeaderWords;
  }
}

}  // namespace qmregex

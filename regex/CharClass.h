#pragma once
// The character classes of the pattern language. The wide-character tests (digit, alnum,
// punct, xdigit, space, graph) come from one table for the whole BMP, built once from
// glibc's isw*_l in the C.UTF-8 locale, never from the process locale, so results do not
// depend on the user's environment. Tests: tests/regex/CharClassTest.cpp.

#include <cstdint>

namespace qmregex {

enum WideClassBit : std::uint8_t {
  kWideDigit = 1,
  kWideAlnum = 2,
  kWidePunct = 4,
  kWideXdigit = 8,
  kWideSpace = 16,
  kWideGraph = 32,
};

// The class bits of every BMP code unit (65536 entries).
const std::uint8_t* WideClassTable();

inline bool HasWideClass(char16_t u, std::uint8_t bit) { return (WideClassTable()[u] & bit) != 0; }

// A word character for < and >: alphanumeric by the wide test, or the underscore.
inline bool IsWordChar(char16_t u) { return u == u'_' || HasWideClass(u, kWideAlnum); }

// Membership of the unit u (never NUL) in the positive or negated class id (21..56).
bool ClassMatches(char16_t u, unsigned id);

// The units one CLASS step over id consumes one at a time, as a 65536-bit map (NUL never in
// it; the negated classes and \~n \~N \~r exclude CR and LF as the matcher does), or null
// for ids that are not one-unit classes (back-references). For \n (32) the map holds CR and
// LF, which is what a repetition counts; a single \n step also takes CR LF together.
const std::uint64_t* ClassStepBits(unsigned id);

}  // namespace qmregex

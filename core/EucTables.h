#pragma once
// The EUC-JP tables, generated on first use from the code page 932 mapping (AnsiCodePage.h), so
// EUC reads and writes exactly the characters Shift-JIS does, NEC and IBM extensions included.
//
// EucDecodeTable: 94 x 94 UTF-16 values by JIS row and cell (both 1 to 94, stored at index
// [row - 1][cell - 1]). Each cell holds the character code page 932 gives the Shift-JIS form of
// that row and cell, except seven cells that follow JIS X 0208 rather than Microsoft:
// 1-32 U+00A5, 1-33 U+301C, 1-34 U+2016, 1-61 U+2212, 1-81 U+00A2, 1-82 U+00A3, 2-44 U+00AC.
// Cells code page 932 leaves empty hold 0.
//
// EucEncodeTable: the inverse as {UTF-16 value, EUC code (lead byte in the high byte)} sorted by
// value; every non-zero cell (a character that fills two cells appears twice, the lower row
// first) and the half-width katakana U+FF61..U+FF9F as 8E A1..8E DF.

#include <cstdint>
#include <vector>

using EucDecodeRows = char16_t[94][94];
const EucDecodeRows& EucDecodeTable();

struct EucEncodePair {
  char16_t unit;
  uint16_t code;
};
const std::vector<EucEncodePair>& EucEncodeTable();

// Bisection over EucEncodeTable; the first (lowest-row) pair for a unit wins. 0 when absent.
uint16_t EucEncodeLookup(char16_t unit);

// The same answers as EucEncodeLookup for every unit, as one direct 64K table (the encoder's
// fast path).
const uint16_t* EucEncodeDirect();

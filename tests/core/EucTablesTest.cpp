/*
 * Checks the row-and-cell decode table against fixed expectations and against iconv's EUC-JP-MS
 * converter. It then checks the encode table: it must be sorted, must invert the decode table, and
 * must add the 63 units reached through the 0x8E prefix. Last, the direct lookup array must agree
 * with EucEncodeLookup for every one of the 65536 units.
 */
#include "core/EucTables.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace {

// Rows and cells count from 1, so Cell(1, 1) reads element [0][0]. The tests treat a zero entry as
// a cell with no character.
char16_t Cell(int row, int cell) { return EucDecodeTable()[row - 1][cell - 1]; }

TEST(EucTables, DecodeTableFollowsTheCodePageWithSevenExceptions) {
  struct Case {
    int row, cell;
    char16_t unit;
  } cases[] = {
      {1, 1, 0x3000},  {1, 32, 0x00A5}, {1, 33, 0x301C}, {1, 34, 0x2016}, {1, 61, 0x2212},
      {1, 81, 0x00A2}, {1, 82, 0x00A3}, {2, 44, 0x00AC}, {1, 79, 0xFFE5}, {4, 2, 0x3042},
      {16, 1, 0x4E9C}, {13, 1, 0x2460}, {89, 1, 0x7E8A}, {2, 15, 0},     {9, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "-" << c.cell);
    EXPECT_EQ(Cell(c.row, c.cell), c.unit);
  }
  // Every cell of the rows listed here must be zero, while each row in the next list must hold at
  // least one character.
  for (int row : {9, 10, 11, 12, 14, 15, 85, 86, 87, 88, 93, 94}) {
    SCOPED_TRACE(row);
    for (int cell = 1; cell <= 94; ++cell) EXPECT_EQ(Cell(row, cell), 0) << cell;
  }
  for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 13, 16, 47, 48, 84, 89, 90, 91, 92}) {
    int filled = 0;
    for (int cell = 1; cell <= 94; ++cell) filled += Cell(row, cell) != 0;
    EXPECT_GT(filled, 0) << "row " << row;
  }
}

TEST(EucTables, KanjiRowsMatchIconvEucJpMs) {
  iconv_t cd = iconv_open("UTF-16LE", "EUC-JP-MS");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int compared = 0;
  for (int row = 16; row <= 84; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      // Adding 0xA0 to the row and to the cell gives the EUC byte pair, so row 16 cell 1 is sent
      // as 0xB0 0xA1.
      char in[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      char out[8];
      char* ip = in;
      char* op = out;
      size_t il = 2, ol = sizeof out;
      size_t r = iconv(cd, &ip, &il, &op, &ol);
      // Resetting the converter after each pair stops a rejected pair from affecting the next one.
      // Cells the converter rejects are skipped rather than compared.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (r == static_cast<size_t>(-1)) continue;
      char16_t u;
      std::memcpy(&u, out, 2);
      EXPECT_EQ(Cell(row, cell), u) << row << "-" << cell;
      ++compared;
    }
  }
  iconv_close(cd);
  // More than 6000 comparisons shows that the converter accepted most of the kanji rows instead of
  // skipping them.
  EXPECT_GT(compared, 6000);
}

TEST(EucTables, EncodeTableIsTheSortedInverse) {
  const std::vector<EucEncodePair>& table = EucEncodeTable();
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const EucEncodePair& a, const EucEncodePair& b) { return a.unit < b.unit; }));
  size_t cells = 0;
  for (int row = 1; row <= 94; ++row)
    for (int cell = 1; cell <= 94; ++cell) cells += Cell(row, cell) != 0;
  // The table holds one entry per filled cell plus one per unit from 0xFF61 to 0xFF9F, which is 63
  // more.
  EXPECT_EQ(table.size(), cells + (0xFF9F - 0xFF61 + 1));
  for (const EucEncodePair& p : table) {
    // A code led by 0x8E maps to its second byte plus 0xFEC0. For 0x8EB1 that gives 0xB1 + 0xFEC0
    // = 0xFF71, the case checked below.
    if (p.code >> 8 == 0x8E) {
      EXPECT_EQ(p.unit, (p.code & 0xFF) + 0xFEC0);
    } else {
      EXPECT_EQ(Cell((p.code >> 8) - 0xA0, (p.code & 0xFF) - 0xA0), p.unit);
    }
  }
  // A character in both row 2 and row 13 is written in its row 2 form.
  EXPECT_EQ(EucEncodeLookup(0x222B), 0xA2E9);  // integral
  EXPECT_EQ(EucEncodeLookup(0xFF71), 0x8EB1);
  // A unit with no code looks up as 0.
  EXPECT_EQ(EucEncodeLookup(0x2225), 0);
  const uint16_t* direct = EucEncodeDirect();
  for (uint32_t u = 0; u < 0x10000; ++u)
    ASSERT_EQ(direct[u], EucEncodeLookup(static_cast<char16_t>(u))) << u;
}

}  // namespace

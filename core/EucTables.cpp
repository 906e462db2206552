/*
 * Builds, once per process, the EUC-JP decode table for the 94×94 grid and the reverse tables for
 * encoding. Each cell is decoded by turning its row and cell into a code with JisPairToSjis and
 * reading code page 932's pair table; kOverrides then replaces the listed cells. The encode list
 * is made from the finished decode table plus units U+FF61 to U+FF9F, sorted by unit.
 * EucEncodeLookup binary-searches that list, and EucEncodeDirect gives the same mapping as a
 * 65536-entry array.
 */
#include "core/EucTables.h"

#include <algorithm>
#include <memory>

#include "core/AnsiCodePage.h"
#include "core/JisCodec.h"

namespace {

struct Tables {
  EucDecodeRows decode{};
  std::vector<EucEncodePair> encode;
  uint16_t direct[65536]{};
};

// Cells where EUC-JP follows JIS X 0208 instead of code page 932's Microsoft forms.
struct Override {
  int row, cell;
  char16_t unit;
};
constexpr Override kOverrides[] = {
    {1, 32, 0x00A5}, {1, 33, 0x301C}, {1, 34, 0x2016}, {1, 61, 0x2212},
    {1, 81, 0x00A2}, {1, 82, 0x00A3}, {2, 44, 0x00AC},
};

std::unique_ptr<Tables> Build() {
  auto t = std::make_unique<Tables>();
  const AnsiCodePageTables& cp = AnsiTables();
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      uint16_t sjis = JisPairToSjis(static_cast<unsigned char>(row + 0x20),
                                    static_cast<unsigned char>(cell + 0x20));
      t->decode[row - 1][cell - 1] = cp.pair[sjis];
    }
  }
  for (const Override& o : kOverrides) t->decode[o.row - 1][o.cell - 1] = o.unit;

  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      char16_t unit = t->decode[row - 1][cell - 1];
      // The code bytes are 0xA0 + row and 0xA0 + cell, so row 1, cell 1 becomes 0xA1A1. A cell
      // that decodes to 0 has no unit and is left out.
      if (unit) t->encode.push_back({unit, static_cast<uint16_t>((0xA0 + row) << 8 | (0xA0 + cell))});
    }
  }
  for (char16_t unit = 0xFF61; unit <= 0xFF9F; ++unit)
    t->encode.push_back({unit, static_cast<uint16_t>(0x8E00 | (unit - 0xFEC0))});
  std::stable_sort(t->encode.begin(), t->encode.end(),
                   [](const EucEncodePair& a, const EucEncodePair& b) { return a.unit < b.unit; });
  // The walk runs backwards so the earliest-added entry for a unit, which the stable sort keeps
  // first, is written last and wins. Units with no entry stay 0.
  for (auto it = t->encode.rbegin(); it != t->encode.rend(); ++it) t->direct[it->unit] = it->code;
  return t;
}

const Tables& Get() {
  // A function-local static is built on first use, once, even when threads race to it.
  static const std::unique_ptr<Tables> tables = Build();
  return *tables;
}

}  // namespace

const EucDecodeRows& EucDecodeTable() { return Get().decode; }

const std::vector<EucEncodePair>& EucEncodeTable() { return Get().encode; }

uint16_t EucEncodeLookup(char16_t unit) {
  const std::vector<EucEncodePair>& table = Get().encode;
  auto it = std::lower_bound(table.begin(), table.end(), unit,
                             [](const EucEncodePair& p, char16_t u) { return p.unit < u; });
  // lower_bound finds that same earliest entry, so the lookup and the direct table agree; 0 means
  // the unit has no code.
  return it != table.end() && it->unit == unit ? it->code : 0;
}

const uint16_t* EucEncodeDirect() { return Get().direct; }

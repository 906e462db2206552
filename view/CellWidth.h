#pragma once
// The grid every width of the view is counted on: one cell is the width of "A" in the view's
// font, wide characters take two cells, a tab runs to the next stop. Painting places each
// character at its cell, so the grid never depends on the font's own advances.

#include <cstdint>
#include <string_view>

// Cells of one code unit other than TAB: a CR takes none in CR LF mode and one otherwise; code
// units from 1 to U+009F and half-width katakana U+FF66..U+FF9D take one; all others two (each
// half of a surrogate pair counts alone).
inline int CellsOf(char16_t c, bool crlfMode) {
  if (c == u'\r') return crlfMode ? 0 : 1;
  if (c > 0 && c < 0xA0) return 1;
  if (c >= 0xFF66 && c <= 0xFF9D) return 1;
  return 2;
}

// A tab at running width `w` (pixels) ends at the next multiple of `tabWidth`; a tab that starts
// on a stop takes a whole `tabWidth`.
inline int64_t AfterTab(int64_t w, int tabWidth) {
  if (tabWidth <= 0) return w;
  return w + tabWidth - (w % tabWidth);
}

// Painted width in pixels of a piece of text that starts at a line start.
int64_t TextWidth(std::u16string_view text, int charWidth, int tabWidth, bool crlfMode);

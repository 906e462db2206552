/*
 * Counts the printed pages of a text source on a fixed cell grid and keeps only the position where
 * each page begins. The constructor normalises the grid and decides how many lines print. Paginate
 * then walks the lines in budgeted slices, carrying `nextLine_` and `rowsOnPage_` between calls.
 * It uses RowsOf for each line's height and StartOfRow to find the offset where a page break falls
 * inside a long line. LayOutPage replays one page from its stored start through callbacks, and
 * Check recomputes every stored start from scratch to compare.
 */
#include "app/DocumentPrinterPages.h"

#include <algorithm>

#include "view/CellWidth.h"
#include "view/TextSource.h"

CPrintPages::CPrintPages(const ITextSource& text, PrintGrid grid) : text_(text), grid_(grid) {
  // Columns and rows of at least 1 keep the divisions in RowsOf, CellsAt and LayOutPage away from
  // zero.
  grid_.columns = std::max(grid_.columns, 1);
  grid_.rowsPerPage = std::max(grid_.rowsPerPage, 1);
  if (grid_.tabSize < 1) grid_.tabSize = 8;
  // A stop further apart than a row only prints empty rows (a huge tab size would print
  // thousands of blank pages); on paper a tab is at most one row wide.
  grid_.tabSize = std::min(grid_.tabSize, grid_.columns);

  // An empty source still counts one line, so it prints one page.
  const int32_t lines = std::max(text_.LineCount(), 1);
  // The last line is an empty one after a final LF when it starts at or past the text's end; if
  // "a\n" reports two lines with the second at offset 2 (the length), only one line prints.
  const bool endsInLf = lines > 1 && text_.LineStart(lines - 1) >= text_.Length();
  printedLines_ = endsInLf ? lines - 1 : lines;
}

int32_t CPrintPages::CellsAt(char16_t c, int64_t w) const {
  // Tab stops are counted from the line's start: at w = 5 with tabSize 8 a tab takes 3 cells, at w
  // = 8 it takes 8.
  if (c == u'\t') return grid_.tabSize - static_cast<int32_t>(w % grid_.tabSize);
  return CellsOf(c, grid_.crlfMode);
}

int32_t CPrintPages::LineEnd(int32_t line) const {
  const int32_t length = text_.Length();
  if (line + 1 >= text_.LineCount()) return length;
  // The next line's start minus one is this line's LF; the clamp keeps that offset inside the
  // text.
  return std::clamp(text_.LineStart(line + 1) - 1, 0, length);
}

// Only where a cell-taking character starts decides its row, so with 10 columns, 10 plain
// characters (last starts at 9) take 1 row and 25 (last starts at 24) take 3; a line of zero-cell
// characters takes 1.
int64_t CPrintPages::RowsOf(int32_t line) const {
  const std::u16string_view all = text_.Text();
  const int32_t end = LineEnd(line);
  int64_t w = 0;
  int64_t lastStart = -1;
  for (int32_t i = std::min(text_.LineStart(line), end); i < end; ++i) {
    const int32_t cells = CellsAt(all[static_cast<size_t>(i)], w);
    if (cells > 0) lastStart = w;
    w += cells;
  }
  return lastStart < 0 ? 1 : lastStart / grid_.columns + 1;
}

// Consumes characters until the running width reaches row * columns, so the returned offset is the
// first character starting on that row or later, with its width before it.
PageStart CPrintPages::StartOfRow(int32_t line, int64_t row, const PageStart& from) const {
  const std::u16string_view all = text_.Text();
  const int32_t end = LineEnd(line);
  const int64_t target = row * grid_.columns;
  int32_t i = from.offset;
  int64_t w = from.cells;
  for (; i < end && w < target; ++i) w += CellsAt(all[static_cast<size_t>(i)], w);
  return {line, row, i, w};
}

bool CPrintPages::Paginate(int64_t unitBudget) {
  if (pages_.empty()) pages_.push_back({0, 0, 0, 0});
  int64_t read = 0;
  const int64_t perPage = grid_.rowsPerPage;
  // The budget is checked only between lines, so one long line may read well past it; each line
  // counts its length plus one for its LF.
  while (!Done() && read < unitBudget) {
    const int32_t line = nextLine_;
    const int64_t rows = RowsOf(line);
    const int32_t start = text_.LineStart(line);
    read += LineEnd(line) - start + 1;
    PageStart cursor{line, 0, start, 0};
    int64_t placed = 0;  // rows of this line on earlier pages or earlier on this one
    // While the line's remaining rows overflow the current page, the page is filled and a new one
    // opens; with 60 rows per page, 50 used and a 75-row line, pages start at rows 10 and 70 of
    // the line and 5 rows remain. A full page (60 used) opens a new one at row 0 of the next line.
    while (rows - placed > perPage - rowsOnPage_) {
      placed += perPage - rowsOnPage_;
      // The cursor carries forward so a line spanning many pages is scanned only once.
      cursor = StartOfRow(line, placed, cursor);
      pages_.push_back(cursor);
      rowsOnPage_ = 0;
    }
    rowsOnPage_ += rows - placed;
    ++nextLine_;
  }
  return Done();
}

double CPrintPages::Progress() const {
  if (Done()) return 1.0;
  const int32_t length = text_.Length();
  if (length <= 0) return 0.0;
  // Progress is the next line's start offset over the text length, clamped so it cannot pass 1.
  return static_cast<double>(std::min(text_.LineStart(nextLine_), length)) / length;
}

void CPrintPages::LayOutPage(int32_t page,
                             const std::function<void(int32_t row, int32_t line)>& lineStart,
                             const std::function<void(const PlacedChar&)>& place) const {
  if (page < 0 || page >= PageCount()) return;
  const PageStart& start = pages_[static_cast<size_t>(page)];
  const std::u16string_view all = text_.Text();
  const int32_t length = text_.Length();
  const int64_t perPage = grid_.rowsPerPage;
  const int64_t columns = grid_.columns;

  int32_t i = start.offset;
  int64_t w = start.cells;
  // A page that starts inside a line gives a negative base, so lineStart is only reported for
  // lines whose row 0 lies on this page.
  int64_t rowBase = -start.row;  // the page row of the line's row 0
  for (int32_t line = start.line; line < printedLines_ && line < text_.LineCount(); ++line) {
    if (line != start.line) {
      i = text_.LineStart(line);
      w = 0;
    }
    if (rowBase >= 0) lineStart(static_cast<int32_t>(rowBase), line);
    const int32_t end = std::min(LineEnd(line), length);
    // A line with no cell-taking character still uses one row; the page's first line resumes at
    // its start row.
    int64_t lastRow = line == start.line ? start.row : 0;
    for (; i < end; ++i) {
      const char16_t c = all[static_cast<size_t>(i)];
      const int32_t cells = CellsAt(c, w);
      if (cells == 0) continue;  // a CR in CR LF mode prints nothing and holds no row
      const int64_t row = w / columns;
      // A character whose row falls below the page ends the layout, leaving it to the next page.
      if (rowBase + row >= perPage) return;
      place({i, static_cast<int32_t>(rowBase + row), static_cast<int32_t>(w % columns), cells});
      lastRow = row;
      w += cells;
    }
    // The line used rows up to its last placed row.
    rowBase += lastRow + 1;
    if (rowBase >= perPage) return;
  }
}

bool CPrintPages::Check() const {
  if (pages_.empty()) return true;
  const PageStart& first = pages_.front();
  if (first.line != 0 || first.row != 0 || first.offset != 0 || first.cells != 0) return false;
  for (size_t p = 1; p < pages_.size(); ++p) {
    const PageStart& a = pages_[p - 1];
    const PageStart& b = pages_[p];
    // Starts must strictly increase by line, then row.
    if (b.line < a.line || (b.line == a.line && b.row <= a.row)) return false;
    if (b.row >= RowsOf(b.line)) return false;
    // Rows from a's start to b's start.
    int64_t rows = b.line == a.line ? b.row - a.row : RowsOf(a.line) - a.row + b.row;
    for (int32_t line = a.line + 1; line < b.line; ++line) rows += RowsOf(line);
    if (rows != grid_.rowsPerPage) return false;
    // Each start is recomputed from its line's beginning and must match the stored offset and
    // width.
    PageStart fresh = StartOfRow(b.line, b.row, {b.line, 0, text_.LineStart(b.line), 0});
    if (fresh.offset != b.offset || fresh.cells != b.cells) return false;
  }
  return true;
}

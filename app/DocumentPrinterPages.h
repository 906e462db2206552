#pragma once
// Pages of a printed document as plain arithmetic on the view's cell grid: tab stops every
// `tabSize` cells counted from the line's start, wide characters two cells, a CR none in CR LF
// mode. Long lines always wrap on paper (nothing may fall off the sheet): a character whose
// running width before it is w stands on row w / columns of its line at column w % columns, so
// a wide character that crosses the edge is printed whole at the end of its row, as the view
// wraps. A line takes the rows up to the one holding its last character (an empty line one).
//
// Pagination is one pass over the text that keeps only where each page starts, so any size is
// counted exactly in memory proportional to the number of pages; a page is then laid out from
// its start alone. No Qt here, so tests drive it with a plain string.
//
// Invariants (Check() tests them): page 0 starts at line 0, row 0; page starts strictly
// increase by (line, row); every start lies on a row that holds or follows a character of its
// line; consecutive starts are exactly rowsPerPage rows apart.

#include <cstdint>
#include <functional>
#include <vector>

class ITextSource;

struct PrintGrid {
  int32_t columns = 80;      // cells per row, at least 1
  int32_t rowsPerPage = 60;  // at least 1
  int32_t tabSize = 8;       // below 1 means 8; wider than a row counts as one row
  bool crlfMode = true;
};

// Where a page begins: the row `row` of line `line`; `offset` is the first character on or after
// that row (or the line's end) and `cells` the running width of the line before it.
struct PageStart {
  int32_t line = 0;
  int64_t row = 0;
  int32_t offset = 0;
  int64_t cells = 0;
};

// One character placed on a page.
struct PlacedChar {
  int32_t offset;  // in the text
  int32_t row;     // on the page, from 0
  int32_t column;  // on the row, from 0
  int32_t cells;   // at least 1: a tab's cells up to its stop (a CR in CR LF mode, which takes
                   // no cell, is not placed)
};

class CPrintPages {
public:
  CPrintPages(const ITextSource& text, PrintGrid grid);

  const PrintGrid& Grid() const { return grid_; }
  // Lines that print: a last empty line after the final LF is left off.
  int32_t PrintedLines() const { return printedLines_; }

  // Lays out further lines until about `unitBudget` code units were read; true once every line
  // is laid out. Long jobs call it in slices to show progress and to be cancelled.
  bool Paginate(int64_t unitBudget);
  bool Done() const { return nextLine_ >= printedLines_; }
  // Share of the text laid out so far, 0 to 1.
  double Progress() const;
  // Pages found so far; the page count once Done().
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  const PageStart& Start(int32_t page) const { return pages_.at(static_cast<size_t>(page)); }

  // Calls `lineStart(pageRow, line)` for every line whose first row is on the page, and
  // `place(c)` for every character of the page that takes a cell, in text order. Positions past the text's end
  // (a text shortened since pagination) end the page instead of being read.
  void LayOutPage(int32_t page, const std::function<void(int32_t row, int32_t line)>& lineStart,
                  const std::function<void(const PlacedChar&)>& place) const;

  bool Check() const;

private:
  // Rows the line takes.
  int64_t RowsOf(int32_t line) const;
  // The first character of `line` on row `row` or later, searched from `from` (an earlier
  // position of the same line), so a line that spans many pages is read once.
  PageStart StartOfRow(int32_t line, int64_t row, const PageStart& from) const;
  int32_t LineEnd(int32_t line) const;  // offset of the LF, or the text's end
  int32_t CellsAt(char16_t c, int64_t w) const;

  const ITextSource& text_;
  PrintGrid grid_;
  int32_t printedLines_ = 1;
  std::vector<PageStart> pages_;
  int32_t nextLine_ = 0;    // the first line not yet laid out
  int64_t rowsOnPage_ = 0;  // rows used on the last page so far
};

#pragma once
// What the list dialog does to one family of 30 list descriptors, without a window: the rows
// it edits, the row its buttons act on, moving rows, and the descriptors written back on OK.
//
// Invariants: rows.size() == kListsPerKind; currentRow is -1 or a valid row index. The row
// numbers are positions, not data: moving a row renumbers its list.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/ListDescriptor.h"

enum class ListDlgMode { Plain = 0, Regex = 1, Script = 2 };

struct ListDlgRow {
  std::u16string name;
  std::u16string path;
  std::u16string filter;    // plain lists only
  std::u16string found;
  std::u16string notFound;
};

class CListDlgModel {
public:
  CListDlgModel(ListDlgMode mode, const std::vector<ListDescriptor>& family);

  ListDlgMode Mode() const { return mode_; }
  // The dialog's title and its column headings, in order.
  const char16_t* Title() const;
  std::vector<std::u16string> Columns() const;
  // The filter columns and the "Filter(&F)" button belong to plain lists only.
  bool HasFilters() const { return mode_ == ListDlgMode::Plain; }
  // The file dialog's filter for "File(&F)".
  const char16_t* FileFilter() const;

  const std::vector<ListDlgRow>& Rows() const { return rows_; }
  // Whether the list in `row` is ever applied: lists 11 to 30 are kept but not offered in the
  // menus or the batch run. Every script slot can be run.
  bool Applied(int row) const { return mode_ == ListDlgMode::Script || row < kAppliedLists; }
  // The cell texts of a row in column order ("Number" first).
  std::vector<std::u16string> Cells(int row) const;

  int CurrentRow() const { return currentRow_; }
  // -1 or any index out of range means no row.
  void SetCurrentRow(int row);

  enum class Move { Moved, NoRow, OnFirst, OnLast };
  // Swap everything but the number with the row above or below; the current row follows.
  Move Up();
  Move Down();

  // The buttons that fill in the current row; without one they do nothing. SetPaths writes
  // each chosen path in turn, so the last one stays.
  void SetPaths(const std::vector<std::u16string>& paths);
  void SetName(std::u16string name);
  void SetFilters(std::u16string filter, std::u16string found, std::u16string notFound);
  // Empties name and path; a plain list keeps its filter texts.
  void Clear();

  // The 30 descriptors as OK writes them: number i + 1, the family's kind, defined by the path.
  std::vector<ListDescriptor> Descriptors() const;

private:
  Move Swap(int other, Move atEdge);

  ListDlgMode mode_;
  std::vector<ListDlgRow> rows_;
  int currentRow_ = -1;
};

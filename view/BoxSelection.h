#pragma once
// What a box (rectangle) selection covers on each of its lines. A character belongs to the box
// when its cells overlap the box's columns, as the paint shows it: one that straddles an edge
// is taken whole. In CR LF mode a CR just before the line's LF stays with the line end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLayoutModel;
class ITextSource;
struct CSelection;

struct BoxLineRange {
  int32_t line = 0;
  int32_t from = 0;
  int32_t to = 0;
};

// One range per line from boxTop to boxBottom (lines past the text's end are left out).
std::vector<BoxLineRange> BoxRanges(const CLayoutModel& layout, const ITextSource& text, const CSelection& sel);

// The text cut and copy take from a box: each line's range followed by a line end (CR LF in
// CR LF mode, LF otherwise), the last line included.
std::u16string BoxText(const ITextSource& text, const std::vector<BoxLineRange>& ranges, bool crlfMode);

// The first offset from `start` (a line start) up to `end` at which the line's width reaches
// `x` pixels; `end` when the line is narrower.
int32_t OffsetReachingWidth(const CLayoutModel& layout, std::u16string_view text, int32_t start, int32_t end, int64_t x);

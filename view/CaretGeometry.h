#pragma once
// Where a click puts the caret and where the caret keys send it, as plain arithmetic on the
// layout, so tests drive it without a window.
//
// A caret never stands inside a surrogate pair (typing there would split the character), nor,
// in CR LF mode, between the CR and the LF of a pair (the CR has no cell there, so the caret
// would look as if it stood before the CR while typing broke the line end).

#include <cstdint>
#include <string_view>

class CLayoutModel;
class ITextSource;

// `pos` moved back to the start of the character or line end it falls inside.
int32_t SnapCaret(std::u16string_view text, int32_t pos, bool crlfMode);

// The offset where a click at the client point (x, y) puts the caret: before the first
// character of the row under the point whose right edge lies beyond the point's cell, so a
// click on either half of a character puts the caret before it; right of a line's end, before
// its line end; below the last row, on the last line; above the first, on the first.
int32_t HitTest(const CLayoutModel& layout, const ITextSource& text, int64_t x, int64_t y);

// The keys that move the caret. Home and End go to the line's start and to its line end
// (before the CR of a CR LF pair in CR LF mode); Left and Right step one character (a CR LF
// pair is one in CR LF mode); Up and Down keep the offset within the line, not the position on
// screen, cut to the target line's length.
enum class CaretKey { Home, End, Left, Right, Up, Down };
int32_t CaretKeyTarget(const CLayoutModel& layout, const ITextSource& text, CaretKey key, int32_t caret);

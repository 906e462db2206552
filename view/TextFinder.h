#pragma once
// Finding the next or previous occurrence of a plain text or a pattern from a selection, for
// the view's find command. Forward, the search starts at the selection's end; backward it
// looks for a start before the selection's start. Where nothing is found in that direction
// the search goes on from the other end of the text (`wrapped`), so every occurrence can be
// reached from anywhere. Case always counts.
//
// Tests: tests/view/TextFinderTest.cpp.

#include <cstdint>
#include <optional>
#include <string_view>

class CRegEngine;

struct TextHit {
  int32_t start = 0;
  int32_t end = 0;
  bool wrapped = false;
};

// The occurrence of `needle` nearest after [lo, hi) (starting at hi or later), or backward
// the one starting nearest before lo. Nothing for an empty needle or when there is none.
std::optional<TextHit> FindPlainText(std::u16string_view text, std::u16string_view needle, int32_t lo, int32_t hi,
                                     bool backward);

// The same with the pattern compiled in `engine`; `text` is NUL-terminated and `length` long.
// An empty match at the end of an empty selection is passed over (the caret is there
// already), so repeated finds move on. `stopped` receives the engine's error code when it
// gave up (cancelled, out of budget), else 0.
std::optional<TextHit> FindPattern(CRegEngine& engine, const char16_t* text, int32_t length, int32_t lo, int32_t hi,
                                   bool backward, int* stopped);

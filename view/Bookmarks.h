#pragma once
// Bookmarks are bit 0 of a line's state in the document's line index. These find the nearest
// bookmarked line in one direction; the search never goes on from the other end.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ColorString.h"

// The first bookmarked line after `line`.
std::optional<int32_t> NextBookmarkedLine(const std::vector<LineEntry>& lines, int32_t line);
// The last bookmarked line before `line`.
std::optional<int32_t> PreviousBookmarkedLine(const std::vector<LineEntry>& lines, int32_t line);

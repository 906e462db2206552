/*
 * Linear scans of the line index for the nearest line whose state carries the bookmark bit,
 * stopping at either end without wrapping.
 */
#include "view/Bookmarks.h"

#include <algorithm>

std::optional<int32_t> NextBookmarkedLine(const std::vector<LineEntry>& lines, int32_t line) {
  const auto n = static_cast<int32_t>(lines.size());
  for (int32_t i = std::max(line + 1, 0); i < n; ++i)
    if (lines[static_cast<size_t>(i)].state & kLineBookmark) return i;
  return std::nullopt;
}

std::optional<int32_t> PreviousBookmarkedLine(const std::vector<LineEntry>& lines, int32_t line) {
  for (int32_t i = std::min(line, static_cast<int32_t>(lines.size())) - 1; i >= 0; --i)
    if (lines[static_cast<size_t>(i)].state & kLineBookmark) return i;
  return std::nullopt;
}

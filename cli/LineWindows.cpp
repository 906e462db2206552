#include "cli/LineWindows.h"

#include <utility>

bool LineWindows::Add(std::u16string_view piece, const Visit& visit) {
  window_ += piece;
  if (window_.size() < size_) return true;
  // Never a cut at the very end, nor before a NUL. A search of the whole text tries a match at
  // the end of the text, or of a piece a NUL ends, only when no empty match came just before
  // it, which a window starting there could not know. So the last window holds text unless the
  // whole text is empty, and a window starts where the whole text's search starts afresh.
  std::size_t lineFeed = window_.size() - 1;
  do lineFeed = window_.rfind(u'\n', lineFeed - 1);
  while (lineFeed != std::u16string::npos && lineFeed > 0 && window_[lineFeed + 1] == u'\0');
  if (lineFeed == std::u16string::npos || window_[lineFeed + 1] == u'\0') return true;  // it grows
  rest_.assign(window_, lineFeed + 1);
  window_.resize(lineFeed + 1);
  const bool more = visit(window_, offset_, false);
  offset_ += window_.size();
  // The two buffers keep their room: after the first windows no fresh memory is taken.
  std::swap(window_, rest_);
  return more;
}

bool LineWindows::Finish(const Visit& visit) { return visit(window_, offset_, true); }

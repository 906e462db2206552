#pragma once
// LineWindows: a text that arrives in pieces, handed on in windows of whole lines, each cut
// just after a line feed. A search whose matches cannot hold a line feed finds the same matches
// in the windows, one after another, as in the whole text (CRegEngine::MatchMayHoldLineFeed),
// while the memory it needs is a window's and stays warm from one window to the next.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class LineWindows {
public:
  // Called with each window, its offset in the whole text, and whether it is the last; false
  // stops the handing on. A window's end is the next one's start: a search must not take a
  // match there from any window but the last, since only the whole text can say whether one
  // is there (a line end test sees the window's end, where the whole text goes on).
  using Visit = std::function<bool(const std::u16string& window, std::size_t offset, bool last)>;

  // A window is cut once it holds `size` units (at least 2), after its last line feed but for
  // one at its very end; the last window is what is left when the text ends.
  explicit LineWindows(std::size_t size = std::size_t{1} << 20) : size_(size < 2 ? 2 : size) {}

  // Takes the next piece and hands on the window it fills; false when visit said stop.
  bool Add(std::u16string_view piece, const Visit& visit);
  // Hands on the last window, which ends where the text ends; it is empty only when the whole
  // text is.
  bool Finish(const Visit& visit);

private:
  std::size_t size_;
  std::size_t offset_ = 0;  // of window_ in the whole text
  std::u16string window_;
  std::u16string rest_;  // what follows the last line feed of a full window; swapped in next
};

/*
 * Holds a UTF-16 text in memory with a foreground and a background colour for each code unit, a
 * start offset for each line and a 16-bit state for each line. SetText resets the colours to their
 * defaults and rebuilds the line table. Insert and Erase edit the text and both colour arrays in
 * step, run Rebuild to recompute the line starts and the longest line, and then shift the line
 * states so flags stay with the lines they were set on. Reads and writes outside the range return
 * defaults or do nothing.
 */
#include "view/StringTextSource.h"

#include <algorithm>
#include <cstddef>

StringTextSource::StringTextSource(std::u16string text) { SetText(std::move(text)); }

void StringTextSource::SetText(std::u16string text) {
  text_ = std::move(text);
  fore_.assign(text_.size(), 0x000000);
  back_.assign(text_.size(), 0xFFFFFF);
  Rebuild();
}

void StringTextSource::Rebuild() {
  // starts_ always begins with 0, so even an empty text has one line.
  starts_.assign(1, 0);
  size_t longest = 0;
  size_t previous = 0;
  longestLine_ = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != u'\n') continue;
    // Line length excludes its '\n', and a tie keeps the earlier line: "ab\ncde\nf" gives line
    // lengths 2, 3 and 1, so longestLine_ is 1.
    if (i - previous > longest) {
      longest = i - previous;
      longestLine_ = static_cast<int32_t>(starts_.size() - 1);
    }
    starts_.push_back(static_cast<int32_t>(i + 1));
    previous = i + 1;
  }
  // The last line has no '\n' and is measured here, after the loop.
  if (text_.size() - previous > longest) longestLine_ = static_cast<int32_t>(starts_.size() - 1);
  states_.resize(starts_.size(), 0);
}

void StringTextSource::Insert(int32_t pos, std::u16string_view str) {
  const auto at = static_cast<size_t>(std::clamp<int32_t>(pos, 0, Length()));
  text_.insert(at, str);
  fore_.insert(fore_.begin() + static_cast<std::ptrdiff_t>(at), str.size(), 0x000000);
  back_.insert(back_.begin() + static_cast<std::ptrdiff_t>(at), str.size(), 0xFFFFFF);
  // The edit's line is found from the line starts before Rebuild changes them.
  const int32_t line = LineFromPos(static_cast<int32_t>(at));
  std::vector<uint16_t> states = states_;
  Rebuild();
  // Flags stay with the lines above the edit and move down with the lines after it.
  const auto added = static_cast<size_t>(std::count(str.begin(), str.end(), u'\n'));
  states_.assign(starts_.size(), 0);
  for (size_t i = 0; i < states.size(); ++i) {
    const size_t to = i <= static_cast<size_t>(line) ? i : i + added;
    if (to < states_.size()) states_[to] = states[i];
  }
}

void StringTextSource::Erase(int32_t pos, int32_t count) {
  const auto at = static_cast<size_t>(std::clamp<int32_t>(pos, 0, Length()));
  // A negative count becomes 0, and the count is cut to what remains after at.
  const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), text_.size() - at);
  // Both end lines are taken before the erase, while the old line starts still hold.
  const int32_t a = LineFromPos(static_cast<int32_t>(at));
  const int32_t b = LineFromPos(static_cast<int32_t>(at + n));
  text_.erase(at, n);
  fore_.erase(fore_.begin() + static_cast<std::ptrdiff_t>(at), fore_.begin() + static_cast<std::ptrdiff_t>(at + n));
  back_.erase(back_.begin() + static_cast<std::ptrdiff_t>(at), back_.begin() + static_cast<std::ptrdiff_t>(at + n));
  std::vector<uint16_t> states = states_;
  Rebuild();
  states.erase(states.begin() + a + 1, states.begin() + b + 1);
  states.resize(starts_.size(), 0);
  states_ = states;
}

int32_t StringTextSource::LineStart(int32_t line) const {
  if (line < 0) return 0;
  // A line past the last one maps to the end of the text.
  if (line >= LineCount()) return Length();
  return starts_[static_cast<size_t>(line)];
}

int32_t StringTextSource::LineFromPos(int32_t pos) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  if (it == starts_.begin()) return 0;
  return static_cast<int32_t>(it - starts_.begin()) - 1;
}

uint32_t StringTextSource::ForeColor(int32_t pos) const {
  return pos >= 0 && static_cast<size_t>(pos) < fore_.size() ? fore_[static_cast<size_t>(pos)] : 0x000000;
}

uint32_t StringTextSource::BackColor(int32_t pos) const {
  return pos >= 0 && static_cast<size_t>(pos) < back_.size() ? back_[static_cast<size_t>(pos)] : 0xFFFFFF;
}

void StringTextSource::SetForeColor(int32_t pos, uint32_t color) {
  if (pos >= 0 && static_cast<size_t>(pos) < fore_.size()) fore_[static_cast<size_t>(pos)] = color;
}

void StringTextSource::SetBackColor(int32_t pos, uint32_t color) {
  if (pos >= 0 && static_cast<size_t>(pos) < back_.size()) back_[static_cast<size_t>(pos)] = color;
}

void StringTextSource::SetLineState(int32_t line, uint16_t state) {
  if (line >= 0 && static_cast<size_t>(line) < states_.size()) states_[static_cast<size_t>(line)] = state;
}

uint16_t StringTextSource::LineState(int32_t line) const {
  return line >= 0 && static_cast<size_t>(line) < states_.size() ? states_[static_cast<size_t>(line)] : 0;
}

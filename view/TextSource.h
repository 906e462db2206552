#pragma once
// What the view reads from a document's text store: the text, its line index, the colour of
// every character and the line flags. The document's store implements it; tests use a plain
// string (StringTextSource). Reads happen on the user-interface thread only.

#include <algorithm>
#include <cstdint>
#include <string_view>

class ITextSource {
public:
  virtual ~ITextSource() = default;
  // The whole text; valid until the next edit.
  virtual std::u16string_view Text() const = 0;
  // Entries of the line index (1 for the empty text).
  virtual int32_t LineCount() const = 0;
  virtual int32_t LineStart(int32_t line) const = 0;
  // The last line whose start is at or before `pos`.
  virtual int32_t LineFromPos(int32_t pos) const = 0;
  // Colours as 0x00BBGGRR; past the end of the colour arrays the defaults (black, white).
  virtual uint32_t ForeColor(int32_t pos) const = 0;
  virtual uint32_t BackColor(int32_t pos) const = 0;
  // Line flags; bit 0 is a bookmark.
  virtual uint16_t LineState(int32_t line) const = 0;
  // The store's longest line by characters, which the view corrects when it measures a wider one.
  virtual int32_t LongestLine() const = 0;
  virtual void SetLongestLine(int32_t line) = 0;

  // The colouring protocol: the lines the last colouring pass covered, and the window and scroll
  // kind the view hands the next one. A source without colouring keeps nothing.
  virtual int32_t ColoredFrom() const { return -1000; }
  virtual int32_t ColoredTo() const { return -1000; }
  virtual void SetColoredTo(int32_t) {}
  virtual void SetColoringWindow(int32_t /*fromLine*/, int32_t /*toLine*/, int32_t /*kind*/) {}

  int32_t Length() const { return static_cast<int32_t>(Text().size()); }
  // A line's content without its LF (with the CR before it, if any).
  std::u16string_view Line(int32_t line) const;
};

inline std::u16string_view ITextSource::Line(int32_t line) const {
  const std::u16string_view text = Text();
  const int32_t count = LineCount();
  if (line < 0 || line >= count) return {};
  const auto start = static_cast<size_t>(LineStart(line));
  size_t end = line + 1 < count ? static_cast<size_t>(LineStart(line + 1)) - 1 : text.size();
  if (start > text.size()) return {};
  end = std::min(end, text.size());
  return text.substr(start, end > start ? end - start : 0);
}

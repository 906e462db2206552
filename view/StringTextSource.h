#pragma once
// A text source over a plain string with its own line index: the view's test double, and the
// text of views that have no document store.

#include <string>
#include <vector>

#include "view/TextSource.h"

class StringTextSource : public ITextSource {
public:
  explicit StringTextSource(std::u16string text = {});

  void SetText(std::u16string text);
  // Edits that keep the line index in step, as the store's own edits do.
  void Insert(int32_t pos, std::u16string_view str);
  void Erase(int32_t pos, int32_t count);
  void SetForeColor(int32_t pos, uint32_t color);
  void SetBackColor(int32_t pos, uint32_t color);
  void SetLineState(int32_t line, uint16_t state);

  std::u16string_view Text() const override { return text_; }
  int32_t LineCount() const override { return static_cast<int32_t>(starts_.size()); }
  int32_t LineStart(int32_t line) const override;
  int32_t LineFromPos(int32_t pos) const override;
  uint32_t ForeColor(int32_t pos) const override;
  uint32_t BackColor(int32_t pos) const override;
  uint16_t LineState(int32_t line) const override;
  int32_t LongestLine() const override { return longestLine_; }
  void SetLongestLine(int32_t line) override { longestLine_ = line; }

private:
  void Rebuild();

  std::u16string text_;
  std::vector<int32_t> starts_;
  std::vector<uint16_t> states_;
  std::vector<uint32_t> fore_;
  std::vector<uint32_t> back_;
  int32_t longestLine_ = 0;
};

/*
 * Adapts the document's colour string store to the view's text-source interface by forwarding each
 * call to the referenced store, which must outlive this object. Colour reads outside the stored
 * colours fall back to the store's defaults, and the colouring window is set under the store's
 * lock.
 */
#pragma once
// The view's reading side of a document's text store.

#include <mutex>

#include "core/ColorString.h"
#include "view/TextSource.h"

class ColorStringSource : public ITextSource {
public:
  explicit ColorStringSource(CColorString& store) : store_(store) {}

  std::u16string_view Text() const override { return store_.Text(); }
  int32_t LineCount() const override { return store_.LineCount(); }
  int32_t LineStart(int32_t line) const override {
    // A line number at or past the line count maps to the text's length, so LineStart(line + 1) on
    // the last line gives the end.
    return line < store_.LineCount() ? store_.LineStart(line) : store_.GetLength();
  }
  int32_t LineFromPos(int32_t pos) const override { return store_.LineFromPos(pos); }
  uint32_t ForeColor(int32_t pos) const override {
    return pos >= 0 && static_cast<size_t>(pos) < store_.foreColors.size()
               ? store_.foreColors.Get(static_cast<size_t>(pos))
               : store_.defaultFore;
  }
  uint32_t BackColor(int32_t pos) const override {
    return pos >= 0 && static_cast<size_t>(pos) < store_.backColors.size()
               ? store_.backColors.Get(static_cast<size_t>(pos))
               : store_.defaultBack;
  }
  uint16_t LineState(int32_t line) const override { return store_.LineState(line); }
  int32_t LongestLine() const override { return store_.longestLine; }
  void SetLongestLine(int32_t line) override { store_.longestLine = line; }
  int32_t ColoredFrom() const override { return store_.coloredFrom; }
  int32_t ColoredTo() const override { return store_.coloredTo; }
  void SetColoredTo(int32_t line) override { store_.coloredTo = line; }
  void SetColoringWindow(int32_t fromLine, int32_t toLine, int32_t kind) override {
    // The three fields are written under one lock, so they change together for anyone holding the
    // same lock.
    std::lock_guard<CThreadLock> guard(store_);
    store_.colorFromLine = fromLine;
    store_.colorToLine = toLine;
    store_.colorScrollKind = kind;
  }

private:
  CColorString& store_;
};

#pragma once
// Output of a decoder that knows only an upper bound of its result. The string reserves the
// bound (memory that is never written is never backed by pages) and receives the units in
// chunks from a small buffer that stays in cache, so the result is written once: no zero-fill
// of the bound and no copy of the whole text afterwards.
//
// Usage: Char* o = w.Start(); in the loop, `if (o > w.Limit()) o = w.Flush(o);` before writing at
// most kSlack units through o; at the end w.Flush(o).

#include <cstddef>
#include <string>

#include "core/HugePages.h"

template <typename Char>
class CChunkWriter {
public:
  static constexpr size_t kChunk = 8192;
  static constexpr size_t kSlack = 16;  // the most units one step may write

  // Units are appended to what out already holds; bound is how many more there can be.
  CChunkWriter(std::basic_string<Char>& out, size_t bound) : out_(out) {
    out_.reserve(out_.size() + bound);
    AdviseHugePages(out_.data() + out_.size(), bound * sizeof(Char));
  }
  CChunkWriter(const CChunkWriter&) = delete;
  CChunkWriter& operator=(const CChunkWriter&) = delete;

  Char* Start() { return buf_; }
  const Char* Limit() const { return buf_ + (kChunk - kSlack); }
  // Appends the units written since the last flush; returns where to write next.
  Char* Flush(Char* o) {
    out_.append(buf_, static_cast<size_t>(o - buf_));
    return buf_;
  }

  // Appends units straight to the output; only right after a Flush, whose result is then
  // passed over.
  void Append(const Char* p, size_t n) { out_.append(p, n); }

private:
  std::basic_string<Char>& out_;
  Char buf_[kChunk];
};

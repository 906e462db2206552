#pragma once
// Writes the words of a program that a counting pass has sized. Every write is checked
// against that size, so a disagreement between the passes is reported (as "regexp too
// big") instead of writing past the end.

#include <algorithm>
#include <cstdint>

#include "regex/RegProgram.h"

namespace qmregex {

class ProgramWriter {
public:
  ProgramWriter(Word* prog, int size) : prog_(prog), size_(size) {}

  int Position() const { return pos_; }
  bool Overflowed() const { return overflow_; }

  void Char(char16_t c) {
    if (Reserve(1)) prog_[pos_++] = c;
  }
  // Writes a node header; returns its index (1 after an overflow, never to be followed).
  int Node(unsigned op, unsigned arg) {
    if (!Reserve(kHeaderWords)) return 1;
    const int node = pos_;
    prog_[pos_++] = static_cast<Word>(op);
    prog_[pos_++] = 0;
    prog_[pos_++] = static_cast<Word>(arg);
    return node;
  }
  // Moves everything from at up by one header and writes a header with no next there.
  void InsertHeader(unsigned op, int at) {
    if (!OpenGap(at)) return;
    prog_[at] = static_cast<Word>(op);
    prog_[at + 1] = 0;
    prog_[at + 2] = 0;
  }
  // The same move, then a pattern value record (value, then a zero word).
  void InsertValue(std::int32_t v, int at) {
    if (!OpenGap(at)) return;
    StoreValue(prog_, at, v);
    prog_[at + 2] = 0;
  }
  // A template value record: tag, then the value.
  void TemplateValue(unsigned tag, std::int32_t v) {
    if (!Reserve(kValueWords)) return;
    prog_[pos_] = static_cast<Word>(tag);
    StoreValue(prog_, pos_ + 1, v);
    pos_ += kValueWords;
  }

private:
  bool Reserve(int words) {
    if (!overflow_ && pos_ + words <= size_) return true;
    overflow_ = true;
    return false;
  }
  bool OpenGap(int at) {
    if (!Reserve(kHeaderWords) || at < 1 || at > pos_) return false;
    std::copy_backward(prog_ + at, prog_ + pos_, prog_ + pos_ + kHeaderWords);
    pos_ += kHeaderWords;
    return true;
  }

  Word* prog_;
  int size_;
  int pos_ = 1;
  bool overflow_ = false;
};

}  // namespace qmregex

#pragma once
// Pass 1 of a pattern compile: runs the grammar and counts the words the program needs.

#include "regex/RegCompilerBase.h"

namespace qmregex {

class CRegValidator final : public CRegCompilerBase {
public:
  // Words counted so far, the magic word included.
  std::int64_t WordCount() const { return count_; }

protected:
  void EmitChar(char16_t) override { count_ += 1; }
  int EmitNode(unsigned, unsigned) override {
    count_ += kHeaderWords;
    return kDummyNode;
  }
  void InsertNode(unsigned, int) override { count_ += kHeaderWords; }
  void InsertValue(std::int32_t, int) override { count_ += kValueWords; }
  void SetTail(int, int) override {}
  void SetOperandTail(int, int) override {}
  int EmitClass(unsigned) override {
    count_ += kHeaderWords;
    return kDummyNode;
  }
  bool OverBudget() const override { return count_ >= kMaxProgramWords; }

private:
  static constexpr int kDummyNode = 0;  // handed out for every node; never followed
  std::int64_t count_ = 1;
};

}  // namespace qmregex

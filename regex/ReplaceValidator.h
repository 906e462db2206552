/*
 * Each emit adds a fixed word count to count_, while links and node indexes do nothing, so the
 * shared grammar runs with no program behind it; OverBudget lets a parse stop early with
 * kRegTooBig.
 */
#pragma once
// Pass 1 of a template compile: runs the template grammar and counts the program's words.

#include "regex/ReplaceCompilerBase.h"

namespace qmregex {

class CReplaceValidator final : public CReplaceCompilerBase {
public:
  std::int64_t WordCount() const { return count_; }

protected:
  void EmitChar(char16_t) override { count_ += 1; }
  // Returns node 0 because nothing is written; the SetTail and ClearNext overrides ignore whatever
  // index they get.
  int EmitNode(unsigned, unsigned) override {
    count_ += kHeaderWords;
    return 0;
  }
  void InsertNode(unsigned, int) override { count_ += kHeaderWords; }
  void InsertValue(std::int32_t, int) override { count_ += kValueWords; }
  void SetTail(int, int) override {}
  void SetOperandTail(int, int) override {}
  int EmitClass(unsigned) override {
    count_ += kHeaderWords;
    return 0;
  }
  void EmitValue(unsigned, std::int32_t) override { count_ += kValueWords; }
  void ClearNext(int) override {}
  // ParseSequence asks this before each piece, so reaching kMaxProgramWords, not just passing it,
  // ends the parse.
  bool OverBudget() const override { return count_ >= kMaxProgramWords; }

private:
  // Starts at one, so WordCount is one more than the words the emits add.
  std::int64_t count_ = 1;
};

}  // namespace qmregex

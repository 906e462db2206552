#pragma once
// Pass 2 of a template compile: writes the program that CReplaceValidator sized.

#include "regex/ProgramWriter.h"
#include "regex/ReplaceCompilerBase.h"

namespace qmregex {

class CReplaceCompiler final : public CReplaceCompilerBase {
public:
  CReplaceCompiler(Word* prog, int size) : writer_(prog, size) { prog_ = prog; }

protected:
  void EmitChar(char16_t c) override {
    writer_.Char(c);
    Check();
  }
  int EmitNode(unsigned op, unsigned arg) override {
    const int node = writer_.Node(op, arg);
    Check();
    return node;
  }
  // The template grammar never inserts; these keep the slot order of the pattern passes.
  void InsertNode(unsigned op, int operand) override {
    writer_.InsertHeader(op, operand);
    Check();
  }
  void InsertValue(std::int32_t, int) override {}
  void SetTail(int p, int target) override {
    if (!Failed()) LinkTail(prog_, p, target);
  }
  // Links the last piece of a sequence to target; an empty sequence's NOTHING stays unlinked.
  void SetOperandTail(int p, int target) override {
    if (Failed() || prog_[p] != T_SEQUENCE || prog_[p + kHeaderWords] == T_NOTHING) return;
    LinkTail(prog_, p + kHeaderWords, target);
  }
  int EmitClass(unsigned) override { return 0; }
  void EmitValue(unsigned tag, std::int32_t value) override {
    writer_.TemplateValue(tag, value);
    Check();
  }
  void ClearNext(int node) override {
    if (!Failed()) prog_[node + 1] = 0;
  }

private:
  void Check() {
    if (writer_.Overflowed()) Raise(kRegTooBig);
  }
  ProgramWriter writer_;
};

}  // namespace qmregex

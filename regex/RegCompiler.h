#pragma once
// Pass 2 of a pattern compile: runs the grammar again and writes the program pass 1 sized.

#include "regex/ProgramWriter.h"
#include "regex/RegCompilerBase.h"

namespace qmregex {

class CRegCompiler final : public CRegCompilerBase {
public:
  // prog must hold size words; word 0 (the magic word) is written by the caller.
  CRegCompiler(Word* prog, int size) : writer_(prog, size) { prog_ = prog; }
  int WritePosition() const { return writer_.Position(); }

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
  void InsertNode(unsigned op, int operand) override {
    writer_.InsertHeader(op, operand);
    Check();
  }
  void InsertValue(std::int32_t v, int operand) override {
    writer_.InsertValue(v, operand);
    Check();
  }
  void SetTail(int p, int target) override {
    if (!Failed()) LinkTail(prog_, p, target);
  }
  void SetOperandTail(int p, int target) override {
    if (!Failed() && prog_[p] == BRANCH) LinkTail(prog_, p + kHeaderWords, target);
  }
  int EmitClass(unsigned id) override { return EmitNode(CLASS, id); }

private:
  void Check() {
    if (writer_.Overflowed()) Raise(kRegTooBig);
  }
  ProgramWriter writer_;
};

}  // namespace qmregex

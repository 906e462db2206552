#pragma once
// The replacement-template grammar, shared by its two compile passes (CReplaceValidator
// counts, CReplaceCompiler writes) on the machinery of the pattern compiler.
//
// Every text is a valid template; the only failures are a program that is too big and braces
// nested deeper than kMaxTemplateDepth (which would otherwise exhaust the stack of the parse
// and of the expansion). Tests: tests/regex/TemplateTest.cpp.

#include <string>

#include "regex/RegCompilerBase.h"

namespace qmregex {

inline constexpr int kMaxTemplateDepth = 200;

class CReplaceCompilerBase : public CRegCompilerBase {
public:
  bool RunTemplate(const char16_t* text);

protected:
  // Counts or writes one template value record: a 16-bit tag, then the 32-bit value.
  virtual void EmitValue(unsigned tag, std::int32_t value) = 0;
  // Makes node the last of its chain again (see ParseSequence).
  virtual void ClearNext(int node) = 0;

  int counterOrdinal_ = 0;

private:
  bool ParseSequence(bool plainBraces, int depth, int& result);
  bool ParsePiece(int depth, int& result);
  bool ParseCounter(int& result);
  int ParseText();
  bool ParseBracedOperand(int depth);
  std::u16string ReadCounterToken(char16_t& terminator);
};

}  // namespace qmregex

#pragma once
// The pattern grammar, shared by the two compile passes. Pass 1 (CRegValidator) runs it to
// count the words of the program, pass 2 (CRegCompiler) runs it again to write them; both
// make the same decisions because only the virtual emitting operations differ.
//
// Recursion: ParseAlternation recurses once per open group and groups are limited to 99, so
// the parse depth is bounded. Tests: tests/regex/RegCompileTest.cpp (golden dumps, errors).

#include <cstdint>

#include "regex/RegProgramAccessor.h"

namespace qmregex {

// Flags every atom and piece reports while it is parsed.
enum PieceFlags : unsigned {
  kWorst = 0,
  kHasWidth = 1,  // never matches the empty string
  kSimple = 2,    // one node matching exactly one code unit: operand of STAR/PLUS/BRACE
  kSpStart = 4,   // starts with a repetition, so the longest-literal hint is worth computing
};

class CRegCompilerBase : public CRegProgramAccessor {
public:
  virtual ~CRegCompilerBase() = default;

  // Parses the whole NUL-terminated pattern; false after an error (ErrorCode()).
  bool Run(const char16_t* pattern);
  unsigned TopFlags() const { return topFlags_; }
  // The highest group number the pattern uses.
  int GroupCount() const { return nextGroup_ - 1; }

protected:
  // The emitting operations, in slot order. A node is the word index of its header.
  virtual void EmitChar(char16_t c) = 0;
  virtual int EmitNode(unsigned op, unsigned arg) = 0;
  virtual void InsertNode(unsigned op, int operand) = 0;
  virtual void InsertValue(std::int32_t v, int operand) = 0;
  virtual void SetTail(int p, int target) = 0;
  virtual void SetOperandTail(int p, int target) = 0;
  virtual int EmitClass(unsigned id) = 0;
  // True once the counting pass knows the program is too big; lets pass 1 stop early on
  // patterns that would otherwise be walked to their (possibly huge) end.
  virtual bool OverBudget() const { return false; }

  // Parse state.
  const char16_t* cursor_ = nullptr;
  int nextGroup_ = 1;
  bool braceFlag_ = false;

private:
  bool ParseAlternation(bool inGroup, unsigned& flags, int& result);
  bool ParseBranch(unsigned& flags, int& result);
  bool ParsePiece(unsigned& flags, int& result);
  bool ParseAtom(unsigned& flags, int& result);
  bool ParseEscape(unsigned& flags, int& result);
  bool ParseBracket(int& result);
  int ParseLiteralRun(const char16_t* start, unsigned& flags);
  bool ParseBrace(unsigned atomFlags, int atom, unsigned& flags, bool& counted);

  unsigned topFlags_ = kWorst;
};

// The class id for an escape letter, or 0 when the letter names no class.
unsigned ClassIdForLetter(char16_t letter);

}  // namespace qmregex

#pragma once
// Linking operations on a program under construction. The writing passes use them; the
// counting passes have no program and never call them.

#include "regex/RegErrorHandler.h"
#include "regex/RegProgram.h"

namespace qmregex {

class CRegProgramAccessor : public CRegErrorHandler {
protected:
  // The node after node in sequence; 0 in a counting pass, which has no program to follow.
  int NextOf(int node) const { return prog_ == nullptr ? 0 : NextNode(prog_, node); }
  unsigned OpOf(int node) const { return prog_ == nullptr ? 0u : prog_[node]; }

  Word* prog_ = nullptr;  // the program being written; null while counting

  // Follows the next chain from p to its last node and makes that node lead to target
  // (backwards when the last node is BACK).
  static void LinkTail(Word* prog, int p, int target) {
    int scan = p;
    for (int next = NextNode(prog, scan); next != 0; next = NextNode(prog, scan)) scan = next;
    const int offset = prog[scan] == BACK ? scan - target : target - scan;
    prog[scan + 1] = static_cast<Word>(static_cast<std::uint16_t>(offset));
  }
};

}  // namespace qmregex

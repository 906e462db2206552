#pragma once
// The bracket at the caret and its partner. Pairs are "{}", "()", "[]"; only brackets in plain
// text (foreground colour 0) count, so brackets inside strings, comments and keywords are
// ignored. Only the one pair's brackets are counted while scanning.

#include <cstdint>

class ITextSource;

struct BracketState {
  int32_t kind = 0;    // 0 none, 1 opening, 2 closing
  int32_t pos = 0;     // the examined offset
  int32_t match = -1;  // the partner's offset, or -1
};

BracketState MatchBracket(const ITextSource& text, int32_t caret);

#pragma once
// Marks the hits of the last search in a window of a text store: plain occurrences (searchMode
// 2, overlapping ones included) or regular-expression matches (searchMode 1) get colours of
// their own, over whatever syntax colours are there.
//
// The regular expression is compiled into the marker's own engine (the store's search
// engine), and only again when the search text changes. Each search may take a bounded
// number of matcher steps: a pattern that backtracks without end marks what it found so far
// instead of freezing the paint.

#include <cstdint>
#include <string>

#include "regex/RegHandle.h"

class CColorString;

class SearchHitMarker {
public:
  SearchHitMarker();
  // Marks the hits that start in [from, to) of the store's text, under its text lock.
  void Mark(CColorString& store, int32_t from, int32_t to);

private:
  void MarkPlain(CColorString& store, int32_t from, int32_t to);
  void MarkRegex(CColorString& store, int32_t from, int32_t to);

  CRegHandle searchRegex_;
  std::u16string compiled_;
  bool compiledOk_ = false;
};

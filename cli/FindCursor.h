#pragma once
// FindCursor: the matches of one query (a compiled pattern or a plain text) in one text, in
// order. They are the matches a replace with that query would change: left to right without
// overlap, an empty match refused where the previous match ended (the search then moves on
// by one unit), and no new search started at the very end of a non-empty text.
//
// The engine's texts end at their first NUL, so a text holding NUL characters is searched
// in the pieces between them, each piece like a text of its own.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CRegEngine;

struct FindSpan {
  std::size_t start = 0, end = 0;  // UTF-16 offsets into the whole text
};

struct FindHit {
  FindSpan match;
  std::size_t query = 0;
  std::vector<std::pair<int, FindSpan>> groups;  // groups that took part, by number
};

class FindCursor {
public:
  // Searches text with engine (its pattern compiled) or, when engine is null, for plain.
  // text, engine and plain must outlive the cursor.
  FindCursor(std::size_t query, const std::u16string& text, CRegEngine* engine,
             const std::u16string* plain);

  // The next match; false at the end of the text, or when the search had to stop.
  bool Next(FindHit& hit);
  // The engine's error code when the search had to stop (cancelled, out of budget); else 0.
  int Stopped() const { return stopped_; }

private:
  void BeginPiece(std::size_t start);
  std::optional<FindSpan> SearchAt(std::size_t pos);
  void Fill(FindHit& hit, FindSpan match) const;

  std::size_t query_;
  const std::u16string& text_;
  CRegEngine* engine_;
  const std::u16string* plain_;
  std::size_t pieceStart_ = 0, pieceEnd_ = 0;
  std::size_t pos_ = 0;
  std::size_t previousEnd_ = std::u16string::npos;
  bool finished_ = false;
  int stopped_ = 0;
};

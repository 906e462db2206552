/*
 * Walks one query's matches through a text in pieces, the runs between NUL units. BeginPiece sets
 * a piece's bounds and forgets the last match end, SearchAt finds the next match at or after a
 * position with the engine or a plain find, and Next drives both, stepping past refused empty
 * matches and moving on to the next piece when one is used up.
 */
#include "cli/FindCursor.h"

#include <string_view>

#include "core/UnitScan.h"
#include "regex/RegEngine.h"
#include "regex/RegError.h"

FindCursor::FindCursor(std::size_t query, const std::u16string& text, CRegEngine* engine,
                       const std::u16string* plain)
    : query_(query), text_(text), engine_(engine), plain_(plain) {
  BeginPiece(0);
}

bool FindCursor::Next(FindHit& hit) {
  while (!finished_) {
    const std::optional<FindSpan> found = SearchAt(pos_);
    if (!found) {
      // A stopped engine ends the whole cursor, not just this piece; otherwise a used-up piece
      // hands over to the one after its NUL.
      if (stopped_ != 0 || pieceEnd_ >= text_.size()) {
        finished_ = true;
        return false;
      }
      BeginPiece(pieceEnd_ + 1);
      continue;
    }
    // With x* over "ab", the empty match at 0 is taken; found again at 0 it is refused and pos_
    // steps to 1, where the empty match at 1 is taken.
    const bool refused = found->start == found->end && found->end == previousEnd_;
    if (refused) {
      ++pos_;
    } else {
      previousEnd_ = pos_ = found->end;
      Fill(hit, *found);
    }
    if (pos_ >= pieceEnd_) {
      if (pieceEnd_ >= text_.size()) {
        finished_ = true;
      } else {
        BeginPiece(pieceEnd_ + 1);
      }
    }
    if (!refused) return true;
  }
  return false;
}

void FindCursor::BeginPiece(std::size_t start) {
  pieceStart_ = pos_ = start;
  previousEnd_ = std::u16string::npos;
  pieceEnd_ = FindUnit(text_.data(), start, text_.size(), u'\0');
}

std::optional<FindSpan> FindCursor::SearchAt(std::size_t pos) {
  if (plain_ != nullptr) {
    const std::u16string_view piece(text_.data() + pieceStart_, pieceEnd_ - pieceStart_);
    const std::size_t at = piece.find(*plain_, pos - pieceStart_);
    if (at == std::u16string_view::npos) return std::nullopt;
    return FindSpan{pieceStart_ + at, pieceStart_ + at + plain_->size()};
  }
  const char16_t* base = text_.data();
  engine_->SetMatchBase(base + pieceStart_);
  engine_->ClearError();
  if (!engine_->Exec(base + pos)) {
    // Only abort errors are kept; any other failed Exec just means no match in this piece.
    if (qmregex::IsAbortError(engine_->ErrorCode())) stopped_ = engine_->ErrorCode();
    return std::nullopt;
  }
  return FindSpan{static_cast<std::size_t>(engine_->GroupStart(0) - base),
                  static_cast<std::size_t>(engine_->GroupEnd(0) - base)};
}

void FindCursor::Fill(FindHit& hit, FindSpan match) const {
  hit.match = match;
  hit.query = query_;
  hit.groups.clear();
  if (engine_ == nullptr) return;
  const char16_t* base = text_.data();
  for (int g = 1; g <= engine_->GroupCount(); ++g) {
    const char16_t* s = engine_->GroupStart(g);
    const char16_t* e = engine_->GroupEnd(g);
    if (s != nullptr && e != nullptr) {
      hit.groups.push_back({g, {static_cast<std::size_t>(s - base), static_cast<std::size_t>(e - base)}});
    }
  }
}

/*
 * Paints search hits into a window of a colour store, picking a plain or regular-expression search
 * from the store's searchMode and doing nothing when the search text is empty. Mark clamps the
 * window to the text and holds the store's lock for the whole pass. MarkRegex recompiles only when
 * the search text differs from the last one compiled, and remembers whether that compile
 * succeeded.
 */
#include "highlight/SearchHitMarker.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "core/ColorString.h"
#include "highlight/HighlightDefinition.h"
#include "regex/CheckPattern.h"

namespace {

void Paint(CColorString& store, int32_t from, int32_t count, uint32_t fore, uint32_t back) {
  store.foreColors.Set(static_cast<size_t>(from), static_cast<size_t>(count), fore);
  store.backColors.Set(static_cast<size_t>(from), static_cast<size_t>(count), back);
}

// Matcher steps one search of the window may take.
uint64_t StepBudget(size_t windowLength) { return 64 * static_cast<uint64_t>(windowLength) + (uint64_t{1} << 20); }

}  // namespace

SearchHitMarker::SearchHitMarker() : searchRegex_(CRegHandle::Create()) {}

void SearchHitMarker::Mark(CColorString& store, int32_t from, int32_t to) {
  std::lock_guard<CThreadLock> guard(store);
  const auto n = static_cast<int32_t>(store.Text().size());
  from = std::clamp(from, 0, n);
  // to is clamped from `from` upward, so the window is never negative: from = 5, to = 2 gives an
  // empty window.
  to = std::clamp(to, from, n);
  if (store.searchText.empty()) return;
  if (store.searchMode == 2) MarkPlain(store, from, to);
  else if (store.searchMode == 1) MarkRegex(store, from, to);
}

void SearchHitMarker::MarkPlain(CColorString& store, int32_t from, int32_t to) {
  const std::u16string_view needle = store.searchText;
  // Only occurrences that start inside the window: the text after it is not searched.
  const size_t limit = std::min(store.Text().size(), static_cast<size_t>(to) + needle.size() - 1);
  const std::u16string_view text = std::u16string_view(store.Text()).substr(0, limit);
  for (size_t p = static_cast<size_t>(from); p < static_cast<size_t>(to);) {
    p = text.find(needle, p);
    if (p == std::u16string_view::npos) break;
    Paint(store, static_cast<int32_t>(p), static_cast<int32_t>(needle.size()), kPlainHitFore, kPlainHitBack);
    ++p;  // overlapping occurrences are all marked
  }
}

void SearchHitMarker::MarkRegex(CColorString& store, int32_t from, int32_t to) {
  if (store.searchText != compiled_) {
    compiled_ = store.searchText;
    // When PatternLooksSound rejects the pattern, the engine is never asked to compile it, and
    // compiledOk_ stays false until the search text changes.
    compiledOk_ = PatternLooksSound(compiled_.c_str()) && searchRegex_->Compile(compiled_);
  }
  if (!compiledOk_) return;
  // The window is a string of its own: a line start or word start is never looked for
  // before it.
  const std::u16string window = store.Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  CRegEngine& engine = *searchRegex_;
  engine.SetMatchBase(window.c_str());
  engine.SetStepLimit(StepBudget(window.size()));
  const char16_t* at = window.c_str();
  while (engine.Exec(at)) {
    const auto start = static_cast<int32_t>(engine.GroupStart(0) - window.c_str());
    const auto end = static_cast<int32_t>(engine.GroupEnd(0) - window.c_str());
    // An empty match, or one at the window's end, stops the loop, because searching again from
    // `end` would find the same place.
    if (end == start || static_cast<size_t>(start) >= window.size()) break;
    Paint(store, from + start, end - start, kRegexHitFore, kRegexHitBack);
    // The next search starts where this match ended, so regular-expression hits never overlap.
    at = window.c_str() + end;
  }
}

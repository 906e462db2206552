/*
 * Copies out the text a replace command will rewrite, checks later that it is still in place, and
 * writes the rewritten text back. TakeReplaceScope chooses Whole, Stream or Box from the selection
 * and copies each piece into texts, and the rewriting works only on those copies.
 * PutBackReplaceScope first runs ReplaceScopeIsCurrent, so results are written only while every
 * copied text still sits at its recorded range. A box goes back as one range from the first
 * piece's start to the last piece's end, with the gaps between pieces taken from the current text.
 */
#include "view/ReplaceScope.h"

#include <algorithm>

#include "view/EditModel.h"
#include "view/TextSource.h"

// Counts only the pieces, not the gaps of a box: pieces of 3 and 4 units give 7.
std::size_t ReplaceScope::Units() const {
  std::size_t units = 0;
  for (const std::u16string& text : texts) units += text.size();
  return units;
}

ReplaceScope TakeReplaceScope(const CEditModel& edit) {
  const ITextSource& source = edit.Text();
  const std::u16string_view all = source.Text();
  ReplaceScope scope;
  const CSelection& sel = edit.sel;
  if (sel.Empty()) {
    scope.kind = ScopeKind::Whole;
    scope.from = 0;
    scope.to = source.Length();
    scope.texts.emplace_back(all);
    return scope;
  }
  if (!sel.boxMode) {
    scope.kind = ScopeKind::Stream;
    // Both ends are clamped into the text, so substr never starts past its end; a selection 5..20
    // in a 12-unit text becomes [5, 12), and from stays at or below to.
    scope.from = std::clamp(sel.From(), 0, source.Length());
    scope.to = std::clamp(sel.To(), 0, source.Length());
    scope.texts.emplace_back(all.substr(static_cast<size_t>(scope.from), static_cast<size_t>(scope.to - scope.from)));
    return scope;
  }
  scope.kind = ScopeKind::Box;
  scope.pieces = BoxRanges(edit.Layout(), source, sel);
  // With no pieces, from, to and texts stay empty, so Units is 0 and nothing is rewritten.
  if (scope.pieces.empty()) return scope;
  scope.from = scope.pieces.front().from;
  scope.to = scope.pieces.back().to;
  for (const BoxLineRange& r : scope.pieces)
    scope.texts.emplace_back(all.substr(static_cast<size_t>(r.from), static_cast<size_t>(r.to - r.from)));
  return scope;
}

bool ReplaceScopeIsCurrent(const CEditModel& edit, const ReplaceScope& scope) {
  const std::u16string_view all = edit.Text().Text();
  // Whole compares the entire text, so an edit anywhere makes the scope stale; from and to are not
  // consulted.
  if (scope.kind == ScopeKind::Whole) return scope.texts.size() == 1 && all == scope.texts.front();
  const auto n = static_cast<int32_t>(all.size());
  // The range is checked before any substr, which throws std::out_of_range when its start lies
  // past the end.
  if (scope.from < 0 || scope.to > n || scope.from > scope.to) return false;
  if (scope.kind == ScopeKind::Stream)
    return scope.texts.size() == 1 &&
           all.substr(static_cast<size_t>(scope.from), static_cast<size_t>(scope.to - scope.from)) == scope.texts.front();
  if (scope.pieces.size() != scope.texts.size()) return false;
  for (std::size_t i = 0; i < scope.pieces.size(); ++i) {
    const BoxLineRange& r = scope.pieces[i];
    // Each piece must be ordered and lie inside the scope's span before its text is compared.
    if (r.from < scope.from || r.to > scope.to || r.from > r.to) return false;
    if (all.substr(static_cast<size_t>(r.from), static_cast<size_t>(r.to - r.from)) != scope.texts[i]) return false;
  }
  return true;
}

bool PutBackReplaceScope(CEditModel& edit, const ReplaceScope& scope, std::vector<std::u16string> results) {
  // A count mismatch or a stale scope returns false before anything is written.
  if (results.size() != scope.texts.size() || !ReplaceScopeIsCurrent(edit, scope)) return false;
  switch (scope.kind) {
    case ScopeKind::Whole:
      return edit.ReplaceWholeText(std::move(results.front()));
    case ScopeKind::Stream:
      return edit.ReplaceSelection(results.front());
    case ScopeKind::Box:
      break;
  }
  // The span from the first piece to the last, with the text between the pieces (the parts of
  // the lines outside the box and their line ends) as it is.
  const std::u16string_view all = edit.Text().Text();
  std::u16string span;
  for (std::size_t i = 0; i < results.size(); ++i) {
    span += results[i];
    if (i + 1 < results.size()) {
      // Example: pieces [2, 5) and [10, 12) with results "ab" and "xyz" build "ab", the current
      // text of [5, 10), then "xyz", and that replaces [2, 12).
      const int32_t gapFrom = scope.pieces[i].to;
      const int32_t gapTo = scope.pieces[i + 1].from;
      span.append(all.substr(static_cast<size_t>(gapFrom), static_cast<size_t>(gapTo - gapFrom)));
    }
  }
  // The whole span goes back in a single ReplaceRange call, so the box counts as one step.
  return edit.ReplaceRange(scope.from, scope.to - scope.from, span);
}

/*
 * Plain searches scan the string directly, with ForwardFrom jumping between units that match the
 * needle's first unit. Pattern searches run the compiled engine over the NUL-terminated text and
 * turn its group 0 pointers back into offsets. Each search looks in one direction first and,
 * failing that, once more from the other end of the text, and marks that hit as wrapped.
 */
#include "view/TextFinder.h"

#include <algorithm>

#include "core/UnitScan.h"
#include "regex/RegEngine.h"
#include "regex/RegError.h"

namespace {

// The first occurrence starting in [from, last], last inclusive; npos when none.
size_t ForwardFrom(std::u16string_view text, std::u16string_view needle, size_t from, size_t last) {
  // Guards the subtraction below from wrapping around; front() also relies on the caller having
  // rejected an empty needle.
  if (needle.size() > text.size()) return std::u16string_view::npos;
  last = std::min(last, text.size() - needle.size());
  const char16_t first = needle.front();
  for (size_t at = from; at <= last;) {
    // A result past last means the first unit does not occur again in range; otherwise only
    // positions holding that unit are compared in full.
    at = FindUnit(text.data(), at, last + 1, first);
    if (at > last) break;
    if (text.compare(at, needle.size(), needle) == 0) return at;
    ++at;
  }
  return std::u16string_view::npos;
}

}  // namespace

std::optional<TextHit> FindPlainText(std::u16string_view text, std::u16string_view needle, int32_t lo, int32_t hi,
                                     bool backward) {
  if (needle.empty() || needle.size() > text.size()) return std::nullopt;
  const auto n = static_cast<int32_t>(text.size());
  lo = std::clamp(lo, 0, n);
  hi = std::clamp(hi, lo, n);
  const auto hit = [&needle](size_t at, bool wrapped) {
    return TextHit{static_cast<int32_t>(at), static_cast<int32_t>(at + needle.size()), wrapped};
  };
  if (!backward) {
    size_t at = ForwardFrom(text, needle, static_cast<size_t>(hi), text.size());
    if (at != std::u16string_view::npos) return hit(at, false);
    // Starts up to hi are tried again: in "abcabc" with needle "abc" and hi 4, the first call
    // finds nothing because the last possible start is 3, and this one returns 0 as wrapped.
    at = ForwardFrom(text, needle, 0, static_cast<size_t>(hi));
    if (at != std::u16string_view::npos) return hit(at, true);
    return std::nullopt;
  }
  if (lo > 0) {
    // The last occurrence starting at or before lo - 1, so strictly before the selection.
    const size_t at = text.rfind(needle, static_cast<size_t>(lo - 1));
    if (at != std::u16string_view::npos) return hit(at, false);
  }
  const size_t at = text.rfind(needle);
  // In "abcabc" with lo 0 the step above is skipped and this finds 3, which is kept because it is
  // not before lo.
  if (at != std::u16string_view::npos && static_cast<int32_t>(at) >= lo) return hit(at, true);
  return std::nullopt;
}

std::optional<TextHit> FindPattern(CRegEngine& engine, const char16_t* text, int32_t length, int32_t lo, int32_t hi,
                                   bool backward, int* stopped) {
  *stopped = 0;
  lo = std::clamp(lo, 0, length);
  hi = std::clamp(hi, lo, length);
  engine.SetMatchBase(text);
  engine.ClearError();
  const auto match = [&engine, text](bool wrapped) {
    return TextHit{static_cast<int32_t>(engine.GroupStart(0) - text), static_cast<int32_t>(engine.GroupEnd(0) - text),
                   wrapped};
  };
  // False when the engine gave up: the search must not go on as if nothing were there.
  const auto searched = [&engine, stopped](bool found) {
    // Only a failed search with an abort code counts as stopped, and once stopped is set every
    // later check also fails.
    if (!found && qmregex::IsAbortError(engine.ErrorCode())) *stopped = engine.ErrorCode();
    return *stopped == 0;
  };
  if (!backward) {
    bool found = engine.Exec(text + hi);
    if (!searched(found)) return std::nullopt;
    if (found) {
      const TextHit h = match(false);
      // The match is kept unless it is empty, lies at hi and the selection is empty as well.
      if (h.start != h.end || h.start != hi || lo != hi) return h;
      // An empty match where the caret stands already: look on from the next unit.
      if (hi < length) {
        found = engine.Exec(text + hi + 1);
        if (!searched(found)) return std::nullopt;
        if (found) return match(false);
      }
    }
    if (hi == 0) return std::nullopt;  // the whole text was searched
    found = engine.Exec(text);
    if (!searched(found) || !found) return std::nullopt;
    const TextHit h = match(true);
    // Matches after hi were already searched in the first pass, so a wrapped match must start at
    // or before hi.
    if (h.start <= hi) return h;
    return std::nullopt;
  }
  if (lo > 0) {
    const bool found = engine.ExecBackward(text, lo - 1);
    if (!searched(found)) return std::nullopt;
    if (found) return match(false);
  }
  const bool found = engine.ExecBackward(text, length);
  if (!searched(found)) return std::nullopt;
  if (found && engine.GroupStart(0) - text >= lo) return match(true);
  return std::nullopt;
}

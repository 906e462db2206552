/*
 * Changes ASCII letter case inside a plain or box selection as one same-length replacement over
 * the span from the first piece's start to the last piece's end. Code units between box pieces are
 * copied back unchanged, and line states are saved before the edit and restored after it.
 */
#include "view/CaseConversion.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ScribewrenDoc.h"
#include "view/BoxSelection.h"
#include "view/EditModel.h"
#include "view/TextSource.h"

namespace {

char16_t ConvertUnit(char16_t c, bool upper) {
  if (upper && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if (!upper && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

}  // namespace

bool ConvertSelectionCase(CEditModel& edit, bool upper) {
  CScribewrenDoc* doc = edit.Document();
  if (!doc || edit.sel.Empty()) return false;
  const ITextSource& source = edit.Text();
  std::vector<BoxLineRange> pieces;
  if (edit.sel.boxMode) {
    pieces = BoxRanges(edit.Layout(), source, edit.sel);
  } else {
    const int32_t n = source.Length();
    // Clamping keeps the selection inside the text; a plain selection is a single piece.
    pieces.push_back({0, std::clamp(edit.sel.From(), 0, n), std::clamp(edit.sel.To(), 0, n)});
  }
  // Box ranges can all be empty, which leaves from >= to.
  if (pieces.empty() || pieces.front().from >= pieces.back().to) return false;
  const int32_t from = pieces.front().from;
  const int32_t to = pieces.back().to;
  std::u16string span(source.Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  for (const BoxLineRange& piece : pieces)
    for (int32_t i = piece.from; i < piece.to; ++i) {
      char16_t& c = span[static_cast<size_t>(i - from)];
      c = ConvertUnit(c, upper);
    }
  // The store forgets the states of the lines an erase joins; the same lines come back, so
  // their bookmarks are put back after the edit.
  const int32_t firstLine = source.LineFromPos(from);
  // LineFromPos(to) includes the line holding the span's end, so every line the replacement
  // touches has its state saved.
  const int32_t lastLine = source.LineFromPos(to);
  std::vector<uint16_t> states;
  for (int32_t line = firstLine; line <= lastLine; ++line) states.push_back(doc->text.LineState(line));
  if (!edit.ReplaceRange(from, to - from, span)) return false;
  for (int32_t line = firstLine; line <= lastLine; ++line)
    doc->text.SetLineState(line, states[static_cast<size_t>(line - firstLine)]);
  return true;
}

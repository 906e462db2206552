/*
 * Re-indents the selected lines of a text in C highlight mode. FormatSelection walks from the
 * start of the anchor's line, passing each unit other than LF to Scan, which follows quotes,
 * comments, braces and how each line ends. At each LF it rewrites the line's leading blanks to
 * depth indent, then continuation indent, then the base from BaseIndent, or to nothing for labels
 * and preprocessor lines, and grows the two indents for the next line. Edits go through the
 * model's EraseText and InsertText, and the original text is recorded as one undo step.
 */
#include "view/FormatSelection.h"

#include <string>

#include "core/ScribewrenDoc.h"
#include "view/EditModel.h"
#include "view/LayoutModel.h"
#include "view/TextSource.h"

namespace {

// The highlightMode value that formatting requires; any other mode leaves the text alone.
constexpr int32_t kCHighlightMode = 1;

// The indentation of the base line: its leading tabs, and spaces that stand before `anchor`.
std::u16string BaseIndent(std::u16string_view text, const ITextSource& source, int32_t anchor) {
  const int32_t lineStart = source.LineStart(source.LineFromPos(anchor));
  int32_t found = -1;
  for (int32_t p = lineStart; p >= 0 && found < 0; --p) {
    if (static_cast<size_t>(p) >= text.size()) continue;
    const char16_t c = text[static_cast<size_t>(p)];
    if (c == u'{' || c == u'}' || c == u'\n') found = p;
  }
  const int32_t baseLine = found < 0 ? 0 : source.LineFromPos(found);
  std::u16string base;
  // Tabs always count; spaces count only before `anchor`, so a base line "\t  x" gives "\t  " when
  // the anchor lies beyond it.
  for (int32_t p = source.LineStart(baseLine); static_cast<size_t>(p) < text.size(); ++p) {
    const char16_t c = text[static_cast<size_t>(p)];
    if (c != u'\t' && !(c == u' ' && p < anchor)) break;
    base.push_back(c);
  }
  return base;
}

// What the scan knows: per line, and across lines (quotes and comments).
struct ScanState {
  // Net braces opened on the current line; a line with more closing braces resets to 0.
  int braces = 0;
  bool code = false;
  bool statementEnd = false;  // stays in force across blank and comment-only lines
  bool label = false;
  bool preprocessor = false;
  int32_t firstNonBlank = -1;
  bool singleQuote = false;
  bool doubleQuote = false;
  bool escaped = false;
  bool lineComment = false;
  bool blockComment = false;
  bool afterSlash = false;
  bool afterStar = false;

  void EndLine() {
    braces = 0;
    code = false;
    label = false;
    preprocessor = false;
    firstNonBlank = -1;
    lineComment = false;
    afterSlash = afterStar = false;
  }
};

// Reads one code unit that is not an LF at offset `at`.
void Scan(ScanState& st, char16_t c, int32_t at, std::u16string& depthIndent) {
  // `escaped` is the state before this unit, so a backslash escapes exactly one following unit.
  const bool inQuotes = st.singleQuote || st.doubleQuote;
  // A backslash inside quotes escapes the next unit; any other unit ends the escape.
  const bool escaped = st.escaped;
  st.escaped = inQuotes && c == u'\\' && !escaped;
  if (c == u' ' || c == u'\t') {
    st.afterSlash = st.afterStar = false;
    return;
  }
  // The first non-blank unit marks where the line's indentation ends; a '#' there makes the line a
  // preprocessor line.
  if (st.firstNonBlank < 0) {
    st.firstNonBlank = at;
    if (c == u'#') st.preprocessor = true;
  }
  // Slashes, stars and CRs never count as code; a CR also ends any pending "/" or "*".
  if (c == u'/' || c == u'*' || c == u'\r') {
    if (c == u'/' && st.afterSlash && !inQuotes && !st.blockComment) st.lineComment = true;
    if (c == u'*' && st.afterSlash && !inQuotes && !st.blockComment && !st.lineComment) st.blockComment = true;
    if (c == u'/' && st.afterStar && st.blockComment) {
      st.blockComment = false;
      st.afterSlash = st.afterStar = false;
      return;
    }
    st.afterSlash = c == u'/';
    st.afterStar = c == u'*';
    return;
  }
  st.afterSlash = st.afterStar = false;
  // Inside comments nothing else is tracked, so braces and quotes there are ignored.
  if (st.blockComment || st.lineComment) return;
  st.code = true;
  // Any later code unit clears these, so only a line's last code unit decides its label and
  // statement end.
  st.label = false;
  st.statementEnd = false;
  if (inQuotes) {
    if (c == u'\'' && !st.doubleQuote && !escaped) st.singleQuote = false;
    if (c == u'"' && !st.singleQuote && !escaped) st.doubleQuote = false;
    return;
  }
  switch (c) {
    case u';':
      st.statementEnd = true;
      break;
    case u':':
      st.statementEnd = true;
      st.label = true;
      break;
    case u'\'':
      st.singleQuote = true;
      break;
    case u'"':
      st.doubleQuote = true;
      break;
    case u'{':
      ++st.braces;
      st.statementEnd = true;
      break;
    case u'}':
      --st.braces;
      st.statementEnd = true;
      // More closing than opening braces drops all depth indentation, starting with this line's
      // own indent.
      if (st.braces < 0) {
        depthIndent.clear();
        st.braces = 0;
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool FormatSelection(CEditModel& model) {
  CScribewrenDoc* doc = model.Document();
  if (!doc || doc->highlightMode != kCHighlightMode) return false;
  CSelection& sel = model.sel;
  sel.Order();
  if (sel.Empty()) return false;
  model.CommitTypingGroup();
  const ITextSource& source = model.Text();
  const std::u16string before(source.Text());
  const std::u16string base = BaseIndent(before, source, sel.anchor);
  std::u16string depthIndent;
  std::u16string continuationIndent;
  ScanState st;
  int32_t lineStart = source.LineStart(source.LineFromPos(sel.anchor));
  bool changed = false;
  // Only lines whose LF lies before selEnd are rewritten.
  for (int32_t pos = lineStart; pos < sel.selEnd && pos < source.Length(); ++pos) {
    const char16_t c = source.Text()[static_cast<size_t>(pos)];
    if (c != u'\n') {
      Scan(st, c, pos, depthIndent);
      continue;
    }
    const bool blank = !st.code;
    const std::u16string indent =
        st.label || st.preprocessor ? std::u16string() : depthIndent + continuationIndent + base;
    const int32_t leadEnd = st.firstNonBlank >= 0 ? st.firstNonBlank : pos;
    const auto lead = source.Text().substr(static_cast<size_t>(lineStart), static_cast<size_t>(leadEnd - lineStart));
    // A line is rewritten only when its leading blanks differ from the wanted indent.
    if ((!indent.empty() || !lead.empty()) && lead != indent) {
      const auto oldLength = static_cast<int32_t>(lead.size());
      // Growth past the limit stops the walk; lines already rewritten stay changed.
      if (!model.Fits(static_cast<int64_t>(indent.size()) - oldLength)) break;
      model.EraseText(lineStart, oldLength);
      model.InsertText(lineStart, indent);
      const int32_t delta = static_cast<int32_t>(indent.size()) - oldLength;
      // Offsets shift by the indent's change: four spaces replaced by two tabs gives -2.
      pos += delta;
      sel.selEnd += delta;
      changed = true;
    }
    // A non-blank line with net opening braces adds one tab of depth, however many braces it
    // opens.
    if (st.braces > 0 && !blank) depthIndent.push_back(u'\t');
    // A code line that does not end a statement indents the next line one more tab, cumulatively,
    // until a statement end clears it.
    if (st.statementEnd)
      continuationIndent.clear();
    else if (!blank && !st.preprocessor)
      continuationIndent.push_back(u'\t');
    st.EndLine();
    lineStart = pos + 1;
  }
  // Without changes no undo step is recorded.
  if (!changed) return false;
  // One whole-text step, so one undo gives the text back as it was.
  model.PushUndoStep(3, 0, 0, before);
  model.Layout().layoutChanged = true;
  model.MarkModified();
  return true;
}

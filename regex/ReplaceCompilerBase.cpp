#include "regex/ReplaceCompilerBase.h"

#include "regex/RegNumber.h"

namespace qmregex {
namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// True when the backslash at p starts a template construct rather than an escaped unit.
bool StartsConstruct(const char16_t* p) {
  const char16_t e = p[1];
  switch (e) {
    case u'C': case u'l': case u'u':
      return p[2] == u'{';
    case u'T':
      return p[2] == u'{' || (IsAsciiDigit(p[2]) && p[3] == u'{');
    case u'b': case u'd':
      return true;
    default:
      return IsAsciiDigit(e);
  }
}

}  // namespace

bool CReplaceCompilerBase::RunTemplate(const char16_t* text) {
  cursor_ = text;
  braceFlag_ = false;
  counterOrdinal_ = 0;
  int result = 0;
  // The top level stops at the first '}' that closes nothing; the rest is ignored.
  return ParseSequence(false, 0, result);
}

// ParseSequence - pieces up to the end of the template or a '}', closed by their own END.
// A sequence that is a piece of another (a plain braced part) does not keep END as its
// next node: it is left last in its chain, so the enclosing sequence continues after it.
bool CReplaceCompilerBase::ParseSequence(bool plainBraces, int depth, int& result) {
  if (depth > kMaxTemplateDepth) return Raise(kRegTemplateTooDeep);
  result = EmitNode(T_SEQUENCE, 0);
  braceFlag_ = false;
  bool first = true;
  int chain = 0;
  while (*cursor_ != 0 && *cursor_ != u'}') {
    if (OverBudget()) return Raise(kRegTooBig);
    int piece = 0;
    if (!ParsePiece(depth, piece)) return false;
    if (!first) SetTail(chain, piece);
    chain = piece;
    first = false;
  }
  if (first) EmitNode(T_NOTHING, 0);
  const int end = EmitNode(T_END, 0);
  SetTail(result, end);
  for (int node = result; node != 0; node = NextOf(node)) SetOperandTail(node, end);
  if (plainBraces) ClearNext(result);
  return true;
}

// ParseBracedOperand - the "{ ... }" after \T, \u, \l: a sequence right after the node
// header, then the closing brace (absent only at the end of the template).
bool CReplaceCompilerBase::ParseBracedOperand(int depth) {
  int key = 0;
  if (!ParseSequence(false, depth + 1, key)) return false;
  if (*cursor_ == u'}') ++cursor_;
  return true;
}

bool CReplaceCompilerBase::ParsePiece(int depth, int& result) {
  const char16_t* start = cursor_;
  const char16_t c = *cursor_;
  if (c == u'&') {
    ++cursor_;
    result = EmitNode(T_GROUP, 0);
    return true;
  }
  if (c == u'{') {
    ++cursor_;
    if (!ParseSequence(true, depth + 1, result)) return false;
    if (*cursor_ == u'}') ++cursor_;  // the template goes on after a plain braced part
    return true;
  }
  if (c == u'\\' && StartsConstruct(start)) {
    const char16_t e = cursor_[1];
    if (IsAsciiDigit(e)) {
      unsigned group = static_cast<unsigned>(e - u'0');
      cursor_ += 2;
      if (IsAsciiDigit(*cursor_)) group = group * 10 + static_cast<unsigned>(*cursor_++ - u'0');
      result = EmitNode(T_GROUP, group);
      return true;
    }
    switch (e) {
      case u'T': {
        unsigned table = 1;
        if (IsAsciiDigit(cursor_[2])) {
          table = static_cast<unsigned>(cursor_[2] - u'0');
          cursor_ += 4;
        } else {
          cursor_ += 3;
        }
        result = EmitNode(T_LOOKUP, table);
        return ParseBracedOperand(depth);
      }
      case u'u':
      case u'l':
        cursor_ += 3;
        result = EmitNode(T_MODIFY, e == u'u' ? kModifyUpper : kModifyLower);
        return ParseBracedOperand(depth);
      case u'C':
        cursor_ += 3;
        return ParseCounter(result);
      case u'd':
        cursor_ += 2;
        result = EmitNode(T_MODIFY, kModifyDeleteAfter);
        return true;
      default:  // 'b'
        cursor_ += 2;
        result = EmitNode(T_MODIFY, kModifyDeleteBefore);
        return true;
    }
  }
  result = ParseText();
  return true;
}

// ParseText - a TEXT node with the literal run at the cursor. It ends before a '}', the end
// of the template, or a backslash that starts a construct; & and { inside it are ordinary.
int CReplaceCompilerBase::ParseText() {
  const int node = EmitNode(T_TEXT, 0);
  for (;;) {
    const char16_t u = *cursor_;
    if (u == 0 || u == u'}') break;
    if (u != u'\\') {
      EmitChar(u);
      ++cursor_;
      continue;
    }
    const char16_t e = cursor_[1];
    if (e == 0) {  // a lone backslash at the end stands for itself
      EmitChar(u'\\');
      ++cursor_;
      break;
    }
    if (StartsConstruct(cursor_)) break;
    cursor_ += 2;
    EmitChar(e == u'n' ? u'\n' : e == u'r' ? u'\r' : e == u't' ? u'\t' : e);
  }
  EmitChar(0);
  return node;
}

// ReadCounterToken - one token of \C{start,format,step}. Leading blanks are skipped; a token
// may be quoted (then ',' and '}' are kept); a backslash takes the next unit literally and
// is dropped; trailing blanks outside quotes are cut.
std::u16string CReplaceCompilerBase::ReadCounterToken(char16_t& terminator) {
  while (*cursor_ == u' ' || *cursor_ == u'\t') ++cursor_;
  std::u16string token;
  std::size_t kept = 0;  // length up to the last unit that trailing-blank cutting must keep
  char16_t quote = 0;
  if (*cursor_ == u'\'' || *cursor_ == u'"') quote = *cursor_++;
  terminator = 0;
  while (*cursor_ != 0) {
    const char16_t c = *cursor_;
    if (c == u'\\' && cursor_[1] != 0) {
      token += cursor_[1];
      cursor_ += 2;
      kept = token.size();
      continue;
    }
    if (quote != 0) {
      ++cursor_;
      if (c == quote) {
        quote = 0;
      } else {
        token += c;
      }
      kept = token.size();
      continue;
    }
    if (c == u',' || c == u'}') {
      terminator = c;
      ++cursor_;
      break;
    }
    token += c;
    ++cursor_;
    if (c != u' ' && c != u'\t') kept = token.size();
  }
  token.resize(kept);
  return token;
}

// ParseCounter - \C{start,format,step}: start and step read with base detection (step 1
// when absent), the format kept as text. A missing closing brace leaves the counter with the
// tokens read up to the end of the template.
bool CReplaceCompilerBase::ParseCounter(int& result) {
  char16_t terminator = 0;
  const std::int32_t start = ReadNumber(ReadCounterToken(terminator));
  std::u16string format;
  std::int32_t step = 1;
  if (terminator == u',') {
    format = ReadCounterToken(terminator);
    if (terminator == u',') {
      step = ReadNumber(ReadCounterToken(terminator));
      // Anything after a third comma is ignored up to the closing brace.
      while (terminator == u',') ReadCounterToken(terminator);
    }
  }
  if (format.size() > static_cast<std::size_t>(kMaxProgramWords)) {
    return Raise(kRegTooBig);
  }
  result = EmitNode(T_COUNTER, 0);
  EmitValue(static_cast<unsigned>(counterOrdinal_++), start);
  EmitValue(0, static_cast<std::int32_t>(format.size()));
  for (char16_t c : format) EmitChar(c);
  EmitChar(0);
  EmitValue(0, step);
  return true;
}

}  // namespace qmregex

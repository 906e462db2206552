#include "regex/RegCompilerBase.h"

#include <limits>
#include <string_view>

#include "regex/RegNumber.h"

namespace qmregex {
namespace {

constexpr char16_t kTab = u'\t';

bool IsRepeatOperator(char16_t c) { return c == u'*' || c == u'+' || c == u'?' || c == u'{'; }

// Code units that end a literal run after the unit in hand (the run keeps that unit).
bool EndsLiteralRun(char16_t c) {
  switch (c) {
    case 0: case u'\n': case u'$': case u'(': case u')': case u'.': case u'<': case u'>':
    case u'[': case u'^': case u'|':
      return true;
    default:
      return false;
  }
}

}  // namespace

unsigned ClassIdForLetter(char16_t letter) {
  switch (letter) {
    case u'a': return kClassAlpha;
    case u'd': return kClassDigit;
    case u'c': return kClassKanji;
    case u'h': return kClassHead;
    case u'l': return kClassLower;
    case u'o': return kClassOctal;
    case u'p': return kClassPunct;
    case u's': return kClassSpace;
    case u'u': return kClassUpper;
    case u'w': return kClassWord;
    case u'x': return kClassHex;
    case u'n': return kClassLineEnd;
    case u'j': return kClassKana;
    case u'H': return kClassHiragana;
    case u'K': return kClassKatakana;
    case u'N': return kClassLf;
    case u'r': return kClassCr;
    default: return 0;
  }
}

bool CRegCompilerBase::Run(const char16_t* pattern) {
  cursor_ = pattern;
  nextGroup_ = 1;
  braceFlag_ = false;
  int result = 0;
  return ParseAlternation(false, topFlags_, result);
}

// ParseAlternation - the whole pattern or the inside of a group: branches separated by |.
// Every alternative's last node is linked to the closing node (CLOSE or END).
bool CRegCompilerBase::ParseAlternation(bool inGroup, unsigned& flags, int& result) {
  flags = kHasWidth;
  int group = 0;
  bool haveResult = false;
  if (inGroup) {
    if (nextGroup_ >= 100) return Raise(kRegTooManyParens);
    group = nextGroup_++;
    result = EmitNode(OPEN, static_cast<unsigned>(group));
    haveResult = true;
  }
  unsigned branchFlags = 0;
  int branch = 0;
  if (!ParseBranch(branchFlags, branch)) return false;
  if (haveResult) {
    SetTail(result, branch);
  } else {
    result = branch;
  }
  if (!(branchFlags & kHasWidth)) flags &= ~kHasWidth;
  flags |= branchFlags & kSpStart;
  while (*cursor_ == u'|') {
    ++cursor_;
    if (!ParseBranch(branchFlags, branch)) return false;
    SetTail(result, branch);
    if (!(branchFlags & kHasWidth)) flags &= ~kHasWidth;
    flags |= branchFlags & kSpStart;
  }
  const int ender = inGroup ? EmitNode(CLOSE, static_cast<unsigned>(group)) : EmitNode(END, 0);
  SetTail(result, ender);
  for (int node = result; node != 0; node = NextOf(node)) SetOperandTail(node, ender);

  if (inGroup) {
    if (*cursor_ != u')') return Raise(kRegUnterminatedParen);
    ++cursor_;
  } else if (*cursor_ != 0) {
    return Raise(*cursor_ == u')' ? kRegUnmatchedParen : kRegJunkOnEnd);
  }
  return true;
}

// ParseBranch - one alternative: a BRANCH node whose operand is the chain of its pieces.
bool CRegCompilerBase::ParseBranch(unsigned& flags, int& result) {
  flags = kWorst;
  result = EmitNode(BRANCH, 0);
  braceFlag_ = false;
  bool first = true;
  int chain = 0;
  while (*cursor_ != 0 && *cursor_ != u'|' && *cursor_ != u')') {
    if (OverBudget()) return Raise(kRegTooBig);
    unsigned pieceFlags = 0;
    int latest = 0;
    if (!ParsePiece(pieceFlags, latest)) return false;
    flags |= pieceFlags & kHasWidth;
    if (first) {
      flags |= pieceFlags & kSpStart;  // the first piece is the BRANCH's operand
    } else {
      SetTail(chain, latest);
    }
    chain = latest;
    first = false;
  }
  if (first) EmitNode(NOTHING, 0);
  return true;
}

// ParsePiece - an atom and an optional *, +, ? or counted brace. Repetitions of a simple
// atom become STAR/PLUS/BRACE nodes; others are built as loops of BRANCH and BACK nodes.
bool CRegCompilerBase::ParsePiece(unsigned& flags, int& result) {
  unsigned atomFlags = 0;
  if (!ParseAtom(atomFlags, result)) return false;
  const char16_t op = *cursor_;
  if (!IsRepeatOperator(op)) {
    flags = atomFlags;
    return true;
  }
  if (!(atomFlags & kHasWidth) && op != u'?') return Raise(kRegEmptyOperand);
  const int atom = result;
  switch (op) {
    case u'*':
      flags = kSpStart;
      if (atomFlags & kSimple) {
        InsertNode(STAR, atom);
      } else {
        InsertNode(BRANCH, atom);
        SetOperandTail(atom, EmitNode(BACK, 0));
        SetOperandTail(atom, atom);
        SetTail(atom, EmitNode(BRANCH, 0));
        SetTail(atom, EmitNode(NOTHING, 0));
      }
      break;
    case u'+':
      flags = kSpStart | kHasWidth;
      if (atomFlags & kSimple) {
        InsertNode(PLUS, atom);
      } else {
        const int next = EmitNode(BRANCH, 0);
        SetTail(atom, next);
        SetTail(EmitNode(BACK, 0), atom);
        SetTail(next, EmitNode(BRANCH, 0));
        SetTail(atom, EmitNode(NOTHING, 0));
      }
      break;
    case u'?': {
      flags = kWorst;
      InsertNode(BRANCH, atom);
      SetTail(atom, EmitNode(BRANCH, 0));
      const int next = EmitNode(NOTHING, 0);
      SetTail(atom, next);
      SetOperandTail(atom, next);
      break;
    }
    default: {  // '{'
      bool counted = false;
      if (!ParseBrace(atomFlags, atom, flags, counted)) return false;
      if (!counted && (atomFlags & kSimple)) return true;  // the '{' is read again as an atom
      break;
    }
  }
  ++cursor_;  // over the operator, or over the '}' of a counted piece
  if (IsRepeatOperator(*cursor_) && !braceFlag_) return Raise(kRegNested);
  return true;
}

// ParseBrace - the '{' of a piece. After a simple atom a closing '}' within ten code units
// makes a counted repetition (BRACE, or LAZYBRACE when the count text starts with '-');
// without one the brace flag is set and the cursor stays on the '{'. After any other atom
// the '{' is passed over and the count text is parsed as ordinary atoms.
bool CRegCompilerBase::ParseBrace(unsigned atomFlags, int atom, unsigned& flags,
                                  bool& counted) {
  flags = kSpStart | kHasWidth;
  if (!(atomFlags & kSimple)) return true;
  int close = 0;
  for (int i = 1; i <= 10; ++i) {
    if (cursor_[i] == 0) break;
    if (cursor_[i] == u'}') {
      close = i;
      break;
    }
  }
  if (close == 0) {
    braceFlag_ = true;
    return true;
  }
  std::u16string_view text(cursor_ + 1, static_cast<std::size_t>(close - 1));
  unsigned op = BRACE;
  if (!text.empty() && text.front() == u'-') {
    op = LAZYBRACE;
    text.remove_prefix(1);
  }
  std::int32_t min = 0;
  std::int32_t max = 0;
  const std::size_t comma = text.find(u',');
  if (comma == std::u16string_view::npos) {
    min = max = ReadNumber(text);
  } else {
    min = comma == 0 ? 0 : ReadNumber(text.substr(0, comma));
    const std::u16string_view rest = text.substr(comma + 1);
    // A comma with nothing after it leaves the count without an upper bound (a{2,}).
    max = rest.empty() ? std::numeric_limits<std::int32_t>::max() : ReadNumber(rest);
  }
  // A negative minimum would make the matcher step before the place it started from.
  if (min < 0) min = 0;
  InsertValue(max, atom);
  InsertValue(min, atom);
  InsertNode(op, atom);
  if (min == 0) flags &= ~kHasWidth;
  cursor_ += close;
  counted = true;
  return true;
}

// ParseAtom - one atom; its first code unit decides which.
bool CRegCompilerBase::ParseAtom(unsigned& flags, int& result) {
  flags = kWorst;
  const char16_t* start = cursor_;
  const char16_t c = *cursor_;
  switch (c) {
    case 0: case u'|': case u')':
      return Raise(kRegUnexpected);
    case u'*': case u'+': case u'?':
      return Raise(kRegFollowsNothing);
    default:
      break;
  }
  ++cursor_;
  switch (c) {
    case u'^': result = EmitNode(BOL, 0); return true;
    case u'$': result = EmitNode(EOL, 0); return true;
    case u'<': result = EmitNode(BOW, 0); return true;
    case u'>': result = EmitNode(EOW, 0); return true;
    case u'.':
      result = EmitNode(ANY, 0);
      flags = kHasWidth | kSimple;
      return true;
    case u'[':
      flags = kHasWidth | kSimple;
      return ParseBracket(result);
    case u'(': {
      unsigned groupFlags = 0;
      if (!ParseAlternation(true, groupFlags, result)) return false;
      flags = groupFlags & (kHasWidth | kSpStart);
      return true;
    }
    case u'{':
      braceFlag_ = false;
      result = ParseLiteralRun(start, flags);
      return !Failed();
    case u'\\':
      return ParseEscape(flags, result);
    default:
      result = ParseLiteralRun(start, flags);
      return !Failed();
  }
}

// ParseEscape - the code unit after a backslash that starts an atom.
bool CRegCompilerBase::ParseEscape(unsigned& flags, int& result) {
  const char16_t e = *cursor_;
  if (e == 0) return Raise(kRegTrailingBackslash);
  if (e >= u'1' && e <= u'9') {
    ++cursor_;
    result = EmitClass(kClassBackRef + static_cast<unsigned>(e - u'0'));
    flags = kHasWidth | kSimple;
    return true;
  }
  if (const unsigned id = ClassIdForLetter(e); id != 0) {
    ++cursor_;
    result = EmitClass(id);
    flags = kHasWidth | kSimple;
    return true;
  }
  if (e == u'~') {
    const char16_t n = cursor_[1];
    if (n == 0) return Raise(kRegTrailingBackslash);
    if (const unsigned id = ClassIdForLetter(n); id != 0) {
      cursor_ += 2;
      result = EmitClass(id + kClassNegate);
      flags = kHasWidth | kSimple;
      return true;
    }
    // \~ before anything else is dropped: the following unit starts a literal run.
    ++cursor_;
    result = ParseLiteralRun(cursor_, flags);
    return !Failed();
  }
  if (e == u'\\' || e == u't') {
    result = ParseLiteralRun(cursor_ - 1, flags);  // the run reads the pair itself
    return !Failed();
  }
  result = ParseLiteralRun(cursor_, flags);  // the backslash is dropped: \. is a full stop
  return !Failed();
}

// ParseLiteralRun - an EXACTLY node holding the longest run of ordinary code units from
// start. A run that is followed by a repetition operator gives back its last unit, so the
// operator applies to that unit alone.
int CRegCompilerBase::ParseLiteralRun(const char16_t* start, unsigned& flags) {
  const int node = EmitNode(EXACTLY, 0);
  cursor_ = start;
  const char16_t* cut = nullptr;
  for (;;) {
    char16_t u = *cursor_++;
    if (u == u'\\' && *cursor_ != 0) {
      const char16_t e = *cursor_++;
      u = e == u't' ? kTab : e;
    }
    const char16_t n = *cursor_;
    if (IsRepeatOperator(n)) {
      if (cut != nullptr) {
        cursor_ = cut;
      } else {
        EmitChar(u);
      }
      break;
    }
    if (EndsLiteralRun(n)) {
      EmitChar(u);
      break;
    }
    EmitChar(u);
    if (n == u'\\') {
      const char16_t m = cursor_[1];
      if (m == 0 || (m >= u'0' && m <= u'9') || ClassIdForLetter(m) != 0 || m == u'~') break;
      cut = cursor_;
      if (m != u'\\' && m != u't') ++cursor_;  // drop the backslash: m is read plainly
      continue;
    }
    cut = cursor_;
  }
  EmitChar(0);
  flags = kHasWidth | (cut == nullptr ? kSimple : 0u);
  return node;
}

// ParseBracket - [list] or [^list]. Ranges are stored unit by unit.
bool CRegCompilerBase::ParseBracket(int& result) {
  unsigned op = ANYOF;
  if (*cursor_ == u'^') {
    op = ANYBUT;
    ++cursor_;
  }
  result = EmitNode(op, 0);
  if (*cursor_ == u']' || *cursor_ == u'-') EmitChar(*cursor_++);
  bool closed = false;
  while (*cursor_ != 0) {
    const char16_t u = *cursor_++;
    if (u == u']') {
      closed = true;
      break;
    }
    if (u == u'-') {
      const char16_t q = *cursor_;
      if (q == u']' || q == 0) {
        EmitChar(u'-');
        continue;
      }
      const char16_t p = cursor_[-2];
      if (q < p) return Raise(kRegBadRange);
      for (unsigned c = static_cast<unsigned>(p) + 1; c <= q; ++c) {
        if (OverBudget()) return Raise(kRegTooBig);
        EmitChar(static_cast<char16_t>(c));
      }
      ++cursor_;
      continue;
    }
    if (u == u'\\') {
      const char16_t e = *cursor_;
      if (e == 0) break;  // leaves the expression unclosed
      ++cursor_;
      if (e == u'n') {
        EmitChar(u'\r');
        EmitChar(u'\n');
      } else if (e == u'r') {
        EmitChar(u'\r');
      } else if (e == u'N') {
        EmitChar(u'\n');
      } else {
        EmitChar(e);
      }
      continue;
    }
    EmitChar(u);
  }
  EmitChar(0);
  if (!closed) return Raise(kRegUnmatchedBracket);
  return true;
}

}  // namespace qmregex

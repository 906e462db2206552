/*
 * Scans a pattern once, tracking bracket depth, group depth and whether a * or + may come next.
 * PatternLooksSound returns only the verdict, and CheckPattern adds the user message when it
 * fails.
 */
#include "regex/CheckPattern.h"

#include "core/MessageSink.h"

bool PatternLooksSound(const char16_t* pattern) {
  if (pattern == nullptr) return false;
  long bracketDepth = 0;
  long groupDepth = 0;
  bool afterBracket = false;
  bool escaped = false;
  bool operatorNotAllowed = true;  // nothing to repeat at the start
  for (const char16_t* p = pattern; *p != 0; ++p) {
    const char16_t c = *p;
    // The unit after a backslash is a literal, so it can be repeated and never counts as a bracket
    // or parenthesis.
    if (escaped) {
      operatorNotAllowed = false;
      escaped = false;
      continue;
    }
    switch (c) {
      case u'[':
        ++bracketDepth;
        break;
      case u']':
        if (afterBracket) {
          afterBracket = false;  // a ']' right after '[' is a member
        } else {
          --bracketDepth;
        }
        break;
      case u'(':
        if (bracketDepth == 0) ++groupDepth;
        break;
      case u')':
        if (bracketDepth == 0) --groupDepth;
        break;
      case u'*':
      case u'+':
        if (operatorNotAllowed) return false;
        // Inside brackets a * or + is a member, so the next one is still allowed; outside, a
        // second one in a row, as in "a**", is refused.
        if (bracketDepth == 0) operatorNotAllowed = true;
        break;
      case u'\\':
        escaped = true;
        break;
      default:
        break;
    }
    afterBracket = c == u'[';
    if (c != u'*' && c != u'+') operatorNotAllowed = false;
  }
  return bracketDepth == 0 && groupDepth == 0;
}

bool CheckPattern(const char16_t* pattern) {
  if (PatternLooksSound(pattern)) return true;
  ShowMessage(u"Regexpression have err", MessageIcon::Information);
  return false;
}

// What a search or rewrite of a text a window of lines at a time needs to know of a rule,
// beside whether its matches may hold a line feed (RegLineFeed.cpp): whether a match may be
// empty, a literal every match holds, and whether the template's expansion depends on its
// match alone.

#include "regex/RegEngine.h"
#include "regex/RegFirstNodes.h"

using namespace qmregex;

namespace {

bool IsBackRef(const Word* p, int node) { return p[node] == CLASS && p[node + 2] > kClassBackRef; }

// Whether every match along a path takes a unit at this node (kTaken) or may pass it empty.
FirstNodeVerdict Takes(const Word* p, int n) {
  switch (p[n]) {
    case ANY:
    case ANYOF:
    case ANYBUT:
    case EXACTLY:
      return FirstNodeVerdict::kTaken;
    case CLASS:  // a back-reference to a group that took nothing, or none, takes nothing
      return IsBackRef(p, n) ? FirstNodeVerdict::kPassOver : FirstNodeVerdict::kTaken;
    case STAR:
    case PLUS:
    case BRACE:
    case LAZYBRACE: {
      const RepetitionCounts rep = RepetitionAt(p, n);
      return rep.min >= 1 && !IsBackRef(p, rep.operand) ? FirstNodeVerdict::kTaken : FirstNodeVerdict::kPassOver;
    }
    default:
      return FirstNodeVerdict::kGiveUp;
  }
}

}  // namespace

bool CRegEngine::MatchMayBeEmpty() const {
  if (program_.empty()) return true;
  // The walk fails where a path reaches the end without taking a unit, or where it cannot tell.
  return !ForEachFirstNode(program_.data(), [](const Word* p, int n) { return Takes(p, n); });
}

std::u16string_view CRegEngine::RequiredLiteral() const {
  return program_.empty() ? std::u16string_view() : SequenceLiteral(program_.data());
}

bool CRegEngine::TemplateStandsAlone() const {
  if (template_.empty()) return false;
  for (std::size_t n = 0; n < templateNodes_.size(); ++n) {
    if (!templateNodes_[n]) continue;
    const unsigned op = template_[n];
    // A counter goes on from match to match; the line-joining marks delete text beside the match.
    if (op == T_COUNTER) return false;
    if (op == T_MODIFY && (template_[n + 2] == kModifyDeleteAfter || template_[n + 2] == kModifyDeleteBefore))
      return false;
  }
  return true;
}

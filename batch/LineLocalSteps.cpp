/*
 * Decides whether every step of a batch choice can be applied line window by line window. It looks
 * at each step's searched text, or at its compiled pattern and template, and the first step that
 * fails makes the whole answer false.
 */
#include "batch/LineLocalSteps.h"

#include <string>
#include <string_view>

#include "regex/RegEngine.h"
#include "replace/PlainList.h"

namespace {

// Empty search text would match at every position, and text holding a line feed could reach over a
// cut, so either one rules out line windows.
bool PlainTextWorksOnLines(std::u16string_view search) {
  return !search.empty() && search.find(u'\n') == std::u16string_view::npos;
}

// The checks short-circuit in this order: the match queries are asked only after Compile
// succeeded, and TemplateStandsAlone only after CompileTemplate succeeded.
bool RuleWorksOnLines(CRegEngine& engine, const std::u16string& pattern, const std::u16string& tmpl) {
  return engine.Compile(pattern) && !engine.MatchMayHoldLineFeed() && !engine.MatchMayBeEmpty() &&
         engine.CompileTemplate(tmpl) && engine.TemplateStandsAlone();
}

}  // namespace

bool BatchStepsWorkOnLines(const BatchChoice& choice, int direction) {
  CRegEngine engine;
  for (const BatchStep& step : choice.steps) {
    switch (step.kind) {
      case BatchStep::ListCode:
        return false;
      case BatchStep::PlainRule:
        if (!PlainTextWorksOnLines(step.search)) return false;
        break;
      case BatchStep::RegexRule:
        if (!RuleWorksOnLines(engine, step.search, step.replacement)) return false;
        break;
      // A list step whose list is null adds no rules, so it does not make the answer false; a
      // plain list is checked on the side that `direction` searches for.
      case BatchStep::PlainListFile:
        if (step.plainList)
          for (const auto& [a, b] : step.plainList->Pairs())
            if (!PlainTextWorksOnLines(direction == CPlainList::BToA ? b : a)) return false;
        break;
      case BatchStep::RegexListFile:
        if (step.rules)
          for (const auto& [pattern, tmpl] : *step.rules)
            if (!RuleWorksOnLines(engine, pattern, tmpl)) return false;
        break;
    }
  }
  return true;
}

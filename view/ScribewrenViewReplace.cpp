// The replace commands of the document view: one rule, a list, the rule set or one rule of
// list 1 (Step) applied to the selection or the whole text, the result put back as one undo
// step. The rewriting runs through the host, which keeps the window alive and lets the user
// stop a long run; a run that was stopped leaves the text, the selection and the undo history
// as they were.

#include <QPointer>
#include <chrono>

#include "core/MessageSink.h"
#include "replace/RegexpManager.h"
#include "view/ReplaceHost.h"
#include "view/ReplaceScope.h"
#include "view/ScribewrenView.h"

namespace {

// Lists are counted from 0 but the label counts from 1: family "Replace" with list 0 gives
// "Applying Replace1...".
std::u16string ListLabel(std::u16string_view family, int list) {
  const std::string number = std::to_string(list + 1);
  return u"Applying " + std::u16string(family) + std::u16string(number.begin(), number.end()) + u"...";
}

}  // namespace

// Flow: take the scope, rewrite each piece through the host's RunWork, and put the results back
// only when every piece was rewritten and the run was not cancelled.
CScribewrenView::RunOutcome CScribewrenView::RunReplace(std::u16string_view label, const Rewrite& rewrite,
                                                         bool* changed) {
  if (changed) *changed = false;
  IReplaceHost* host = replaceHost_;
  // With no host, or when the view cannot edit, nothing runs and no elapsed time is reported.
  if (!host || !CanEdit()) return RunOutcome::Skipped;
  // Time is measured from before the scope is taken, as ReportElapsed expects.
  const auto started = std::chrono::steady_clock::now();
  const auto report = [host, started] {
    host->ReportElapsed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  };
  ReplaceScope scope = TakeReplaceScope(Edit());
  // A scope under two units, such as one selected character, is skipped but its time is still
  // reported.
  if (scope.Units() < 2) {
    report();
    return RunOutcome::Skipped;
  }
  RegexpManager& lists = host->Lists();
  lists.ResetLoaded();
  std::vector<std::u16string> results;
  results.reserve(scope.texts.size());
  bool complete = true;
  const QPointer<CScribewrenView> self(this);
  // The work captures locals by reference, which holds up because RunWork returns only once the
  // work is done.
  const bool finished = host->RunWork(label, [&](const std::atomic<bool>& cancel) {
    // The engine sees the cancel flag, so a long rule can stop partway through a piece.
    lists.Engine().SetCancelFlag(&cancel);
    for (const std::u16string& piece : scope.texts) {
      std::optional<std::u16string> out;
      // A raised cancel or a rewrite that gives nothing stops the loop with complete false; the
      // results made so far are then never put back.
      if (!cancel) out = rewrite(lists, piece);
      if (!out) {
        complete = false;
        break;
      }
      results.push_back(std::move(*out));
    }
    lists.Engine().SetCancelFlag(nullptr);
    // Only an engine abort is reported; a user's cancel shows nothing.
    if (!complete && !cancel && lists.LastStatus() == ApplyStatus::Aborted)
      ShowMessage(u"The replacement stopped before its end (" + lists.LastError() + u"); the text is unchanged.",
                  MessageIcon::Warning);
  });
  // The window may have gone while the work ran (its document closed from outside).
  if (!self) return RunOutcome::Cancelled;
  // A cancelled run reports its time but leaves the text, the selection and the undo history
  // untouched.
  if (!finished) {
    report();
    return RunOutcome::Cancelled;
  }
  // An incomplete run never reaches PutBackReplaceScope, so changed stays false.
  const bool differs = complete && PutBackReplaceScope(Edit(), scope, std::move(results));
  if (changed) *changed = differs;
  EnsureCaretVisible();
  report();
  return RunOutcome::Ran;
}

bool CScribewrenView::doQuillmorph(std::u16string_view pattern, std::u16string_view tmpl) {
  bool changed = false;
  const std::u16string p(pattern), t(tmpl);
  RunReplace(u"Replacing...", [&p, &t](RegexpManager& lists, std::u16string_view text) {
    // The first argument picks the family: 2 for a regular-expression rule here, 1 for a plain
    // pair in doReplace.
    return lists.ApplyRule(2, p, t, text);
  }, &changed);
  return changed;
}

bool CScribewrenView::doReplace(std::u16string_view search, std::u16string_view replacement) {
  bool changed = false;
  const std::u16string s(search), r(replacement);
  RunReplace(u"Replacing...", [&s, &r](RegexpManager& lists, std::u16string_view text) {
    return lists.ApplyRule(1, s, r, text);
  }, &changed);
  return changed;
}

bool CScribewrenView::doQuillmorph(int list) {
  bool changed = false;
  if (list == kRuleSetList) {
    if (!replaceHost_) return false;
    // The rule set is copied before the run, so the work uses one fixed set.
    const SearchReplaceRuleSet ruleSet = replaceHost_->RuleSet();
    RunReplace(u"Applying the search/replace rule set...", [&ruleSet](RegexpManager& lists, std::u16string_view text) {
      return lists.ApplyRuleSet(ruleSet, text);
    }, &changed);
    return changed;
  }
  // A list outside [0, kAppliedLists) returns false without running or reporting anything.
  if (list < 0 || list >= kAppliedLists) return false;
  RunReplace(ListLabel(u"Quillmorph", list), [list](RegexpManager& lists, std::u16string_view text) {
    return lists.ApplyList(2, list, text);
  }, &changed);
  return changed;
}

bool CScribewrenView::doReplaceA(int list) {
  bool changed = false;
  if (list < 0 || list >= kAppliedLists) return false;
  RunReplace(ListLabel(u"Replace", list), [list](RegexpManager& lists, std::u16string_view text) {
    return lists.ApplyList(1, list, text);
  }, &changed);
  return changed;
}

int32_t CScribewrenView::StepRule(int32_t k, std::u16string& description) {
  // A negative k is handed back unchanged.
  if (k < 0) return k;
  const RunOutcome outcome = RunReplace(u"Step...", [k](RegexpManager& lists, std::u16string_view text) {
    // Applies only rule k of list index 0, which the user sees as list 1.
    return lists.ApplyList(2, 0, text, k);
  });
  // A skipped or cancelled run keeps k, but a run that left the text unchanged still advances.
  // With k = 3 and five rules, rule 3 is described and 4 is returned; with k = 5, 5 comes back.
  if (outcome != RunOutcome::Ran || replaceHost_->Lists().RegexListCount() == 0) return k;
  const ListPairs& rules = replaceHost_->Lists().Rules(0);
  if (static_cast<size_t>(k) >= rules.size()) return k;
  description += rules[static_cast<size_t>(k)].first + u"  =>  " + rules[static_cast<size_t>(k)].second;
  return k + 1;
}

#pragma once
// What a document view needs from the program to run its replace commands: the numbered
// lists, the search/replace rule set, a way to run the rewriting so that a long run can be
// watched and cancelled, and where the time it took goes. The editor's frame provides one
// (app/ReplaceCommands); a view without a host has no replace commands.

#include <atomic>
#include <functional>
#include <string_view>

class RegexpManager;
struct SearchReplaceRuleSet;

class IReplaceHost {
public:
  virtual ~IReplaceHost() = default;

  virtual RegexpManager& Lists() = 0;
  virtual const SearchReplaceRuleSet& RuleSet() const = 0;

  // Runs `work`, which may take long, and returns when it is done. `cancel` is raised when the
  // user stops it; the work then ends early and whatever it produced is dropped. Messages the
  // work raises reach the user after it ended. False when it was cancelled.
  virtual bool RunWork(std::u16string_view label,
                       const std::function<void(const std::atomic<bool>& cancel)>& work) = 0;

  // The seconds a replace command took, from taking its scope to showing the result.
  virtual void ReportElapsed(double seconds) = 0;
};

#pragma once
// RegexpManager - the numbered plain and regular-expression lists: their descriptors, loading
// their files on demand (again only when a file's last-write time changed), and applying a
// rule, a list or the search/replace rule set to a text.
//
// Each manager owns its engine and tables, so threads that apply lists in parallel each use
// their own manager. Messages go through the message sink (core/MessageSink.h).
//
// Bits per list: `needed` - the list must be current before the next application; `loaded` -
// compared with its file since the last ResetLoaded. A list whose file cannot be read, or holds
// a NUL character (a list cut there would silently lose its later rules), keeps its previous
// content. Only lists 1 to kAppliedLists of each family are ever loaded.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regex/RegHandle.h"
#include "replace/ListFileParser.h"
#include "replace/PlainList.h"
#include "settings/ListDescriptor.h"
#include "settings/SearchReplaceRuleSet.h"

// How the last application went.
enum class ApplyStatus {
  Done,         // a result was produced
  NoRules,      // the regular-expression list has no rule at or after the one asked for
  Rejected,     // a pattern was rejected by the pattern check: nothing applied, text unchanged
  Interrupted,  // the engine's cancellation flag was raised (a time limit): nothing applied
  Aborted,      // the matcher gave up (a budget ran out): nothing applied; see LastError
};

class RegexpManager {
public:
  RegexpManager();
  ~RegexpManager();
  RegexpManager(const RegexpManager&) = delete;
  RegexpManager& operator=(const RegexpManager&) = delete;

  // Appends a descriptor with cleared bits and no file time.
  void AddPlainList(const ListDescriptor& descriptor);
  void AddRegexList(const ListDescriptor& descriptor);
  // Replaces descriptor `index` (0-based); its content is read again at the next use.
  void SetPlainList(std::size_t index, const ListDescriptor& descriptor);
  void SetRegexList(std::size_t index, const ListDescriptor& descriptor);
  // The 30 + 30 descriptors of a settings object, replacing any held.
  void SetLists(const std::vector<ListDescriptor>& plain, const std::vector<ListDescriptor>& regex);

  std::size_t PlainListCount() const { return plain_.size(); }
  std::size_t RegexListCount() const { return regex_.size(); }
  const ListDescriptor& PlainList(std::size_t index) const { return plain_[index].descriptor; }
  const ListDescriptor& RegexList(std::size_t index) const { return regex_[index].descriptor; }

  // 0 "A->B" (side A searched, side B written) or 1 "A<-B", for plain lists and lookups.
  void SetDirection(int direction);
  int Direction() const { return direction_; }

  void ResetLoaded();
  // Takes over the descriptors, direction and loaded content of `other`, marked as loaded, so
  // that until the next ResetLoaded this manager applies exactly the lists `other` read: the
  // workers of one batch run share one reading of the list files.
  void AdoptLists(const RegexpManager& other);
  // Sets the needed bit of every plain list a template names: \T{ is list 1, \Td{ list d, and
  // \T0{ list 10 (the engine's table 10).
  void MarkTablesUsed(std::u16string_view replacementTemplate);
  void reLoadTblFile();
  void reLoadRegFile();

  // kind 1: every occurrence of the plain text `search` becomes `replacement`; kind 2: the
  // regular-expression rule. Nothing when the pattern is rejected or the run interrupted.
  std::optional<std::u16string> ApplyRule(int kind, std::u16string_view search,
                                          std::u16string_view replacement,
                                          std::u16string_view text);
  // The same without copying the text: the engine reads a NUL-terminated text, which a string
  // already is and a view may not be. The overloads below likewise. (Templates, so that a
  // literal still goes to the view overload instead of being ambiguous.)
  template <typename S>
    requires std::same_as<S, std::u16string>
  std::optional<std::u16string> ApplyRule(int kind, std::u16string_view search,
                                          std::u16string_view replacement, const S& text) {
    return ApplyRuleTo(kind, search, replacement, text);
  }
  // kind 1: plain list `list` (0-9); kind 2: regular-expression list `list` (0-9), all its
  // rules when `rule` is -1, else only that one. A rule rejected by the pattern check stops the
  // application: nothing comes back and the caller keeps its text.
  std::optional<std::u16string> ApplyList(int kind, int list, std::u16string_view text,
                                          int rule = -1);
  template <typename S>
    requires std::same_as<S, std::u16string>
  std::optional<std::u16string> ApplyList(int kind, int list, const S& text, int rule = -1) {
    return ApplyListTo(kind, list, text, rule);
  }
  // The rows in use of the rule set, each applied to the previous row's output.
  std::optional<std::u16string> ApplyRuleSet(const SearchReplaceRuleSet& ruleSet,
                                             std::u16string_view text);
  template <typename S>
    requires std::same_as<S, std::u16string>
  std::optional<std::u16string> ApplyRuleSet(const SearchReplaceRuleSet& ruleSet, const S& text) {
    return ApplyRuleSetTo(ruleSet, text);
  }

  ApplyStatus LastStatus() const { return lastStatus_; }
  // The engine's message when the last application was aborted.
  const std::u16string& LastError() const { return lastError_; }
  // Replacements made by the last application, when every step could count them.
  std::optional<std::size_t> LastReplacements() const { return lastReplacements_; }
  // True when the last load of that list (0-based) failed: undefined, or its file unreadable.
  bool PlainListFailed(std::size_t index) const { return plain_[index].failed; }
  bool RegexListFailed(std::size_t index) const { return regex_[index].failed; }

  // The rules of regular-expression list `list` (0-based), as last loaded.
  const ListPairs& Rules(std::size_t list) const { return rules_[list]; }
  // The pairs of plain list `list` (0-based), as last loaded.
  const CPlainList& PlainTable(std::size_t list) const { return plainTables_[list]; }

  // The engine shared by every rule of this manager; also holds the lookup tables. Its
  // cancellation flag (SetCancelFlag) interrupts a running application.
  CRegEngine& Engine() { return *engine_; }

private:
  struct Slot {
    ListDescriptor descriptor;
    bool needed = false;
    bool loaded = false;
    bool failed = false;
    int64_t fileTime = 0;
  };

  // Reads list `index` of a family if needed; returns the text of the file when it was read.
  std::optional<std::u16string> LoadIfNeeded(Slot& slot, std::size_t index, bool plain);
  std::optional<std::u16string> RunRule(const std::u16string& pattern, const std::u16string& tmpl,
                                        const std::u16string& text);
  std::optional<std::u16string> ApplyRuleTo(int kind, std::u16string_view search,
                                            std::u16string_view replacement, const std::u16string& text);
  std::optional<std::u16string> ApplyListTo(int kind, int list, const std::u16string& text, int rule);
  std::optional<std::u16string> ApplyRuleSetTo(const SearchReplaceRuleSet& ruleSet,
                                               const std::u16string& text);
  // Fills the engine's lookup tables named by a template from the loaded lists. Done only when
  // a template needs them: a plain list applied as a list never needs its engine copy.
  void SyncEngineTables(std::u16string_view tmpl);
  void CountReplacements(std::optional<std::size_t> count);

  std::vector<Slot> plain_;
  std::vector<Slot> regex_;
  std::vector<CPlainList> plainTables_;
  std::vector<bool> engineTableStale_;
  std::vector<ListPairs> rules_;
  int direction_ = 0;
  CRegHandle engine_;
  ApplyStatus lastStatus_ = ApplyStatus::Done;
  std::u16string lastError_;
  std::optional<std::size_t> lastReplacements_;
};

// Every occurrence of `search` (not overlapping, left to right) replaced by `replacement`;
// an empty search replaces nothing. `count` receives the number of occurrences.
std::u16string ReplacePlainText(std::u16string_view text, std::u16string_view search,
                                std::u16string_view replacement, std::size_t* count = nullptr);

/*
 * The descriptors of each family live in Slots. An application sets `needed` bits, reLoadTblFile
 * and reLoadRegFile read the files through LoadIfNeeded, and the text is parsed into plainTables_
 * or rules_. The engine's copy of a plain table is refilled by SyncEngineTables only when a rule
 * template names that table. Each public Apply call first resets lastStatus_ and
 * lastReplacements_, and the rule runs inside it update them.
 */
#include "replace/RegexpManager.h"

#include <cerrno>
#include <string>

#include "core/MessageSink.h"
#include "core/TextFileReader.h"
#include "core/Utf.h"

namespace {

std::u16string Number(long value) { return Utf8ToUtf16(std::to_string(value)); }

// For example, undefined plain list 3 gives "the Replace3 not exist".
std::u16string NotExist(bool plain, int number) {
  return (plain ? u"the Replace" : u"the Quillmorph") + Number(number) + u" not exist";
}

std::u16string HoldsNul(const ListDescriptor& descriptor) {
  return u"the list file \"" + descriptor.path + u"\" holds a NUL character; the list is not used";
}

std::u16string CannotOpen(const ListDescriptor& descriptor, int number, int error) {
  // The same text for both families, as users of existing lists know it.
  return u"the Replace" + Number(number) + u"[" + ListDisplayName(descriptor) + u"] not exist" +
         Number(error);
}

}  // namespace

std::u16string ReplacePlainText(std::u16string_view text, std::u16string_view search,
                                std::u16string_view replacement, std::size_t* count) {
  std::size_t n = 0;
  std::u16string out;
  // An empty search would match at every position, so the text is returned as it is with a count
  // of 0.
  if (search.empty()) {
    out.assign(text);
  } else {
    std::size_t from = 0;
    // The next search starts after the previous match, so matches never overlap. For example,
    // "aaa" with "aa" matches once at 0, keeps the trailing "a", and counts 1.
    for (std::size_t at = text.find(search); at != std::u16string_view::npos;
         at = text.find(search, from)) {
      out.append(text.substr(from, at - from));
      out.append(replacement);
      from = at + search.size();
      ++n;
    }
    out.append(text.substr(from));
  }
  if (count) *count = n;
  return out;
}

// The tables and stale flags get kAppliedLists entries, however many descriptors are added later.
RegexpManager::RegexpManager()
    : plainTables_(kAppliedLists),
      engineTableStale_(kAppliedLists, false),
      engine_(CRegHandle::Create()) {
  // The engine gets the member's address, not its value, so it can see later SetDirection changes.
  engine_->SetDirectionSetting(&direction_);
}

RegexpManager::~RegexpManager() = default;

void RegexpManager::AddPlainList(const ListDescriptor& descriptor) {
  plain_.push_back(Slot{descriptor});
}

void RegexpManager::AddRegexList(const ListDescriptor& descriptor) {
  regex_.push_back(Slot{descriptor});
  // rules_ grows together with regex_, so one index addresses both.
  rules_.emplace_back();
}

void RegexpManager::SetPlainList(std::size_t index, const ListDescriptor& descriptor) {
  if (index >= plain_.size()) return;
  // A fresh Slot clears needed, loaded, failed and fileTime. With fileTime 0, the next application
  // that needs the list reads the file again.
  plain_[index] = Slot{descriptor};
}

void RegexpManager::SetRegexList(std::size_t index, const ListDescriptor& descriptor) {
  if (index >= regex_.size()) return;
  regex_[index] = Slot{descriptor};
}

void RegexpManager::SetLists(const std::vector<ListDescriptor>& plain,
                             const std::vector<ListDescriptor>& regex) {
  plain_.clear();
  regex_.clear();
  rules_.clear();
  // The tables keep their kAppliedLists size and are only emptied. rules_ is rebuilt by
  // AddRegexList.
  for (CPlainList& table : plainTables_) table.Clear();
  for (const ListDescriptor& d : plain) AddPlainList(d);
  for (const ListDescriptor& d : regex) AddRegexList(d);
}

void RegexpManager::SetDirection(int direction) {
  // Any value other than 1 becomes 0 (A->B).
  direction_ = direction == 1 ? 1 : 0;
}

void RegexpManager::ResetLoaded() {
  // needed and fileTime are kept, so the next check of a file compares it with the time of its
  // last content-bearing read.
  for (Slot& s : plain_) s.loaded = false;
  for (Slot& s : regex_) s.loaded = false;
}

void RegexpManager::AdoptLists(const RegexpManager& other) {
  plain_ = other.plain_;
  regex_ = other.regex_;
  plainTables_ = other.plainTables_;
  rules_ = other.rules_;
  direction_ = other.direction_;
  for (Slot& s : plain_) {
    s.loaded = true;
    s.needed = false;
  }
  for (Slot& s : regex_) {
    s.loaded = true;
    s.needed = false;
  }
  // The engine tables are emptied and flagged stale instead of refilled. SyncEngineTables fills a
  // table only when a template names it.
  for (std::size_t b = 0; b < plainTables_.size(); ++b) {
    const int table = static_cast<int>(b) + 1;
    engine_->ClearTable(table);
    engineTableStale_[b] = plainTables_[b].Size() > 0;
    // As reLoadTblFile does for a file with content (the only kind whose time is recorded).
    if (b < plain_.size() && plain_[b].fileTime != 0) {
      const ListDescriptor& d = plain_[b].descriptor;
      engine_->SetFilter(table, d.filterPattern, d.foundTemplate, d.notFoundTemplate);
    }
  }
}

namespace {

// The plain lists (1-based) a template names.
std::vector<std::size_t> TablesNamed(std::u16string_view t) {
  std::vector<std::size_t> lists;
  // For example, "\T{x}\T3{y}\T0{z}" gives 1, 3 and 10. A digit not followed by '{' names no list.
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] != u'\\' || t[i + 1] != u'T') continue;
    if (t[i + 2] == u'{') {
      lists.push_back(1);
    } else if (t[i + 2] >= u'0' && t[i + 2] <= u'9' && i + 3 < t.size() && t[i + 3] == u'{') {
      lists.push_back(t[i + 2] == u'0' ? 10 : static_cast<std::size_t>(t[i + 2] - u'0'));
    }
  }
  return lists;
}

}  // namespace

void RegexpManager::MarkTablesUsed(std::u16string_view t) {
  // A number past plain_ is ignored. Numbers start at 1, so list - 1 is a valid index.
  for (std::size_t list : TablesNamed(t))
    if (list <= plain_.size()) plain_[list - 1].needed = true;
}

void RegexpManager::SyncEngineTables(std::u16string_view t) {
  for (std::size_t list : TablesNamed(t)) {
    const std::size_t b = list - 1;
    // Lists beyond the engine's kAppliedLists tables are skipped. A table is stale only when it
    // was last loaded or adopted with pairs.
    if (b >= engineTableStale_.size() || !engineTableStale_[b]) continue;
    const int table = static_cast<int>(list);
    engine_->ClearTable(table);
    for (const auto& [a, v] : plainTables_[b].Pairs()) engine_->InsertPair(table, a, v);
    engineTableStale_[b] = false;
  }
}

std::optional<std::u16string> RegexpManager::LoadIfNeeded(Slot& slot, std::size_t index,
                                                          bool plain) {
  // A list that is not needed, or has already been checked since the last ResetLoaded, is not
  // read.
  if (!slot.needed || slot.loaded) return std::nullopt;
  const int number = static_cast<int>(index) + 1;
  // A list that cannot be loaded is reported once per application that needs it: it counts as
  // checked, and no longer needed, so no later application of another list repeats the message.
  auto fail = [&slot]() {
    slot.failed = true;
    slot.needed = false;
    slot.loaded = true;
    return std::nullopt;
  };
  if (!slot.descriptor.defined) {
    ShowMessage(NotExist(plain, number), MessageIcon::Information);
    return fail();
  }
  TextFileReader reader(std::filesystem::path(Utf16ToUtf8(slot.descriptor.path)));
  // errno is cleared so that the code shown on a -1 result comes from this read.
  errno = 0;
  int rc = reader.ReadAll(slot.fileTime);
  if (rc == -1) {
    ShowMessage(CannotOpen(slot.descriptor, number, errno), MessageIcon::Information);
    return fail();
  }
  // loaded and needed are left unchanged, so the file is compared again at the next reload call.
  if (rc == -2) {  // current: nothing to read
    slot.failed = false;
    return std::nullopt;
  }
  if (rc != 0) return fail();  // the reader has shown its read error
  if (reader.containsNul()) {
    ShowMessage(HoldsNul(slot.descriptor), MessageIcon::Information);
    return fail();
  }
  slot.failed = false;
  std::u16string text = reader.TakeText();
  // A file holding only line ends leaves fileTime unchanged, so it is read again later. Its empty
  // text is still returned and replaces the list's content.
  if (HasListContent(text)) slot.fileTime = reader.lastWriteTime();
  slot.needed = false;
  slot.loaded = true;
  return text;
}

void RegexpManager::reLoadTblFile() {
  // The bound on kAppliedLists keeps b inside plainTables_ and engineTableStale_.
  for (std::size_t b = 0; b < plain_.size() && b < kAppliedLists; ++b) {
    std::optional<std::u16string> text = LoadIfNeeded(plain_[b], b, true);
    if (!text) continue;
    const ListDescriptor& d = plain_[b].descriptor;
    plainTables_[b].Assign(ParseListText(*text));
    engine_->ClearTable(static_cast<int>(b) + 1);
    // An empty table is not flagged stale, so SyncEngineTables leaves it alone. The filter is set
    // only for a file with content, as AdoptLists does.
    engineTableStale_[b] = plainTables_[b].Size() > 0;
    if (HasListContent(*text))
      engine_->SetFilter(static_cast<int>(b) + 1, d.filterPattern, d.foundTemplate,
                         d.notFoundTemplate);
  }
}

void RegexpManager::reLoadRegFile() {
  for (std::size_t b = 0; b < regex_.size() && b < kAppliedLists; ++b) {
    std::optional<std::u16string> text = LoadIfNeeded(regex_[b], b, false);
    // A failed or skipped load leaves rules_[b] as it was.
    if (text) rules_[b] = ParseListText(*text);
  }
}

void RegexpManager::CountReplacements(std::optional<std::size_t> count) {
  // The count is a running sum over the rule runs of one application, starting from the 0 set by
  // the caller. For example, rules replacing 2 and 3 give 5. Once any run passes no count, the
  // total stays unknown.
  if (lastReplacements_ && count) {
    *lastReplacements_ += *count;
  } else {
    lastReplacements_.reset();
  }
}

std::optional<std::u16string> RegexpManager::RunRule(const std::u16string& pattern,
                                                     const std::u16string& tmpl,
                                                     const std::u16string& text) {
  // Marking, then loading, then syncing makes the engine copy come from the file just read.
  MarkTablesUsed(tmpl);
  reLoadTblFile();
  SyncEngineTables(tmpl);
  CRegEngine::ReplaceResult r = engine_->ReplaceAllText(text, pattern, tmpl);
  // A rejection is tested first, so it is reported as Rejected and not as an engine failure.
  if (r.status == CRegEngine::kReplaceRejected) {
    lastStatus_ = ApplyStatus::Rejected;  // CheckPattern has shown its message
    return std::nullopt;
  }
  if (r.status < 0) {
    // lastError_ is set only on this path.
    lastStatus_ = engine_->ErrorCode() == qmregex::kRegInterrupted ? ApplyStatus::Interrupted
                                                                    : ApplyStatus::Aborted;
    lastError_ = engine_->ErrorText();
    return std::nullopt;
  }
  CountReplacements(static_cast<std::size_t>(r.replaced));
  return std::move(r.text);
}

std::optional<std::u16string> RegexpManager::ApplyRule(int kind, std::u16string_view search,
                                                       std::u16string_view replacement,
                                                       std::u16string_view text) {
  return ApplyRuleTo(kind, search, replacement, std::u16string(text));
}

std::optional<std::u16string> RegexpManager::ApplyRuleTo(int kind, std::u16string_view search,
                                                         std::u16string_view replacement,
                                                         const std::u16string& text) {
  lastStatus_ = ApplyStatus::Done;
  lastReplacements_ = 0;
  // Kind 1 is a plain replacement. Any other kind runs as a regular expression.
  if (kind == 1) {
    std::size_t count = 0;
    std::u16string out = ReplacePlainText(text, search, replacement, &count);
    lastReplacements_ = count;
    return out;
  }
  return RunRule(std::u16string(search), std::u16string(replacement), text);
}

std::optional<std::u16string> RegexpManager::ApplyList(int kind, int list,
                                                       std::u16string_view text, int rule) {
  return ApplyListTo(kind, list, std::u16string(text), rule);
}

std::optional<std::u16string> RegexpManager::ApplyListTo(int kind, int list,
                                                         const std::u16string& text, int rule) {
  lastStatus_ = ApplyStatus::Done;
  lastReplacements_ = 0;
  // A list outside 0 to kAppliedLists-1, or one without a descriptor, returns the text unchanged
  // with status Done and count 0.
  if (list < 0 || list >= kAppliedLists) return std::u16string(text);
  const auto b = static_cast<std::size_t>(list);
  if (kind == 1) {
    if (b >= plain_.size()) return std::u16string(text);
    plain_[b].needed = true;
    reLoadTblFile();
    std::size_t count = 0;
    std::u16string out = plainTables_[b].Apply(text, direction_, &count);
    lastReplacements_ = count;
    return out;
  }
  if (b >= regex_.size()) return std::u16string(text);
  regex_[b].needed = true;
  reLoadRegFile();
  // Copied: loading a lookup table cannot change this rule list, but a caller may.
  const ListPairs rules = rules_[b];
  const std::size_t first = rule < 0 ? 0 : static_cast<std::size_t>(rule);
  // Every table named by a rule that will run is loaded before the first rule runs, so each
  // RunRule reload finds them already checked. Rules before `first` mark nothing.
  for (std::size_t i = first; i < rules.size(); ++i) MarkTablesUsed(rules[i].second);
  reLoadTblFile();
  // This happens when the list is empty or `rule` points past its end.
  if (first >= rules.size()) {
    lastStatus_ = ApplyStatus::NoRules;
    return std::nullopt;
  }
  // With rule -1 every rule runs from index 0. Otherwise only rule `first` runs.
  const std::size_t last = rule < 0 ? rules.size() : first + 1;
  // Each rule reads the previous one's output; the caller's text is read, never copied.
  std::optional<std::u16string> current;
  for (std::size_t i = first; i < last; ++i) {
    std::optional<std::u16string> next = RunRule(rules[i].first, rules[i].second, current ? *current : text);
    // A failing rule discards the output of the rules before it. The status it set stays.
    if (!next) return std::nullopt;
    current = std::move(next);
  }
  return current;
}

std::optional<std::u16string> RegexpManager::ApplyRuleSet(const SearchReplaceRuleSet& ruleSet,
                                                          std::u16string_view text) {
  return ApplyRuleSetTo(ruleSet, std::u16string(text));
}

std::optional<std::u16string> RegexpManager::ApplyRuleSetTo(const SearchReplaceRuleSet& ruleSet,
                                                            const std::u16string& text) {
  std::optional<std::u16string> current;
  // ApplyRuleTo resets lastReplacements_ for each row, so after the call it holds that row's count
  // alone.
  std::optional<std::size_t> total = 0;
  for (int row : ruleSet.RowsInUse()) {
    const auto r = static_cast<std::size_t>(row);
    std::optional<std::u16string> next =
        ApplyRuleTo(ruleSet.isRegex ? 2 : 1, ruleSet.search[r], ruleSet.replace[r], current ? *current : text);
    if (!next) return std::nullopt;
    // Once one row's count is unknown, the total stays unknown.
    if (total && lastReplacements_) *total += *lastReplacements_; else total.reset();
    current = std::move(next);
  }
  lastStatus_ = ApplyStatus::Done;
  // Each row overwrote these values, so the status and the total are restored here.
  lastReplacements_ = total;
  // When no row is in use, a copy of the text is returned with count 0.
  return current ? std::move(current) : std::optional<std::u16string>(text);
}

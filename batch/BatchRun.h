#pragma once
// The batch run: an ordered choice of lists applied to each file of a list, each changed file
// written back in place in the encoding it was read in.
//
// A file is rewritten only when all of this holds: it can be read, it has at least 2 bytes, its
// text holds no NUL, its bytes come back unchanged from decoding and encoding in the detected
// encoding (so binary files and files with bytes their encoding cannot hold are left alone), the
// lists changed its text, the new text can be written in that encoding without loss and without
// splitting a surrogate pair the old text kept whole, the new bytes read back as the new text
// (unless the encoding was forced, detection could take them for another encoding), and this
// user may write the file. The write is atomic and keeps the file's owner, group, mode,
// attributes and hard links (AtomicFile.h); it goes ahead only if the file still holds what the
// run read from it, so an edit made during the run is never overwritten. With a journal, the
// original bytes are kept first so the run can be undone.
// A run writes its files in groups (CGroupedFileWriter): the journal entries and new contents
// of a group reach the disk together before any of its originals is replaced.
// The lists are read once per run (RunBatch, RunBatchFile reset the manager's loaded bits once),
// so every file gets the same rules even when a list file changes or vanishes meanwhile.
// A pattern rejected by the pattern check stops the run: it would be rejected for every file.

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/TextEncoding.h"
#include "replace/ListFileParser.h"
#include "replace/PlainList.h"
#include "settings/SearchReplaceRuleSet.h"

class RegexpManager;
class CRunJournal;
class CGroupedFileWriter;

// Codes of the chosen lists: 0-9 plain list 1-10, 10-19 regular-expression list 1-10,
// 21 the search/replace rule set.
inline constexpr int kRuleSetCode = 21;

// One step of an application; the codes above, or one rule or one list file given directly.
struct BatchStep {
  enum Kind { ListCode, PlainRule, RegexRule, PlainListFile, RegexListFile } kind = ListCode;
  int code = 0;                 // ListCode
  std::u16string search;        // PlainRule, RegexRule
  std::u16string replacement;
  // PlainListFile, RegexListFile: the content of a list file given directly, loaded once.
  std::shared_ptr<const CPlainList> plainList;
  std::shared_ptr<const ListPairs> rules;

  static BatchStep Code(int code) { return BatchStep{ListCode, code, {}, {}, {}, {}}; }
};

struct BatchChoice {
  std::vector<BatchStep> steps;
  SearchReplaceRuleSet ruleSet;  // for code 21
};

enum class FileOutcome { Changed, Unchanged, Skipped };

enum class SkipReason {
  None,
  Unreadable,      // cannot be opened or read
  TooShort,        // fewer than 2 bytes
  ContainsNul,     // decodes to a text holding U+0000
  NotRoundTrip,    // its bytes do not come back from its detected encoding
  NotEncodable,    // the new text holds characters the file's encoding cannot (or a surrogate
                   // pair the old text kept whole is split)
  ReadsBack,       // the new bytes would be detected as another encoding and read differently
  ReadOnly,        // this user may not write the file
  Changed,         // the file changed during the run; the change is kept
  RejectedPattern, // a pattern was rejected: the run stopped here
  TimedOut,        // the time limit per file ran out
  MatcherLimit,    // the matcher gave up on a pattern (its memory or step budget ran out)
  WriteFailed,     // the new content could not be written; the file is as it was
  JournalFailed,   // the original could not be kept for undo; the file is as it was
  NotReached,      // the run stopped before this file
  Interrupted,     // the run was interrupted before this file was written
  TooBig,          // the file and its texts do not fit in the memory the run may take
};

// A short English phrase for the report.
const char* SkipReasonText(SkipReason reason);

struct BatchFileResult {
  std::filesystem::path path;
  FileOutcome outcome = FileOutcome::Unchanged;
  SkipReason reason = SkipReason::None;
  std::string detail;                       // e.g. the system's error text
  std::optional<std::size_t> replacements;  // when every step could count them
  TextEncoding encoding = Auto;
  // Filled only when asked (for diffs): the text before and after.
  std::u16string before, after;
  long journalEntry = -1;  // the undo entry of a write still staged
};

struct BatchFileOptions {
  bool dryRun = false;             // decide and report, write nothing
  bool keepTexts = false;          // fill before/after of changed files
  CRunJournal* journal = nullptr;  // keep originals for undo; none: no undo
  std::size_t groupFiles = 1000;   // files written per durable group by RunBatch
  // RunBatch: once raised, no further file is begun and files not yet written are left as they
  // were (reported Interrupted).
  const std::atomic<bool>* stop = nullptr;
};

// Applies the steps to one file. Returns Skipped/RejectedPattern when a pattern was rejected.
BatchFileResult RunBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                             const BatchChoice& choice, const BatchFileOptions& options);

// As RunBatchFile, but uses the lists as the manager holds them, and a changed file is only
// staged in `group` under `cookie` (reported as Changed); it is replaced when the group is
// committed with CommitBatchGroup. The caller prepares the group with PrepareBatchGroup.
BatchFileResult StageBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                               const BatchChoice& choice, const BatchFileOptions& options,
                               CGroupedFileWriter& group, std::uint64_t cookie);

// Makes `group` flush the journal with its files and tell it every temporary name.
void PrepareBatchGroup(CGroupedFileWriter& group, CRunJournal* journal);

// Commits `group`: each file that could not be replaced gets its result (resultOf(cookie))
// turned into Skipped (WriteFailed, ReadOnly or Changed) and its journal entry dropped.
void CommitBatchGroup(CGroupedFileWriter& group, CRunJournal* journal,
                      const std::function<BatchFileResult&(std::uint64_t)>& resultOf);
// Drops what `group` holds: those files stay as they were, reported Interrupted.
void AbandonBatchGroup(CGroupedFileWriter& group, CRunJournal* journal,
                       const std::function<BatchFileResult&(std::uint64_t)>& resultOf);

// Applies the steps to one text with the lists as the manager holds them (call
// manager.ResetLoaded() first to have changed list files read again); nothing when a pattern
// was rejected or the engine interrupted (`reason` says which). `replacements` is set when every
// step could count.
std::optional<std::u16string> ApplyBatchSteps(RegexpManager& manager, const std::u16string& text,
                                              const BatchChoice& choice, SkipReason* reason,
                                              std::optional<std::size_t>* replacements);
// The same for a caller that has no more use for `text`: it is freed as soon as a step has made
// a new text, so that no more than two texts are held at any time. It is gone after a failure too.
std::optional<std::u16string> ApplyBatchSteps(RegexpManager& manager, std::u16string&& text,
                                              const BatchChoice& choice, SkipReason* reason,
                                              std::optional<std::size_t>* replacements);

struct BatchReport {
  std::vector<BatchFileResult> files;  // in the order of the file list
  bool stopped = false;                // a rejected pattern stopped the run
  bool interrupted = false;            // options.stop was raised
  std::size_t Count(FileOutcome outcome) const;
};

// progress(done, total, path) is called before each file.
using BatchProgress = std::function<void(std::size_t, std::size_t, const std::filesystem::path&)>;

// The whole run over `files`, in order. An empty choice changes nothing.
BatchReport RunBatch(RegexpManager& manager, const std::vector<std::filesystem::path>& files,
                     const BatchChoice& choice, const BatchFileOptions& options,
                     const BatchProgress& progress = {});

/*
 * Runs chosen replace steps over files and writes the changed ones through a grouped writer,
 * optionally keeping originals in a run journal. StageBatchFile reads, decodes, checks and
 * transforms one file, then stages its new bytes; it returns a result of Skipped, Unchanged or
 * Changed. The group writes staged files when committed. CommitBatchGroup and AbandonBatchGroup
 * turn each write that then fails, or is dropped, into a Skipped result and drop its journal
 * entry. RunBatch stages files in order, commits whenever the group is full and at the end, and on
 * a stop request abandons what is staged. Cookies map back to results: in RunBatch, each file's
 * report index.
 */
#include "batch/BatchRun.h"

#include <cstring>
#include <new>

namespace fs = std::filesystem;

#include "batch/RunJournal.h"
#include "core/AtomicFile.h"
#include "core/ContentFingerprint.h"
#include "core/GroupedFileWriter.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/TextFileReader.h"
#include "core/TextRoundTrip.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"

namespace {

void AddCount(std::optional<std::size_t>& total, std::optional<std::size_t> count) {
  // Any unknown count makes the total unknown: {3} plus {2} gives {5}, {3} plus nullopt gives
  // nullopt, and once reset the total stays empty.
  if (total && count) *total += *count; else total.reset();
}

}  // namespace

const char* SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::None: return "";
    case SkipReason::Unreadable: return "cannot be read";
    case SkipReason::TooShort: return "shorter than 2 bytes";
    case SkipReason::ContainsNul: return "holds a NUL character (binary?)";
    case SkipReason::NotRoundTrip: return "its bytes do not survive decoding and encoding";
    case SkipReason::NotEncodable: return "the new text cannot be written in its encoding";
    case SkipReason::ReadsBack: return "its new bytes would be read as another text";
    case SkipReason::ReadOnly: return "no permission to write it";
    case SkipReason::Changed: return "changed during the run";
    case SkipReason::RejectedPattern: return "a pattern was rejected";
    case SkipReason::TimedOut: return "time limit reached";
    case SkipReason::MatcherLimit: return "the matcher gave up";
    case SkipReason::WriteFailed: return "cannot be written";
    case SkipReason::JournalFailed: return "its original cannot be kept for undo";
    case SkipReason::NotReached: return "not reached: the run stopped";
    case SkipReason::Interrupted: return "not written: the run was interrupted";
    case SkipReason::TooBig: return "too big to hold in memory";
  }
  return "";
}

std::size_t BatchReport::Count(FileOutcome outcome) const {
  std::size_t n = 0;
  // The comparison adds as 0 or 1.
  for (const BatchFileResult& f : files) n += f.outcome == outcome;
  return n;
}

namespace {

// ApplyBatchSteps; `spent`, when given, is the caller's text, freed once a step has made a new one.
std::optional<std::u16string> ApplySteps(RegexpManager& manager, const std::u16string& text, std::u16string* spent,
                                         const BatchChoice& choice, SkipReason* reason,
                                         std::optional<std::size_t>* replacements) {
  // Each step reads the previous one's output; the caller's text is read, never copied.
  std::optional<std::u16string> owned;
  // current always points at the latest text: the caller's text until a step produces a new one,
  // then owned.
  const std::u16string* current = &text;
  // Starts as a known 0, so a run where every step reports its count returns the exact sum.
  std::optional<std::size_t> total = 0;
  // A step without a result either had nothing to apply (the text stays) or must stop the
  // whole application, leaving the caller's text as it was.
  auto stops = [&]() {
    switch (manager.LastStatus()) {
      case ApplyStatus::Rejected:
        if (reason) *reason = SkipReason::RejectedPattern;
        return true;
      case ApplyStatus::Interrupted:
        if (reason) *reason = SkipReason::TimedOut;
        return true;
      case ApplyStatus::Aborted:
        if (reason) *reason = SkipReason::MatcherLimit;
        return true;
      case ApplyStatus::NoRules:
      case ApplyStatus::Done:
        break;
    }
    return false;
  };
  // Moves the new text into owned and repoints current. With an rvalue caller, that text is then
  // freed by swapping it with an empty string, which releases its buffer; it is not read again.
  auto take = [&](std::optional<std::u16string>& next, std::optional<std::size_t> count) {
    AddCount(total, count);
    owned = std::move(next);
    current = &*owned;
    // owned has just been filled by take, so this free never touches text that current still
    // points at.
    if (spent != nullptr) std::u16string().swap(*spent);
  };

  for (const BatchStep& step : choice.steps) {
    std::optional<std::u16string> next;
    switch (step.kind) {
      case BatchStep::ListCode:
        // Codes 0..9 are lists 0..9 of group 1 and codes 10..19 are lists 0..9 of group 2, so code
        // 13 applies list 3 of group 2; kRuleSetCode applies the rule set, and any other code is
        // skipped.
        if (step.code >= 0 && step.code <= 9) {
          next = manager.ApplyList(1, step.code, *current);
        } else if (step.code >= 10 && step.code <= 19) {
          next = manager.ApplyList(2, step.code - 10, *current);
        } else if (step.code == kRuleSetCode) {
          next = manager.ApplyRuleSet(choice.ruleSet, *current);
        } else {
          continue;
        }
        break;
      case BatchStep::PlainRule:
        next = manager.ApplyRule(1, step.search, step.replacement, *current);
        break;
      case BatchStep::RegexRule:
        next = manager.ApplyRule(2, step.search, step.replacement, *current);
        break;
      case BatchStep::PlainListFile:
        if (step.plainList) {
          std::size_t count = 0;
          // The plain list file reports its own count; the manager's LastReplacements is not
          // consulted for it.
          next = step.plainList->Apply(*current, manager.Direction(), &count);
          take(next, count);
        }
        continue;
      case BatchStep::RegexListFile:
        if (!step.rules) continue;
        // Each rule of the file is applied as its own step. A rule without a result is passed over
        // unless the status says stop, which abandons the whole application.
        for (const auto& [pattern, tmpl] : *step.rules) {
          next = manager.ApplyRule(2, pattern, tmpl, *current);
          if (!next) {
            if (stops()) return std::nullopt;
            continue;
          }
          take(next, manager.LastReplacements());
        }
        continue;
    }
    if (!next) {
      if (stops()) return std::nullopt;
      continue;
    }
    take(next, manager.LastReplacements());
  }
  if (replacements) *replacements = total;
  // Returns the newest text, or, when no step made one, the caller's rvalue text moved out, or
  // else a copy of the caller's text.
  if (owned) return owned;
  if (spent != nullptr) return std::move(*spent);
  return text;
}

}  // namespace

std::optional<std::u16string> ApplyBatchSteps(RegexpManager& manager, const std::u16string& text,
                                              const BatchChoice& choice, SkipReason* reason,
                                              std::optional<std::size_t>* replacements) {
  return ApplySteps(manager, text, nullptr, choice, reason, replacements);
}

std::optional<std::u16string> ApplyBatchSteps(RegexpManager& manager, std::u16string&& text,
                                              const BatchChoice& choice, SkipReason* reason,
                                              std::optional<std::size_t>* replacements) {
  // text is a named reference and so an lvalue here. It binds to the const reference and is also
  // passed as spent, to be freed once the first new text exists.
  return ApplySteps(manager, text, &text, choice, reason, replacements);
}

namespace {

// Why the new text of a file cannot be written in its encoding, or nothing when it can.
std::optional<std::string> CannotEncode(std::u16string_view before, std::u16string_view after,
                                        TextEncoding encoding, std::string& written) {
  // An empty string means characters were lost in encoding; a non-empty one explains a new lone
  // surrogate. written holds the encoded bytes in every case.
  bool lossy = false;
  written = EncodeText(after, encoding, true, &lossy);
  if (lossy) return "";
  // Half a surrogate pair is no character: UTF-8 and UTF-16 would carry it as invalid bytes.
  if (CountLoneSurrogates(after) > CountLoneSurrogates(before))
    return "it would split a surrogate pair into invalid " + Utf16ToUtf8(EncodingStatusText(encoding));
  return std::nullopt;
}

// The encoding the new bytes would be detected in, when they would not read back as `text`.
std::optional<TextEncoding> ReadsBackAs(std::string_view written, std::u16string_view text) {
  // With a forced open encoding, the file is read back in that encoding, so auto-detection is not
  // consulted.
  if (GetForcedOpenEncoding() != Auto) return std::nullopt;  // read again in the forced one
  CTextDecoder decoder;
  decoder.Decode(written);
  if (decoder.text() == text) return std::nullopt;
  return decoder.encoding();
}

}  // namespace

BatchFileResult StageBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                               const BatchChoice& choice, const BatchFileOptions& options,
                               CGroupedFileWriter& group, std::uint64_t cookie) {
  BatchFileResult result;
  result.path = path;
  // Fills in the skip on result and returns a copy, so each early return carries the path and
  // anything set so far, such as the encoding.
  auto skip = [&](SkipReason reason, std::string detail = {}) {
    result.outcome = FileOutcome::Skipped;
    result.reason = reason;
    result.detail = std::move(detail);
    return result;
  };

  // Declared outside the try block because journaling and staging use them after it.
  std::string bytes, written;
  FileIdentity identity;
  // The file, its text and the new text are all held in memory at once: a file too big for
  // that is left as it is and reported, and the run goes on with the next one.
  try {
    if (int err = ReadFileBytes(path, bytes, &identity); err != 0)
      return skip(SkipReason::Unreadable, std::strerror(err));
    // Files of 0 or 1 byte are skipped before decoding.
    if (bytes.size() < 2) return skip(SkipReason::TooShort);

    CTextDecoder decoder;
    decoder.Decode(bytes);
    result.encoding = decoder.encoding();
    if (decoder.containsNul()) return skip(SkipReason::ContainsNul);
    std::u16string text = decoder.TakeText();
    // A file whose decoded text does not encode back to the same bytes is skipped before any step
    // runs.
    if (!BytesComeBack(bytes, text, result.encoding))
      return skip(SkipReason::NotRoundTrip, Utf16ToUtf8(EncodingStatusText(result.encoding)));

    SkipReason reason = SkipReason::None;
    // text is passed as an lvalue, so it stays intact for the comparison below and for keepTexts.
    std::optional<std::u16string> out =
        ApplyBatchSteps(manager, text, choice, &reason, &result.replacements);
    if (!out)
      return skip(reason, reason == SkipReason::MatcherLimit ? Utf16ToUtf8(manager.LastError()) : "");
    // An unchanged file is not encoded, journaled or staged.
    if (*out == text) {
      result.outcome = FileOutcome::Unchanged;
      return result;
    }

    if (std::optional<std::string> why = CannotEncode(text, *out, result.encoding, written))
      return skip(SkipReason::NotEncodable, *why);
    // The new bytes are decoded again; when detection would yield different text, the file is
    // skipped and the detected encoding is named in the detail.
    if (std::optional<TextEncoding> seen = ReadsBackAs(written, *out))
      return skip(SkipReason::ReadsBack, "they would be detected as " + Utf16ToUtf8(EncodingStatusText(*seen)));
    if (!MayReplaceFile(path)) return skip(SkipReason::ReadOnly);
    // The texts are kept only on request, since they hold two copies of the file's text in memory.
    if (options.keepTexts) {
      result.before = std::move(text);
      result.after = std::move(*out);
    }
    result.outcome = FileOutcome::Changed;
    // A dry run stops after every check, before the journal and staging: the outcome is Changed,
    // but nothing is written.
    if (options.dryRun) return result;
  } catch (const std::bad_alloc&) {
    result.before.clear();
    result.after.clear();
    return skip(SkipReason::TooBig);
  }

  long entry = -1;
  if (options.journal) {
    std::string error;
    // The original is recorded before the file is staged; a negative entry means the record
    // failed, and the file is skipped.
    entry = options.journal->Record(path, bytes, written, &error);
    if (entry < 0) return skip(SkipReason::JournalFailed, error);
  }
  std::string error;
  ReplaceFailure why = ReplaceFailure::Failed;
  // The identity, size and fingerprint from the first read let the writer report the file as
  // Changed when it no longer matches.
  const ExpectedContent expected{identity, bytes.size(), ContentFingerprint(bytes)};
  if (!group.Stage(path, written, cookie, &error, &expected, &why)) {
    // A file that could not be staged must not keep a journal entry.
    if (options.journal) options.journal->Drop(entry);
    result.before.clear();
    result.after.clear();
    if (why == ReplaceFailure::ReadOnly) return skip(SkipReason::ReadOnly);
    if (why == ReplaceFailure::Changed) return skip(SkipReason::Changed);
    return skip(SkipReason::WriteFailed, error);
  }
  // The entry stays on the result until commit, so a later write failure can drop it.
  result.journalEntry = entry;
  return result;
}

// Without a journal the group is used as it is. With one, the journal is told of the group's
// flushes and of each temporary file, and the announcement's result goes back to the group.
void PrepareBatchGroup(CGroupedFileWriter& group, CRunJournal* journal) {
  if (!journal) return;
  group.FlushFirst([journal](CFileFlush& flush) { journal->AddUnflushed(flush); });
  group.SetTemporaryHook([journal](const fs::path& temp, const fs::path& target, bool backup) {
    return journal->AnnounceTemporary(temp, target, backup);
  });
}

namespace {

// Turns a staged Changed result into Skipped. It drops the journal entry and the kept texts, so
// the report never lists a change that was not written.
void Unwritten(BatchFileResult& r, CRunJournal* journal, SkipReason reason, std::string detail) {
  if (journal && r.journalEntry >= 0) journal->Drop(r.journalEntry);
  r.journalEntry = -1;
  r.outcome = FileOutcome::Skipped;
  r.reason = reason;
  r.detail = std::move(detail);
  r.before.clear();
  r.after.clear();
}

}  // namespace

void CommitBatchGroup(CGroupedFileWriter& group, CRunJournal* journal,
                      const std::function<BatchFileResult&(std::uint64_t)>& resultOf) {
  // Commit returns only the failures; results of files written successfully stay Changed.
  for (CGroupedFileWriter::Failure& failure : group.Commit()) {
    switch (failure.why) {
      case ReplaceFailure::ReadOnly:
        Unwritten(resultOf(failure.cookie), journal, SkipReason::ReadOnly, {});
        break;
      case ReplaceFailure::Changed:
        Unwritten(resultOf(failure.cookie), journal, SkipReason::Changed, {});
        break;
      default:
        Unwritten(resultOf(failure.cookie), journal, SkipReason::WriteFailed, std::move(failure.error));
        break;
    }
  }
}

void AbandonBatchGroup(CGroupedFileWriter& group, CRunJournal* journal,
                       const std::function<BatchFileResult&(std::uint64_t)>& resultOf) {
  for (std::uint64_t cookie : group.Abandon())
    Unwritten(resultOf(cookie), journal, SkipReason::Interrupted, {});
}

BatchFileResult RunBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                             const BatchChoice& choice, const BatchFileOptions& options) {
  manager.ResetLoaded();
  // A group of one file whose cookie 0 maps to the single result.
  CGroupedFileWriter group(1);
  PrepareBatchGroup(group, options.journal);
  BatchFileResult result = StageBatchFile(manager, path, choice, options, group, 0);
  CommitBatchGroup(group, options.journal, [&](std::uint64_t) -> BatchFileResult& { return result; });
  // Journal entries serve only the run itself and are cleared before the result is returned.
  result.journalEntry = -1;
  return result;
}

BatchReport RunBatch(RegexpManager& manager, const std::vector<std::filesystem::path>& files,
                     const BatchChoice& choice, const BatchFileOptions& options,
                     const BatchProgress& progress) {
  BatchReport report;
  // With no steps, the report is empty and lists no files.
  if (choice.steps.empty()) return report;
  manager.ResetLoaded();  // the lists are read once, at the first file that needs them
  CGroupedFileWriter group(options.groupFiles);
  PrepareBatchGroup(group, options.journal);
  auto resultOf = [&](std::uint64_t i) -> BatchFileResult& { return report.files[i]; };
  auto stopRequested = [&] { return options.stop && options.stop->load(); };
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The stop flag is checked before each file. What is staged is abandoned as Interrupted, and
    // each later file is listed as Interrupted without being read.
    if (!report.interrupted && stopRequested()) {
      report.interrupted = true;
      AbandonBatchGroup(group, options.journal, resultOf);
    }
    if (report.stopped || report.interrupted) {
      BatchFileResult notReached;
      notReached.path = files[i];
      notReached.outcome = FileOutcome::Skipped;
      notReached.reason = report.interrupted ? SkipReason::Interrupted : SkipReason::NotReached;
      report.files.push_back(std::move(notReached));
      continue;
    }
    if (progress) progress(i, files.size(), files[i]);
    report.files.push_back(StageBatchFile(manager, files[i], choice, options, group, i));
    // A rejected pattern sets stopped, so every later file is listed as NotReached without being
    // read, while files already staged are still committed.
    if (report.files.back().reason == SkipReason::RejectedPattern) report.stopped = true;
    // The group is committed whenever it reports full; the files staged so far are written
    // together.
    if (group.Full()) CommitBatchGroup(group, options.journal, resultOf);
  }
  // A stop requested during the last file is caught here, so the staged files are abandoned
  // instead of committed.
  if (!report.interrupted && stopRequested()) {
    report.interrupted = true;
    AbandonBatchGroup(group, options.journal, resultOf);
  }
  // The final commit writes what is still staged.
  CommitBatchGroup(group, options.journal, resultOf);
  // Journal entries are cleared from every result before the report is returned.
  for (BatchFileResult& r : report.files) r.journalEntry = -1;
  return report;
}

#include "batch/BatchRun.h"

#include <cstring>

#include "batch/RunJournal.h"
#include "core/GroupedFileWriter.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/TextFileReader.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"

namespace {

void AddCount(std::optional<std::size_t>& total, std::optional<std::size_t> count) {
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
    case SkipReason::RejectedPattern: return "a pattern was rejected";
    case SkipReason::TimedOut: return "time limit reached";
    case SkipReason::MatcherLimit: return "the matcher gave up";
    case SkipReason::WriteFailed: return "cannot be written";
    case SkipReason::JournalFailed: return "its original cannot be kept for undo";
    case SkipReason::NotReached: return "not reached: the run stopped";
  }
  return "";
}

std::size_t BatchReport::Count(FileOutcome outcome) const {
  std::size_t n = 0;
  for (const BatchFileResult& f : files) n += f.outcome == outcome;
  return n;
}

std::optional<std::u16string> ApplyBatchSteps(RegexpManager& manager, std::u16string_view text,
                                              const BatchChoice& choice, SkipReason* reason,
                                              std::optional<std::size_t>* replacements) {
  manager.ResetLoaded();
  std::u16string current(text);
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
  auto take = [&](std::optional<std::u16string>& next, std::optional<std::size_t> count) {
    AddCount(total, count);
    current = std::move(*next);
  };

  for (const BatchStep& step : choice.steps) {
    std::optional<std::u16string> next;
    switch (step.kind) {
      case BatchStep::ListCode:
        if (step.code >= 0 && step.code <= 9) {
          next = manager.ApplyList(1, step.code, current);
        } else if (step.code >= 10 && step.code <= 19) {
          next = manager.ApplyList(2, step.code - 10, current);
        } else if (step.code == kRuleSetCode) {
          next = manager.ApplyRuleSet(choice.ruleSet, current);
        } else {
          continue;
        }
        break;
      case BatchStep::PlainRule:
        next = manager.ApplyRule(1, step.search, step.replacement, current);
        break;
      case BatchStep::RegexRule:
        next = manager.ApplyRule(2, step.search, step.replacement, current);
        break;
      case BatchStep::PlainListFile:
        if (step.plainList) {
          std::size_t count = 0;
          next = step.plainList->Apply(current, manager.Direction(), &count);
          take(next, count);
        }
        continue;
      case BatchStep::RegexListFile:
        if (!step.rules) continue;
        for (const auto& [pattern, tmpl] : *step.rules) {
          next = manager.ApplyRule(2, pattern, tmpl, current);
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
  return current;
}

BatchFileResult StageBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                               const BatchChoice& choice, const BatchFileOptions& options,
                               CGroupedFileWriter& group, std::uint64_t cookie) {
  BatchFileResult result;
  result.path = path;
  auto skip = [&](SkipReason reason, std::string detail = {}) {
    result.outcome = FileOutcome::Skipped;
    result.reason = reason;
    result.detail = std::move(detail);
    return result;
  };

  std::string bytes;
  if (int err = ReadFileBytes(path, bytes); err != 0) return skip(SkipReason::Unreadable, std::strerror(err));
  if (bytes.size() < 2) return skip(SkipReason::TooShort);

  CTextDecoder decoder;
  decoder.Decode(bytes);
  result.encoding = decoder.encoding();
  if (decoder.containsNul()) return skip(SkipReason::ContainsNul);
  std::u16string text = decoder.TakeText();
  bool lossy = false;
  if (EncodeText(text, result.encoding, true, &lossy) != bytes || lossy)
    return skip(SkipReason::NotRoundTrip, Utf16ToUtf8(EncodingStatusText(result.encoding)));

  SkipReason reason = SkipReason::None;
  std::optional<std::u16string> out =
      ApplyBatchSteps(manager, text, choice, &reason, &result.replacements);
  if (!out)
    return skip(reason, reason == SkipReason::MatcherLimit ? Utf16ToUtf8(manager.LastError()) : "");
  if (*out == text) {
    result.outcome = FileOutcome::Unchanged;
    return result;
  }

  std::string written = EncodeText(*out, result.encoding, true, &lossy);
  if (lossy) return skip(SkipReason::NotEncodable);
  if (options.keepTexts) {
    result.before = std::move(text);
    result.after = std::move(*out);
  }
  result.outcome = FileOutcome::Changed;
  if (options.dryRun) return result;

  long entry = -1;
  if (options.journal) {
    std::string error;
    entry = options.journal->Record(path, bytes, written, &error);
    if (entry < 0) return skip(SkipReason::JournalFailed, error);
  }
  std::string error;
  if (!group.Stage(path, written, cookie, &error)) {
    if (options.journal) options.journal->Drop(entry);
    return skip(SkipReason::WriteFailed, error);
  }
  result.journalEntry = entry;
  return result;
}

void CommitBatchGroup(CGroupedFileWriter& group, CRunJournal* journal,
                      const std::function<BatchFileResult&(std::uint64_t)>& resultOf) {
  for (CGroupedFileWriter::Failure& failure : group.Commit()) {
    BatchFileResult& r = resultOf(failure.cookie);
    if (journal && r.journalEntry >= 0) journal->Drop(r.journalEntry);
    r.journalEntry = -1;
    r.outcome = FileOutcome::Skipped;
    r.reason = SkipReason::WriteFailed;
    r.detail = std::move(failure.error);
    r.before.clear();
    r.after.clear();
  }
}

BatchFileResult RunBatchFile(RegexpManager& manager, const std::filesystem::path& path,
                             const BatchChoice& choice, const BatchFileOptions& options) {
  CGroupedFileWriter group(1);
  if (options.journal) group.AlsoSync(options.journal->RunDirectory());
  BatchFileResult result = StageBatchFile(manager, path, choice, options, group, 0);
  CommitBatchGroup(group, options.journal, [&](std::uint64_t) -> BatchFileResult& { return result; });
  result.journalEntry = -1;
  return result;
}

BatchReport RunBatch(RegexpManager& manager, const std::vector<std::filesystem::path>& files,
                     const BatchChoice& choice, const BatchFileOptions& options,
                     const BatchProgress& progress) {
  BatchReport report;
  if (choice.steps.empty()) return report;
  CGroupedFileWriter group(options.groupFiles);
  if (options.journal) group.AlsoSync(options.journal->RunDirectory());
  auto resultOf = [&](std::uint64_t i) -> BatchFileResult& { return report.files[i]; };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (report.stopped) {
      BatchFileResult notReached;
      notReached.path = files[i];
      notReached.outcome = FileOutcome::Skipped;
      notReached.reason = SkipReason::NotReached;
      report.files.push_back(std::move(notReached));
      continue;
    }
    if (progress) progress(i, files.size(), files[i]);
    report.files.push_back(StageBatchFile(manager, files[i], choice, options, group, i));
    if (report.files.back().reason == SkipReason::RejectedPattern) report.stopped = true;
    if (group.Full()) CommitBatchGroup(group, options.journal, resultOf);
  }
  CommitBatchGroup(group, options.journal, resultOf);
  for (BatchFileResult& r : report.files) r.journalEntry = -1;
  return report;
}

#pragma once
// The on-disk forms of the undo journal (see RunJournal.h for the folder layout).
//
// Both forms check themselves, so that a record cut short by a full disk or a crash, or damaged
// later, is found and reported instead of being read as something else:
//  - a log record is one line "LENGTH CHECK PAYLOAD": the payload's length in bytes and the
//    first 16 digits of its fingerprint;
//  - an entry file starts with a header line "QMUNDO1 FILE MODE WSIZE WFP OSIZE OFP CHECK"
//    (FILE in hexadecimal, MODE in octal, the size and fingerprint of the bytes the run wrote and
//    of the original, CHECK the header's own check) followed by the original bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string HexText(std::string_view bytes);
std::optional<std::string> UnhexText(std::string_view hex);

// One log record, newline included.
std::string FrameLogRecord(std::string_view payload);
// The payloads of the intact records of a log, in order; `damaged` receives the number of lines
// that failed their check.
std::vector<std::string> ReadLogRecords(std::string_view log, std::size_t* damaged);

struct JournalEntry {
  std::filesystem::path file;  // absolute
  unsigned mode = 0600;        // the file's permission bits when its original was kept
  std::uint64_t writtenSize = 0;
  std::string writtenFingerprint;
  std::uint64_t originalSize = 0;
  std::string originalFingerprint;
};

// The header line of an entry file (newline included).
std::string EntryHeader(const JournalEntry& entry);

enum class EntryState { Intact, HeaderDamaged, OriginalDamaged };

// Splits and checks the bytes of an entry file. With HeaderDamaged nothing is known of the
// entry; with OriginalDamaged only its header (so the file it belongs to) is.
EntryState ParseEntry(std::string_view bytes, JournalEntry& entry, std::string* original);

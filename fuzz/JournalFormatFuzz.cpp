// The undo journal's records and entries, as read back from disk: any bytes parse without harm,
// and what the writer frames reads back as it was written.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/JournalFormat.h"
#include "core/ContentFingerprint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Whatever is on disk.
  std::size_t damaged = 0;
  ReadLogRecords(bytes, &damaged);
  JournalEntry entry;
  std::string original;
  ParseEntry(bytes, entry, &original);

  // A payload (never holding a line end) framed and read back.
  if (bytes.find('\n') == std::string_view::npos) {
    const std::string log = FrameLogRecord(bytes) + FrameLogRecord("E");
    std::vector<std::string> payloads = ReadLogRecords(log, &damaged);
    if (damaged != 0 || payloads.size() != 2 || payloads[0] != bytes || payloads[1] != "E") std::abort();
    // Cut anywhere inside, the log loses the cut record, never reads it as another.
    const std::string cut = log.substr(0, size % log.size());
    for (const std::string& p : ReadLogRecords(cut, &damaged))
      if (p != bytes && p != "E") std::abort();
  }

  // An entry for a file named by the input, holding the input as its original.
  JournalEntry written{std::string(bytes.substr(0, 64)), 0644, 3, ContentFingerprint("new"), size,
                       ContentFingerprint(bytes)};
  if (!written.file.empty() && written.file.native().find('\0') == std::string::npos) {
    const std::string file = EntryHeader(written) + std::string(bytes);
    JournalEntry read;
    std::string back;
    if (ParseEntry(file, read, &back) != EntryState::Intact || back != bytes || read.file != written.file ||
        read.mode != written.mode || read.writtenFingerprint != written.writtenFingerprint)
      std::abort();
    // One byte less and the original is known to be damaged.
    if (ParseEntry(std::string_view(file).substr(0, file.size() - 1), read, &back) == EntryState::Intact &&
        size > 0)
      std::abort();
  }
  return 0;
}

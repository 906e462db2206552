/*
 * Builds and checks the two self-checking forms of the undo journal. A log record is one line
 * holding the payload's length, a short check and the payload; an entry file is a header line
 * followed by the original bytes. Every reader takes each field from the text itself and rejects
 * it unless its length and check agree, so a line cut short or altered is counted as damaged
 * instead of being read as something else.
 */
#include "batch/JournalFormat.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/ContentFingerprint.h"

namespace {

constexpr std::string_view kEntryMagic = "QMUNDO1";

// Writers and readers must both use this same 16-character prefix of the fingerprint, or every
// record would fail its check.
std::string Check(std::string_view text) { return ContentFingerprint(text).substr(0, 16); }

bool ParseNumber(const std::string& text, std::uint64_t& value, int base = 10) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, base);
  // strtoull would accept a leading sign and wrap a negative to a huge value, so a sign is
  // refused; end must reach the terminator, so trailing text fails. With base 8, "644" gives 420.
  return end && *end == '\0' && text[0] != '-' && text[0] != '+';
}

}  // namespace

// Each byte becomes two lowercase digits, high nibble first, so byte 0x2F gives "2f"; a path
// holding spaces thus stays one field for the whitespace split in ParseEntry.
std::string HexText(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Only the lowercase digits HexText writes are accepted; an odd length or any other character
// gives nothing.
std::optional<std::string> UnhexText(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// For the payload "abc" this gives "3 CHECK abc\n"; ReadLogRecords ends a record at the first
// newline, so a payload holding one would not read back whole.
std::string FrameLogRecord(std::string_view payload) {
  return std::to_string(payload.size()) + " " + Check(payload) + " " + std::string(payload) + "\n";
}

std::vector<std::string> ReadLogRecords(std::string_view log, std::size_t* damaged) {
  std::vector<std::string> payloads;
  std::size_t bad = 0;
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t end = log.find('\n', pos);
    // A last line without its newline was cut short.
    if (end == std::string_view::npos) {
      ++bad;
      break;
    }
    std::string_view line = log.substr(pos, end - pos);
    pos = end + 1;
    std::size_t space1 = line.find(' ');
    std::size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    std::uint64_t length = 0;
    // The payload is everything after the second space and may itself hold spaces; its byte count
    // must equal LENGTH and its check the middle field.
    if (space2 == std::string_view::npos ||
        !ParseNumber(std::string(line.substr(0, space1)), length) ||
        length != line.size() - space2 - 1 ||
        Check(line.substr(space2 + 1)) != line.substr(space1 + 1, space2 - space1 - 1)) {
      ++bad;
      continue;
    }
    payloads.emplace_back(line.substr(space2 + 1));
  }
  if (damaged) *damaged = bad;
  return payloads;
}

std::string EntryHeader(const JournalEntry& e) {
  char mode[16];
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  std::snprintf(mode, sizeof mode, "%o", e.mode & 07777);
  std::string text = std::string(kEntryMagic) + " " + HexText(e.file.native()) + " " + mode + " " +
                     std::to_string(e.writtenSize) + " " + e.writtenFingerprint + " " +
                     std::to_string(e.originalSize) + " " + e.originalFingerprint;
  // The check covers the header up to its last space, which is exactly what ParseEntry finds with
  // rfind.
  return text + " " + Check(text) + "\n";
}

EntryState ParseEntry(std::string_view bytes, JournalEntry& entry, std::string* original) {
  std::size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos) return EntryState::HeaderDamaged;
  std::string_view header = bytes.substr(0, newline);
  std::size_t lastSpace = header.rfind(' ');
  if (lastSpace == std::string_view::npos ||
      Check(header.substr(0, lastSpace)) != header.substr(lastSpace + 1))
    return EntryState::HeaderDamaged;
  std::istringstream fields{std::string(header.substr(0, lastSpace))};
  std::string magic, file, mode, wsize, osize;
  fields >> magic >> file >> mode >> wsize >> entry.writtenFingerprint >> osize >>
      entry.originalFingerprint;
  std::optional<std::string> path = UnhexText(file);
  std::uint64_t modeValue = 0;
  // The stream fails if any of the seven fields is missing, so a header with too few fields is
  // damaged.
  if (!fields || magic != kEntryMagic || !path || !ParseNumber(mode, modeValue, 8) ||
      !ParseNumber(wsize, entry.writtenSize) || !ParseNumber(osize, entry.originalSize))
    return EntryState::HeaderDamaged;
  entry.file = *path;
  entry.mode = static_cast<unsigned>(modeValue & 07777);
  std::string_view body = bytes.substr(newline + 1);
  // The body is checked against the full fingerprint, not the 16-character check, and only after
  // the header proved intact.
  if (body.size() != entry.originalSize || ContentFingerprint(body) != entry.originalFingerprint)
    return EntryState::OriginalDamaged;
  if (original) original->assign(body);
  return EntryState::Intact;
}

#include "batch/RunJournal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "core/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kManifest[] = "manifest";
constexpr char kUndone[] = "undone";

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::optional<std::string> ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(s).str();
}

bool WriteNew(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

std::string RunName() {
  auto now = std::chrono::system_clock::now();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%09lld-%ld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long long>(ns % 1000000000), static_cast<long>(::getpid()));
  return buffer;
}

// The run folders, oldest first.
std::vector<fs::path> Runs(const fs::path& journalDir) {
  std::vector<fs::path> runs;
  std::error_code ec;
  for (fs::directory_iterator it(journalDir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && fs::exists(it->path() / kManifest, ec)) runs.push_back(it->path());
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

fs::path DefaultJournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state && fs::path(state).is_absolute()) return fs::path(state) / "quillmorph";
  const char* home = std::getenv("HOME");
  fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
  return base / ".local" / "state" / "quillmorph";
}

std::string ContentFingerprint(std::string_view bytes) {
  // Two independent lanes over 8-byte words; collisions between a run's output and a later
  // edit are what would make undo overwrite work, so 128 bits keep that out of reach.
  std::uint64_t a = 0x9e3779b97f4a7c15ULL ^ bytes.size();
  std::uint64_t b = 0x632be59bd9b4e019ULL + bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    a = (a ^ w) * 0x100000001b3ULL;
    a = (a << 29) | (a >> 35);
    b = Mix(b + w);
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  a = Mix(a ^ tail);
  b = Mix(b + tail + 0x2545f4914f6cdd1dULL);
  char out[33];
  std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return out;
}

CRunJournal::CRunJournal(fs::path journalDir, fs::path runDir)
    : journalDir_(std::move(journalDir)), runDir_(std::move(runDir)) {}

CRunJournal::~CRunJournal() { Finish(); }

std::unique_ptr<CRunJournal> CRunJournal::Begin(const fs::path& journalDir, std::string* error) {
  std::error_code ec;
  fs::create_directories(journalDir, ec);
  fs::path runDir = journalDir / RunName();
  if (ec || !fs::create_directory(runDir, ec) || ec || !WriteNew(runDir / kManifest, "")) {
    if (error) *error = "cannot create the undo journal in " + journalDir.string();
    return nullptr;
  }
  return std::unique_ptr<CRunJournal>(new CRunJournal(journalDir, runDir));
}

bool CRunJournal::Append(const std::string& line) {
  std::ofstream out(runDir_ / kManifest, std::ios::binary | std::ios::app);
  out << line;
  out.flush();
  return static_cast<bool>(out);
}

long CRunJournal::Record(const fs::path& file, std::string_view original,
                         std::string_view written, std::string* error) {
  std::string fingerprint = ContentFingerprint(written);
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec);
  if (ec) absolute = file;
  std::lock_guard lock(mutex_);
  long id = nextId_++;
  if (!WriteNew(runDir_ / (std::to_string(id) + ".orig"), original) ||
      !Append("F " + std::to_string(id) + " " + std::to_string(written.size()) + " " +
              fingerprint + " " + Hex(absolute.native()) + "\n")) {
    if (error) *error = "cannot keep the original in the undo journal";
    fs::remove(runDir_ / (std::to_string(id) + ".orig"), ec);
    return -1;
  }
  ++kept_;
  return id;
}

void CRunJournal::Drop(long id) {
  std::lock_guard lock(mutex_);
  if (Append("D " + std::to_string(id) + "\n")) {
    std::error_code ec;
    fs::remove(runDir_ / (std::to_string(id) + ".orig"), ec);
    --kept_;
  }
}

void CRunJournal::Finish() {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  std::error_code ec;
  if (kept_ <= 0) {
    fs::remove_all(runDir_, ec);
    return;
  }
  std::vector<fs::path> runs = Runs(journalDir_);
  for (std::size_t i = 0; i + kJournalRuns < runs.size(); ++i) fs::remove_all(runs[i], ec);
}

std::optional<UndoReport> UndoLastRun(const fs::path& journalDir, std::string* error) {
  std::vector<fs::path> runs = Runs(journalDir);
  std::error_code ec;
  auto run = std::find_if(runs.rbegin(), runs.rend(),
                          [&](const fs::path& r) { return !fs::exists(r / kUndone, ec); });
  if (run == runs.rend()) {
    if (error) *error = "no run to undo in " + journalDir.string();
    return std::nullopt;
  }
  std::optional<std::string> manifest = ReadWhole(*run / kManifest);
  if (!manifest) {
    if (error) *error = "cannot read the undo journal " + (*run / kManifest).string();
    return std::nullopt;
  }

  struct Entry {
    long id;
    std::size_t size;
    std::string fingerprint;
    fs::path file;
  };
  std::vector<Entry> entries;
  std::map<long, bool> dropped;
  std::istringstream lines(*manifest);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind, hexPath;
    Entry e{};
    fields >> kind >> e.id;
    if (kind == "D") {
      dropped[e.id] = true;
      continue;
    }
    fields >> e.size >> e.fingerprint >> hexPath;
    std::optional<std::string> path = Unhex(hexPath);
    if (kind != "F" || !fields || !path) continue;  // a line cut short by a crash
    e.file = *path;
    entries.push_back(std::move(e));
  }

  UndoReport report;
  report.run = *run;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (dropped.count(it->id)) continue;
    std::optional<std::string> now = ReadWhole(it->file);
    if (!now) {
      report.leftAlone.emplace_back(it->file, "missing or unreadable");
      continue;
    }
    if (now->size() != it->size || ContentFingerprint(*now) != it->fingerprint) {
      report.leftAlone.emplace_back(it->file, "changed since the run");
      continue;
    }
    std::optional<std::string> original = ReadWhole(*run / (std::to_string(it->id) + ".orig"));
    if (!original) {
      report.leftAlone.emplace_back(it->file, "its original is missing from the journal");
      continue;
    }
    std::string writeError;
    if (!WriteFileAtomically(it->file, *original, &writeError)) {
      report.leftAlone.emplace_back(it->file, "cannot be written: " + writeError);
      continue;
    }
    report.restored.push_back(it->file);
  }
  WriteNew(*run / kUndone, "");
  return report;
}

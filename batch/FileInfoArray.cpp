#include "batch/FileInfoArray.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "core/AtomicFile.h"

namespace fs = std::filesystem;

struct FileInfoWalker {
  CFileInfoArray& out;
  const std::string& mask;
  bool recurse;
  bool addDirectories;
  std::atomic<int>* counter;
  const std::atomic<bool>* abort;
  std::set<std::pair<dev_t, ino_t>> onPath;

  // A folder, not a link to one. The entry's own type, as the folder listing gave it, answers
  // without a system call on the usual file systems: a walk of a big tree is mostly these.
  static bool IsRealFolder(const fs::directory_entry& e) {
    std::error_code ec;
    return !e.is_symlink(ec) && !ec && e.is_directory(ec) && !ec;
  }

  bool Aborted() const { return abort && abort->load(std::memory_order_relaxed); }

  void Unreadable(const fs::path& dir, int err) {
    for (const auto& [folder, e] : out.unreadable_)
      if (folder == dir) return;
    out.unreadable_.emplace_back(dir, err);
  }

  // The names of the folder's entries, sorted; empty when it cannot be read.
  std::vector<fs::directory_entry> Entries(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) Unreadable(dir, ec.value());
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                return a.path().filename().native() < b.path().filename().native();
              });
    return entries;
  }

  int Walk(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
      if (errno != ENOENT) Unreadable(dir, errno);
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return 0;
    auto key = std::make_pair(st.st_dev, st.st_ino);
    if (!onPath.insert(key).second) return 0;
    std::vector<fs::directory_entry> entries = Entries(dir);
    int added = 0;

    // Subfolder pass. A link to a folder is neither descended into nor collected.
    for (const fs::directory_entry& e : entries) {
      std::error_code ec;
      if (!IsRealFolder(e)) continue;
      if (addDirectories) {
        out.push_back(CFileInfo{e.path(), true, 0, e.last_write_time(ec)});
        ++added;
      }
      if (recurse) added += Walk(e.path());
      if (Aborted()) break;
    }

    // File pass.
    if (!Aborted()) {
      for (const fs::directory_entry& e : entries) {
        std::error_code ec;
        if (IsRealFolder(e)) continue;
        if (!MatchFileMask(mask, e.path().filename().native())) continue;
        if (IsTemporaryName(e.path().filename().native())) continue;
        // Follows a link to a file; for anything else the type the folder listing gave serves.
        if (!e.is_regular_file(ec) || ec) continue;
        std::uintmax_t size = e.file_size(ec);
        out.push_back(CFileInfo{e.path(), false, ec ? 0 : size, e.last_write_time(ec)});
        ++added;
        if (counter) counter->fetch_add(1);
        if (Aborted()) break;
      }
    }
    onPath.erase(key);
    return added;
  }
};

namespace {

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

}  // namespace

bool MatchFileMask(const std::string& mask, const std::string& name) {
  if (mask.empty()) return false;
  if (mask == "*.*") return true;
  // Only * and ? are wild, as users of file masks expect; brackets and backslashes are plain
  // characters. One backtrack point (the last star) keeps the match linear per star.
  std::size_t m = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

int CFileInfoArray::AddDir(const fs::path& directory, const std::string& mask, bool recurse,
                           bool addDirectories, std::atomic<int>* counter,
                           const std::atomic<bool>* abort) {
  FileInfoWalker walker{*this, mask, recurse, addDirectories, counter, abort, {}};
  return walker.Walk(directory);
}

int CFileInfoArray::AddDirMasks(const fs::path& directory, const std::string& masks,
                                bool recurse, std::atomic<int>* counter,
                                const std::atomic<bool>* abort) {
  int added = 0;
  std::size_t start = 0;
  while (start <= masks.size()) {
    std::size_t semi = masks.find(';', start);
    if (semi == std::string::npos) semi = masks.size();
    std::string piece = Trim(masks.substr(start, semi - start));
    if (!piece.empty()) added += AddDir(directory, piece, recurse, false, counter, abort);
    if (abort && abort->load(std::memory_order_relaxed)) break;
    start = semi + 1;
  }
  return added;
}

#include "cli/FileCollection.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <system_error>

#include "batch/FileInfoArray.h"

namespace fs = std::filesystem;

std::vector<CollectedFile> CollectFiles(const std::vector<std::string>& paths,
                                        const CollectionRules& rules) {
  std::vector<CollectedFile> files;
  // Known by device and inode: one stat, where resolving the path would cost a look-up per
  // folder on the way, and a hard link's second name is the same file too (a rewrite must not
  // apply its rules to it twice).
  std::set<std::pair<dev_t, ino_t>> seen;
  auto add = [&](const fs::path& p, bool inFolder) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) return;
    files.push_back({p, {}, 0, inFolder});
  };
  for (const std::string& arg : paths) {
    if (rules.takeStreams && arg == "-") {
      files.push_back({arg, {}, 0, false});
      continue;
    }
    const fs::path p(arg);
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (fs::is_directory(st)) {
      CFileInfoArray found;
      found.AddDirMasks(p, rules.mask, rules.recurse);
      for (const CFileInfo& f : found) add(f.path, true);
      // A folder that cannot be read is a part of the tree the command did not do.
      for (const auto& [folder, err] : found.UnreadableFolders())
        files.push_back({folder, std::strerror(err), err, true});
    } else if (fs::is_regular_file(st)) {
      add(p, false);
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
      files.push_back({p, ec.message(), ec.value(), false});  // a link loop, a folder without permission ...
    } else if (!fs::exists(st)) {
      files.push_back({p, "no such file", ENOENT, false});
    } else if (rules.takeStreams) {
      files.push_back({p, {}, 0, false});
    } else {
      files.push_back({p, "not a regular file", 0, false});
    }
  }
  return files;
}

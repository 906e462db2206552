#include "cli/FileCollection.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

#include "batch/FileInfoArray.h"

namespace fs = std::filesystem;

std::vector<CollectedFile> CollectFiles(const std::vector<std::string>& paths,
                                        const CollectionRules& rules) {
  std::vector<CollectedFile> files;
  std::set<fs::path> seen;
  auto add = [&](const fs::path& p, bool inFolder) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(p, ec);
    if (ec) key = p;
    if (seen.insert(key).second) files.push_back({p, {}, 0, inFolder});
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

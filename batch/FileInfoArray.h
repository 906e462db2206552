#pragma once
// CFileInfoArray - the files of a batch run, collected by folder and mask.
//
// Within one folder the entries of its subfolders (depth first) come before its own files, and
// the entries of one folder come in name order so that a collection is the same on every file
// system. A symbolic link to a folder is never followed, and a folder already on the way down is
// never entered again, so no link or mount loop can recurse forever. Only regular files (or
// links to them) are collected: a FIFO or a device could block a run that reads it. Temporary
// files of the program's own writers (IsTemporaryName) are never collected: one left by a killed
// run is no file of the user's. A folder that cannot be read is remembered, so that callers can
// report it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct CFileInfo {
  std::filesystem::path path;
  bool isDirectory = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type lastWrite{};
};

class CFileInfoArray : public std::vector<CFileInfo> {
public:
  // Adds the files of `directory` whose names match `mask` (a wildcard pattern with * and ?),
  // and with `recurse` those of every subfolder. `addDirectories` also adds an entry for every
  // subfolder met. `counter` is incremented for every file added; `abort` stops the walk as soon
  // as it is seen set. Returns the number of entries added. A folder that is missing or
  // unreadable contributes nothing (an unreadable one is added to UnreadableFolders).
  int AddDir(const std::filesystem::path& directory, const std::string& mask, bool recurse,
             bool addDirectories = false, std::atomic<int>* counter = nullptr,
             const std::atomic<bool>* abort = nullptr);

  // Splits `masks` at ';', trims blanks from each piece, skips empty ones and runs AddDir for
  // each in turn (a file matching two masks is added twice), with `counter` and `abort` as
  // there. Returns the number added.
  int AddDirMasks(const std::filesystem::path& directory, const std::string& masks, bool recurse,
                  std::atomic<int>* counter = nullptr, const std::atomic<bool>* abort = nullptr);

  // The folders AddDir could not read, with the system's error number, in the order met (a
  // folder met by two masks is listed once).
  const std::vector<std::pair<std::filesystem::path, int>>& UnreadableFolders() const {
    return unreadable_;
  }

private:
  friend struct FileInfoWalker;
  std::vector<std::pair<std::filesystem::path, int>> unreadable_;
};

// True when `name` matches the wildcard `mask` (only * and ? are wild, case counts). "*.*"
// matches every name, dotted or not.
bool MatchFileMask(const std::string& mask, const std::string& name);

#pragma once
// The files a qmorph command works on, from the paths on its command line: a file stands for
// itself, a folder for its files whose names match the masks (with `recurse`, those of its
// subfolders too, before its own: CFileInfoArray's order). apply and find collect alike, so a
// search shows the files a rewrite would take, in the order it would take them.
//
// A file reached twice (two masks, two paths, a link beside its target, a second hard link) is
// taken once, where it is first reached. What
// cannot be taken (a missing path, a folder that cannot be read) keeps its place in the list
// with the reason, for the command to report where it would have come.

#include <filesystem>
#include <string>
#include <vector>

struct CollectedFile {
  std::filesystem::path path;
  std::string problem;   // non-empty: not to be read; why, in words
  int error = 0;         // the system's error number behind the problem, when there is one
  bool inFolder = false;  // found in a folder, not named on the command line
};

struct CollectionRules {
  std::string mask = "*";  // masks separated by ';'
  bool recurse = false;
  // A named path that is no folder and no regular file (a pipe, a device, "-" for standard
  // input) is taken as it is, to be read: a search reads it, a rewrite in place cannot.
  bool takeStreams = false;
};

std::vector<CollectedFile> CollectFiles(const std::vector<std::string>& paths,
                                        const CollectionRules& rules);

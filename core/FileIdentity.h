#pragma once
// Which file an open file or a path is: its device and inode. Two names with the same identity
// are one file (hard links); a file replaced by renaming another over it gets a new identity.

#include <cstdint>

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

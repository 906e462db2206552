#pragma once
// Writing a whole file so that it is either completely the new content or still completely the
// old one: the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. The target's permissions (and, where allowed, owner)
// are kept; a symbolic link is written through to the file it points to, so the link stays.

#include <filesystem>
#include <string>
#include <string_view>

// Returns true when the file now holds exactly bytes. On failure the old file (if any) is
// untouched, no temporary file is left behind, errno is set and *error (if given) holds a
// message naming the path and the reason.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

// A new content waiting in a temporary file beside the file it will replace: the first half of
// WriteFileAtomically, for writers that flush and rename many files together.
struct StagedFile {
  std::filesystem::path target;  // the file the content replaces, links resolved
  std::filesystem::path temp;    // the temporary file holding the content, not yet flushed
  std::filesystem::path folder;  // the folder of both
};

// Writes bytes to a temporary file in the folder of the file `path` resolves to, with that
// file's permissions (and owner, where allowed); nothing is flushed or renamed. On failure the
// old file is untouched, no temporary file is left, errno is set and *error names the reason.
bool StageFileReplacement(const std::filesystem::path& path, std::string_view bytes,
                          StagedFile& staged, std::string* error = nullptr);

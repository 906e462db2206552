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

#pragma once
// Reading a whole file as bytes, telling a file that is not there from one that cannot be read:
// a missing settings or export file is normal, an unreadable one must not be written over.

#include <filesystem>
#include <string>

enum class FileReadStatus { kOk, kMissing, kFailed };

// On kFailed, `error` (when given) names the file and the reason.
FileReadStatus ReadFileBytes(const std::filesystem::path& file, std::string& bytes,
                             std::string* error = nullptr);

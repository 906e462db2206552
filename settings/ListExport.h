#pragma once
// Export and import of the plain and regular-expression list descriptors to and from a list
// export file (a CProFile file: section "ReplaceList" with Replace<i>, ReplaceName<i>,
// Filter<i>, 2Filter<i>, 3Filter<i>, then section "QuillmorphList" with Quillmorph<i> and
// QuillmorphName<i>, i = 0..29). Script slots are not exported.

#include <filesystem>
#include <string>
#include <vector>

#include "settings/ListDescriptor.h"

// The name an export is written to: the chosen name with ".txt" appended unless it already
// ends in ".txt" or ".TXT".
std::filesystem::path ExportFileName(const std::filesystem::path& chosen);

// Writes the descriptors to `file` (already given its final name). A file that already holds
// the ANSI form is written in it again when the ANSI code page can hold every character;
// otherwise the file is UTF-16 little-endian with mark. Atomic: on failure the old file stays
// whole and false comes back with a reason.
bool ExportLists(const std::filesystem::path& file, const std::vector<ListDescriptor>& plainLists,
                 const std::vector<ListDescriptor>& regexLists, std::string* error = nullptr);

// Reads `file` and replaces all 30 plain and 30 regular-expression descriptors with its values
// (numbers 1 to 30; a missing key reads as empty, so that descriptor becomes undefined). The
// file itself is not changed. A file that cannot be read changes no descriptor and returns
// false with a reason.
bool ImportLists(const std::filesystem::path& file, std::vector<ListDescriptor>& plainLists,
                 std::vector<ListDescriptor>& regexLists, std::string* error = nullptr);

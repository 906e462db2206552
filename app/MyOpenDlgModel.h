#pragma once
// The logic of the file dialog with a text preview: the filter pairs turned into name filters,
// and the preview of the file under the cursor. No Qt here, so tests call it directly.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// How much of a file the preview reads.
inline constexpr std::size_t kPreviewBytes = 250;

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" -> {"Text Files (*.txt)", "All Files (*)"}:
// one entry per name and pattern pair, the patterns (separated by ';') in parentheses after
// the name. "*.*" becomes "*", since on this system a name without a dot is still a file.
std::vector<std::u16string> NameFiltersFromPairs(std::u16string_view pairs);

// The preview of `path`: empty unless the name ends in ".txt" (any case) and names a regular
// file that can be read. The first kPreviewBytes bytes are decoded as opening the file would
// decode them (cut at a NUL: the preview is text); "..." follows when that many were read.
std::u16string FilePreviewText(const std::filesystem::path& path);

#pragma once
// A unified diff (three lines of context) between two texts, line by line, for `qmorph apply
// --diff` and the editor's batch preview. Lines keep their own line ends; a last line without
// one gets the usual "\ No newline at end of file" marker. The edit script is Myers' shortest
// one; when the texts differ in more than a few thousand lines it falls back to replacing the
// whole changed middle, which is still a correct diff, to keep time and memory bounded.

#include <string>
#include <string_view>

std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        const std::string& oldName, const std::string& newName);

#pragma once
// Where the settings file and the highlight definition file live. A portable install keeps them
// beside the executable; an installed program, whose folder the user cannot write, keeps the
// settings in the user's configuration folder.

#include <filesystem>
#include <optional>

inline constexpr char kSettingsFileName[] = "quillmorph.ini";
inline constexpr char kKeywordFileName[] = "keyword.ini";

// The folder of the running executable (from /proc/self/exe); empty when it cannot be found.
std::filesystem::path ExecutableDirectory();

// $XDG_CONFIG_HOME/quillmorph, or ~/.config/quillmorph when the variable is unset, empty or
// not an absolute path. The folder may not exist yet.
std::filesystem::path UserConfigDirectory();

// The installed data folder (<prefix>/share/quillmorph).
std::filesystem::path InstalledDataDirectory();

// The settings file: beside the executable when that folder already holds it or is writable,
// otherwise in the user's configuration folder.
std::filesystem::path SettingsFilePath();
std::filesystem::path SettingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configDir);

// The first existing "keyword.ini" in the configuration folder, beside the executable, then in
// the installed data folder; nothing when none exists.
std::optional<std::filesystem::path> KeywordFilePath();
std::optional<std::filesystem::path> KeywordFilePath(const std::filesystem::path& executableDir,
                                                     const std::filesystem::path& configDir,
                                                     const std::filesystem::path& dataDir);

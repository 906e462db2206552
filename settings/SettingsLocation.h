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

// The data folder (<prefix>/share/quillmorph): the one at the configured path relative to the
// executable's folder when it exists (an installed tree wherever it was installed, or the build
// tree's copy), else the folder the build was configured to install to.
std::filesystem::path InstalledDataDirectory();
std::filesystem::path InstalledDataDirectory(const std::filesystem::path& executableDir,
                                             const std::filesystem::path& dataDirFromBin,
                                             const std::filesystem::path& configuredDataDir);

// True for a folder programs were installed to: the one this build installs to, or one laid
// out the same way under another prefix (its path ends in the install's program folder, e.g.
// "bin", and the data folder lies where installing puts it). The build tree's program folders
// are neither.
bool IsInstalledProgramFolder(const std::filesystem::path& executableDir);
bool IsInstalledProgramFolder(const std::filesystem::path& executableDir,
                              const std::filesystem::path& configuredBinDir,
                              const std::filesystem::path& binDirFromPrefix,
                              const std::filesystem::path& dataDirFromBin);

// The settings file: beside the executable when that folder already holds it, or when it is
// writable and not an installed program folder (root can write /usr/bin; a portable copy is one
// the user unpacked, not one a package manager owns); otherwise in the user's configuration
// folder.
std::filesystem::path SettingsFilePath();
std::filesystem::path SettingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configDir,
                                       bool installedProgramFolder = false);

// The first existing "keyword.ini" in the configuration folder, beside the executable, then in
// the installed data folder; nothing when none exists.
std::optional<std::filesystem::path> KeywordFilePath();
std::optional<std::filesystem::path> KeywordFilePath(const std::filesystem::path& executableDir,
                                                     const std::filesystem::path& configDir,
                                                     const std::filesystem::path& dataDir);

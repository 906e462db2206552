/*
 * Resolves where the settings file and the keyword file are found from three inputs: the
 * executable's folder (from /proc/self/exe), the XDG or home configuration folder, and the install
 * paths set at build time. Each public function has an overload taking every input as a parameter,
 * which holds the logic, and one without parameters that supplies the real values. Filesystem
 * queries use the error_code forms, so a failed query counts as "does not exist" instead of
 * throwing.
 */
#include "settings/SettingsLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::exists(p, ec);
}

bool IsDirectory(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir, ec);
}

// fs::equivalent needs both paths to exist, so the lexical comparison covers folders that are
// missing; e.g. "/usr/./bin" and "/usr/bin" match either way.
bool SameDirectory(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  return fs::equivalent(a, b, ec) || a.lexically_normal() == b.lexically_normal();
}

bool IsWritableDirectory(const fs::path& dir) {
  std::error_code ec;
  // access() with W_OK asks whether the process may write into the folder itself.
  return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

// HOME wins when set and non-empty; otherwise the password database entry of the real user id is
// used, and an empty path results when both fail.
fs::path HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

}  // namespace

fs::path ExecutableDirectory() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running executable; when it cannot be read, an empty
  // path is returned.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path UserConfigDirectory() {
  // XDG base directories ignore a relative value.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "quillmorph";
  fs::path home = HomeDirectory();
  if (home.empty()) return {};
  return home / ".config" / "quillmorph";
}

fs::path InstalledDataDirectory(const fs::path& executableDir, const fs::path& dataDirFromBin,
                                const fs::path& configuredDataDir) {
  if (!executableDir.empty() && !dataDirFromBin.empty()) {
    // Example: executableDir "/opt/qm/bin" with dataDirFromBin "../share/quillmorph" gives
    // "/opt/qm/share/quillmorph".
    fs::path beside = (executableDir / dataDirFromBin).lexically_normal();
    if (IsDirectory(beside)) return beside;
  }
  return configuredDataDir;
}

fs::path InstalledDataDirectory() {
  return InstalledDataDirectory(ExecutableDirectory(), QM_DATA_DIR_FROM_BIN, QM_INSTALLED_DATA_DIR);
}

bool IsInstalledProgramFolder(const fs::path& executableDir, const fs::path& configuredBinDir,
                              const fs::path& binDirFromPrefix, const fs::path& dataDirFromBin) {
  if (executableDir.empty()) return false;
  if (SameDirectory(executableDir, configuredBinDir)) return true;
  if (binDirFromPrefix.empty() || binDirFromPrefix.is_absolute()) return false;
  // Compare the last components of the folder with the relative program folder.
  std::vector<fs::path> tail(binDirFromPrefix.begin(), binDirFromPrefix.end());
  fs::path dir = executableDir.lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();  // a trailing separator
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
    if (dir.filename() != *it) return false;
    dir = dir.parent_path();
  }
  return IsDirectory((executableDir / dataDirFromBin).lexically_normal());
}

bool IsInstalledProgramFolder(const fs::path& executableDir) {
  return IsInstalledProgramFolder(executableDir, QM_INSTALLED_BIN_DIR, QM_INSTALL_BINDIR,
                                  QM_DATA_DIR_FROM_BIN);
}

fs::path SettingsFilePath(const fs::path& executableDir, const fs::path& configDir,
                          bool installedProgramFolder) {
  // A folder that already holds the file wins even when read-only: the user put it there.
  if (!executableDir.empty() && Exists(executableDir / kSettingsFileName))
    return executableDir / kSettingsFileName;
  if (!installedProgramFolder && IsWritableDirectory(executableDir))
    return executableDir / kSettingsFileName;
  // With no configuration folder (no HOME and no password entry), the file falls back beside the
  // executable, even when that folder cannot be written.
  if (configDir.empty()) return executableDir / kSettingsFileName;
  return configDir / kSettingsFileName;
}

fs::path SettingsFilePath() {
  const fs::path exeDir = ExecutableDirectory();
  return SettingsFilePath(exeDir, UserConfigDirectory(), IsInstalledProgramFolder(exeDir));
}

std::optional<fs::path> KeywordFilePath(const fs::path& executableDir, const fs::path& configDir,
                                        const fs::path& dataDir) {
  // A user's own copy wins over the one that ships with the program, wherever that lies.
  for (const fs::path* dir : {&configDir, &executableDir, &dataDir}) {
    if (dir->empty()) continue;
    fs::path candidate = *dir / kKeywordFileName;
    if (Exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> KeywordFilePath() {
  return KeywordFilePath(ExecutableDirectory(), UserConfigDirectory(), InstalledDataDirectory());
}

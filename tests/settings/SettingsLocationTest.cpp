/*
 * Checks where the settings, data and keyword files are looked for. The settings file goes beside
 * the executable when that folder can be written or already holds one; otherwise it goes to the
 * user's configuration folder. An installed program folder gets no new settings file. A folder
 * counts as installed when it is the configured one or when its data folder lies at the expected
 * place relative to it. Data and keyword files are resolved in a fixed order, and the
 * configuration folder follows XDG_CONFIG_HOME only when that value is absolute.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "settings/SettingsLocation.h"
#include "tests/settings/TempDir.h"

namespace fs = std::filesystem;

TEST(SettingsLocation, BesideTheExecutableWhenWritableOrAlreadyThere) {
  TempDir dir;
  fs::create_directories(dir / "bin");
  const fs::path bin = dir / "bin";
  const fs::path config = dir / "config";

  // The bin folder exists and can be written, so the settings go beside the executable.
  EXPECT_EQ(SettingsFilePath(bin, config), bin / "quillmorph.ini");
  // A folder that cannot be written (here: one that is not there) sends the file to the
  // configuration folder.
  EXPECT_EQ(SettingsFilePath(dir / "gone", config), config / "quillmorph.ini");
}

TEST(SettingsLocation, ReadOnlyExecutableFolder) {
  TempDir dir;
  fs::create_directories(dir / "bin");
  const fs::path bin = dir / "bin";
  const fs::path config = dir / "config";
  fs::permissions(bin, fs::perms::owner_write, fs::perm_options::remove);
  // The superuser can write into a folder without write permission, so the test is skipped rather
  // than reporting a wrong result.
  if (::access(bin.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
  EXPECT_EQ(SettingsFilePath(bin, config), config / "quillmorph.ini");

  fs::permissions(bin, fs::perms::owner_write, fs::perm_options::add);
  // Write permission is restored only long enough to create an empty file; once it exists, the
  // file is used even though the folder is read-only again.
  WriteBytes(bin / "quillmorph.ini", "");
  fs::permissions(bin, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(SettingsFilePath(bin, config), bin / "quillmorph.ini");
}

TEST(SettingsLocation, InstalledProgramFolderGetsNoNewSettingsFile) {
  // Root can write /usr/bin; the settings still go to its configuration folder.
  TempDir dir;
  const fs::path bin = dir / "usr" / "bin", config = dir / "config";
  fs::create_directories(bin);
  // The third argument marks the folder as an installed one: the configuration folder is chosen
  // even though the folder can be written.
  EXPECT_EQ(SettingsFilePath(bin, config, true), config / "quillmorph.ini");
  EXPECT_EQ(SettingsFilePath(bin, config, false), bin / "quillmorph.ini");
  // A file the user put there is still used.
  WriteBytes(bin / "quillmorph.ini", "");
  EXPECT_EQ(SettingsFilePath(bin, config, true), bin / "quillmorph.ini");
}

TEST(SettingsLocation, WhatCountsAsAnInstalledProgramFolder) {
  TempDir dir;
  // configured stands for the install path the build knows, and fromBin for the relative way from
  // that bin folder to the data folder.
  const fs::path configured = "/usr/bin", fromBin = "../share/quillmorph";
  const fs::path prefix = dir / "home" / ".local";
  fs::create_directories(prefix / "bin");
  fs::create_directories(dir / "build" / "app");
  fs::create_directories(dir / "build" / "share" / "quillmorph");
  fs::create_directories(dir / "libexec" / "x" / "bin");
  fs::create_directories(dir / "libexec" / "share" / "quillmorph");
  fs::create_directory_symlink(configured, dir / "link-to-usr-bin");
  struct Case {
    int line;
    fs::path exeDir;
    fs::path binDir;
    bool installed;
  } cases[] = {
      {__LINE__, configured, "bin", true},
      {__LINE__, dir / "link-to-usr-bin", "bin", true},  // the same folder by another name
      {__LINE__, {}, "bin", false},
      // Installed under another prefix: only once its data folder is there.
      {__LINE__, prefix / "bin", "bin", false},
      {__LINE__, dir / "build" / "app", "bin", false},  // the build tree keeps data but no bin/
      {__LINE__, dir / "libexec" / "x" / "bin", "x/bin", false},  // data two levels up, not one
  };
  // Each case records its own line number so a failure points to it.
  for (const Case& c : cases)
    EXPECT_EQ(IsInstalledProgramFolder(c.exeDir, configured, c.binDir, fromBin), c.installed)
        << "line " << c.line;

  // Once prefix/share/quillmorph exists, prefix/bin counts as installed: its last component
  // matches binDir and fromBin leads to a folder that is there.
  fs::create_directories(prefix / "share" / "quillmorph");
  EXPECT_TRUE(IsInstalledProgramFolder(prefix / "bin", configured, "bin", fromBin));
  // A trailing slash on the folder does not change the answer.
  EXPECT_TRUE(IsInstalledProgramFolder(prefix / "bin/", configured, "bin", fromBin));
  // Here binDir is sbin, so the folder's last component does not match.
  EXPECT_FALSE(IsInstalledProgramFolder(prefix / "bin", configured, "sbin", fromBin));
  // A two-level binDir needs a fromBin that climbs two levels to reach the data folder.
  EXPECT_TRUE(IsInstalledProgramFolder(dir / "libexec" / "x" / "bin", configured, "x/bin",
                                       "../../share/quillmorph"));
}

TEST(SettingsLocation, DataFolderFoundFromTheExecutable) {
  TempDir dir;
  const fs::path configured = "/configured/share/quillmorph";
  // An installed tree moved to another prefix: the folder beside it wins.
  fs::create_directories(dir / "opt" / "bin");
  // No share folder exists beside the executable yet, so the configured folder is returned.
  EXPECT_EQ(InstalledDataDirectory(dir / "opt" / "bin", "../share/quillmorph", configured),
            configured);
  fs::create_directories(dir / "opt" / "share" / "quillmorph");
  EXPECT_EQ(InstalledDataDirectory(dir / "opt" / "bin", "../share/quillmorph", configured),
            dir / "opt" / "share" / "quillmorph");
  // Unknown executable folder: the configured one.
  EXPECT_EQ(InstalledDataDirectory({}, "../share/quillmorph", configured), configured);
  // The build tree keeps its copy where both program folders find it.
  for (const char* program : {"app", "cli"}) {
    // QM_BINARY_DIR and QM_DATA_DIR_FROM_BIN come from the build, and each program folder must
    // reach the same help/index.html through them.
    EXPECT_TRUE(fs::is_regular_file(InstalledDataDirectory(fs::path(QM_BINARY_DIR) / program,
                                                           QM_DATA_DIR_FROM_BIN, configured) /
                                    "help" / "index.html"))
        << program;
  }
}

TEST(SettingsLocation, ConfigFolderFollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The old values are copied now because setenv may change the storage getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
  EXPECT_EQ(UserConfigDirectory(), fs::path("/xdg/conf/quillmorph"));
  ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // ignored, as the XDG rules say
  // A relative or empty XDG_CONFIG_HOME falls back to HOME/.config, the same as when the variable
  // is unset.
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/someone/.config/quillmorph"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/someone/.config/quillmorph"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/someone/.config/quillmorph"));

  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(SettingsLocation, KeywordFileSearchOrder) {
  TempDir dir;
  const fs::path bin = dir / "bin", config = dir / "config", data = dir / "data";
  for (const fs::path& p : {bin, config, data}) fs::create_directories(p);

  // When none of the three folders holds keyword.ini, no path is returned.
  EXPECT_FALSE(KeywordFilePath(bin, config, data).has_value());
  WriteBytes(data / "keyword.ini", "x");
  // The search order is the config folder first, then the executable's folder, then the data
  // folder, so each newly created copy takes over from the earlier ones.
  EXPECT_EQ(KeywordFilePath(bin, config, data), data / "keyword.ini");
  WriteBytes(bin / "keyword.ini", "x");
  EXPECT_EQ(KeywordFilePath(bin, config, data), bin / "keyword.ini");
  WriteBytes(config / "keyword.ini", "x");  // the user's own copy
  EXPECT_EQ(KeywordFilePath(bin, config, data), config / "keyword.ini");
}

TEST(SettingsLocation, ExecutableDirectoryIsThisTestsFolder) {
  // The test program itself is named test_settings, so it must be found in the folder
  // ExecutableDirectory reports.
  EXPECT_TRUE(fs::exists(ExecutableDirectory() / "test_settings"));
}

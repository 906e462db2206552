#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/settings/TempDir.h"

namespace fs = std::filesystem;

TEST(SettingsLocation, BesideTheExecutableWhenWritableOrAlreadyThere) {
  TempDir dir;
  fs::create_directories(dir / "bin");
  const fs::path bin = dir / "bin";
  const fs::path config = dir / "config";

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
  if (::access(bin.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
  EXPECT_EQ(SettingsFilePath(bin, config), config / "quillmorph.ini");

  fs::permissions(bin, fs::perms::owner_write, fs::perm_options::add);
  WriteBytes(bin / "quillmorph.ini", "");
  fs::permissions(bin, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(SettingsFilePath(bin, config), bin / "quillmorph.ini");
}

TEST(SettingsLocation, ConfigFolderFollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
  EXPECT_EQ(UserConfigDirectory(), fs::path("/xdg/conf/quillmorph"));
  ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // ignored, as the XDG rules say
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

  EXPECT_FALSE(KeywordFilePath(bin, config, data).has_value());
  WriteBytes(data / "keyword.ini", "x");
  EXPECT_EQ(KeywordFilePath(bin, config, data), data / "keyword.ini");
  WriteBytes(bin / "keyword.ini", "x");
  EXPECT_EQ(KeywordFilePath(bin, config, data), bin / "keyword.ini");
  WriteBytes(config / "keyword.ini", "x");  // the user's own copy
  EXPECT_EQ(KeywordFilePath(bin, config, data), config / "keyword.ini");
}

TEST(SettingsLocation, ExecutableDirectoryIsThisTestsFolder) {
  EXPECT_TRUE(fs::exists(ExecutableDirectory() / "test_settings"));
}

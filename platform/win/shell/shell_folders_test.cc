/*
 * Checks how the desktop folder is found, created and refused. Every test starts with a TestHome,
 * and two of them then point TAVISKO_HOME at a path below it. FolderPath makes most of the calls
 * and returns what the path buffer holds afterwards, on failure as well.
 */
#include "platform/win/shell/shell_folders.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace {

// The buffer starts as "junk", so an empty result shows that the failing call itself cleared it.
std::string FolderPath(int csidl, BOOL create, BOOL* ok) {
  char path[MAX_PATH] = "junk";
  *ok = SHGetSpecialFolderPathA(nullptr, path, csidl, create);
  return path;
}

TEST(SpecialFoldersTest, DesktopIsBelowTheHomeAndMadeOnlyWhenAsked) {
  TestHome home;
  const std::string desktop = home.path() + "/Desktop";
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_DESKTOP}) {
    SCOPED_TRACE(csidl);
    // Both numbers lead to the same folder, so the one made in the first round has to go before
    // the second.
    std::filesystem::remove_all(desktop);
    BOOL ok;
    EXPECT_EQ(FolderPath(csidl, FALSE, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(std::filesystem::exists(desktop));

    EXPECT_EQ(FolderPath(csidl, TRUE, &ok), desktop);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::filesystem::is_directory(desktop));

    EXPECT_EQ(FolderPath(csidl, FALSE, &ok), desktop);
    EXPECT_TRUE(ok);
  }
}

// A missing desktop and its missing parents are made as a desktop session makes its
// user folders: 0755, whatever the process's umask lets through.
TEST(SpecialFoldersTest, ADesktopThatIsMadeHasMode0755) {
  TestHome home;
  const std::string below = home.path() + "/new home";
  ::setenv("TAVISKO_HOME", below.c_str(), 1);
  // With a umask of 0 the requested mode reaches the disk unchanged, so 0755 must come from the
  // code that makes the folders. The umask belongs to the whole process and is put back right
  // after the call.
  const mode_t umask_was = ::umask(0);
  BOOL ok;
  EXPECT_EQ(FolderPath(CSIDL_DESKTOPDIRECTORY, TRUE, &ok), below + "/Desktop");
  ::umask(umask_was);
  EXPECT_TRUE(ok);
  for (const std::string& folder : {below, below + "/Desktop"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
}

TEST(SpecialFoldersTest, UnknownFolderFails) {
  TestHome home;
  const int kPersonal = 0x0005;
  BOOL ok;
  EXPECT_EQ(FolderPath(kPersonal, TRUE, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, nullptr, CSIDL_DESKTOP, TRUE));
}

TEST(SpecialFoldersTest, PathThatDoesNotFitFails) {
  TestHome home;
  // Each round adds a slash and 50 letters until the home alone fills MAX_PATH. Short components
  // keep each name within the file system's limit, so only the total length is too much.
  std::string long_home = home.path();
  while (long_home.size() < MAX_PATH) long_home += "/" + std::string(50, 'h');
  ::setenv("TAVISKO_HOME", long_home.c_str(), 1);
  BOOL ok;
  EXPECT_EQ(FolderPath(CSIDL_DESKTOP, TRUE, &ok), "");
  EXPECT_FALSE(ok);
  // Creation was asked for, so this shows that the length is checked before anything is made.
  EXPECT_FALSE(std::filesystem::exists(long_home));
}

}  // namespace

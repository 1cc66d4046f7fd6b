/*
 * Checks that the run folder is created private, refused when it is anything else, and that server
 * names map to the expected file names. The fixture points the state folder at a temporary home,
 * so the real one is not touched. The refusal test also goes through Listener and Connect, to show
 * that both ends of a connection honour the check.
 */
#include "platform/rpc/run_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rpc/endpoint.h"
#include "platform/rpc/home_test.h"

namespace {

using RunFolderTest = HomeTest;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST_F(RunFolderTest, CreatedPrivateWithItsParentsWhateverTheUmask) {
  const std::string home = home_ + "/not/yet";
  ::setenv("TAVISKO_HOME", home.c_str(), 1);
  // With a zero umask nothing is stripped from the modes asked for, so the 0700 expected below has
  // to come from the code under test.
  mode_t saved = ::umask(0);
  std::string folder;
  HRESULT hr = OpenRunFolder(&folder);
  ::umask(saved);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(folder, home + "/run");
  EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
  EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
  // Once there, it is used as it is.
  EXPECT_EQ(OpenRunFolder(&folder), S_OK);
}

// Each case leaves something at the run folder's path that must not be used.
struct UnsafeCase {
  const char* what;
  void (*make)(const std::string& run, const std::string& home);
};

// The chmod after each mkdir sets the exact mode: under a umask of 077, mkdir with 0750 alone
// would leave 0700, a folder that passes.
const UnsafeCase kUnsafe[] = {
    {"group may read", [](const std::string& run, const std::string&) { ::mkdir(run.c_str(), 0750); ::chmod(run.c_str(), 0750); }},
    {"others may enter", [](const std::string& run, const std::string&) { ::mkdir(run.c_str(), 0701); ::chmod(run.c_str(), 0701); }},
    {"a file", [](const std::string& run, const std::string&) { std::ofstream(run) << "x"; }},
    {"a link to a private folder", [](const std::string& run, const std::string& home) {
       ::mkdir((home + "/elsewhere").c_str(), 0700);
       ::symlink((home + "/elsewhere").c_str(), run.c_str());
     }},
};

TEST_F(RunFolderTest, UnsafeFolderIsRefusedAndNothingInItUsed) {
  for (const UnsafeCase& c : kUnsafe) {
    SCOPED_TRACE(c.what);
    // Removing a link leaves its target in place, so the target of the link case is removed
    // separately.
    std::filesystem::remove_all(RunFolder());
    std::filesystem::remove_all(home_ + "/elsewhere");
    c.make(RunFolder(), home_);
    std::string folder;
    EXPECT_EQ(OpenRunFolder(&folder), E_ACCESSDENIED);
    Listener listener;
    EXPECT_EQ(listener.Listen("TKDBSvr"), E_ACCESSDENIED);
    Connection connection;
    EXPECT_EQ(Connect("TKDBSvr", &connection), E_ACCESSDENIED);
    // Holds for the link case alone; the target must still be empty, which shows that no socket or
    // lock file was created through the link.
    if (std::filesystem::is_directory(home_ + "/elsewhere")) {
      EXPECT_TRUE(std::filesystem::is_empty(home_ + "/elsewhere"));
    }
  }
}

TEST_F(RunFolderTest, PrivateFolderBelongsToItsOwnerOnly) {
  std::string folder;
  ASSERT_EQ(OpenRunFolder(&folder), S_OK);
  struct stat st;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(IsPrivateFolder(st, ::getuid()));
  // The same folder seen by another user (tests cannot make one owned by another).
  EXPECT_FALSE(IsPrivateFolder(st, ::getuid() + 1));
}

TEST(ServerNameTest, OnlySimpleNames) {
  // The last name is 26 + 26 + 12 = 64 characters, the longest allowed; its counterpart in the
  // list below has 65.
  for (const char* name : {"TKDBSvr", "a", "x_y-9", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"}) {
    EXPECT_TRUE(IsValidServerName(name)) << name;
  }
  for (const char* name : {"", "a.lock", "..", "a/b", "a b", "/etc", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm"}) {
    EXPECT_FALSE(IsValidServerName(name)) << name;
  }
}

TEST_F(RunFolderTest, ServerFilesAreNamedAfterTheServer) {
  std::string path;
  ASSERT_EQ(ServerFilePath("TKDBSvr", ServerFile::kSocket, &path), S_OK);
  EXPECT_EQ(path, RunFolder() + "/TKDBSvr.sock");
  ASSERT_EQ(ServerFilePath("TKDBSvr", ServerFile::kStartLock, &path), S_OK);
  EXPECT_EQ(path, RunFolder() + "/TKDBSvr.lock");
  ASSERT_EQ(ServerFilePath("TKDBSvr", ServerFile::kListenLock, &path), S_OK);
  EXPECT_EQ(path, RunFolder() + "/TKDBSvr.listen");
  EXPECT_EQ(ServerFilePath("../TKDBSvr", ServerFile::kSocket, &path), E_INVALIDARG);
}

}  // namespace

#include "platform/base/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tkfile.XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    FailFileStepForTesting(0);
    fs::remove_all(folder_);
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  size_t EntriesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  std::string folder_;
};

TEST_F(FileTest, ReplaceWritesPrivateFileAndLeavesNoTemporary) {
  std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "first"), ERROR_SUCCESS);
  ASSERT_EQ(ReplaceFileAtomically(path, std::string(200000, 'x')), ERROR_SUCCESS);
  EXPECT_EQ(Read(path), std::string(200000, 'x'));
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(FileTest, ReplaceOverALinkReplacesTheLinkNotItsTarget) {
  std::string target = PathOf("elsewhere");
  std::string link = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(target, "keep"), ERROR_SUCCESS);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(ReplaceFileAtomically(link, "new"), ERROR_SUCCESS);
  EXPECT_EQ(Read(target), "keep");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Read(link), "new");
}

// Fails each step of a replacement in turn: every failure is reported, the old file
// stays whole and no temporary file is left behind.
TEST_F(FileTest, EveryFailedStepKeepsTheOldFile) {
  std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "old content"), ERROR_SUCCESS);
  int step = 1;
  for (;; ++step) {
    FailFileStepForTesting(step);
    DWORD error = ReplaceFileAtomically(path, std::string(100000, 'n'));
    if (!FileFaultFiredForTesting()) {
      EXPECT_EQ(error, ERROR_SUCCESS);
      break;
    }
    // Only the folder flush comes after the rename: the replacement has happened then.
    const bool after_rename = step == 5;
    EXPECT_EQ(error == ERROR_SUCCESS, after_rename) << "step " << step;
    EXPECT_EQ(Read(path), after_rename ? std::string(100000, 'n') : "old content") << "step " << step;
    EXPECT_EQ(EntriesInFolder(), 1u) << "step " << step;
  }
  EXPECT_EQ(step, 6);  // create, write, flush, rename, folder flush
  EXPECT_EQ(Read(path), std::string(100000, 'n'));
}

TEST_F(FileTest, CreateNewFileIsExclusiveAndRefusesLinks) {
  std::string path = PathOf("new.xml");
  ASSERT_EQ(CreateNewFile(path, "template"), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(CreateNewFile(path, "again"), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read(path), "template");

  std::string dangling = PathOf("dangling");
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_EQ(CreateNewFile(dangling, "x"), ERROR_FILE_EXISTS);
  EXPECT_FALSE(fs::exists(PathOf("nowhere")));
}

TEST_F(FileTest, FoldersAndDeletion) {
  std::string sub = PathOf("Backups");
  EXPECT_EQ(CreateFolder(sub), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(sub), 0700);
  EXPECT_EQ(CreateFolder(sub), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(CreateFolder(PathOf("a/b")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteFile(PathOf("missing")), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(FileExists(PathOf("missing")));
  EXPECT_TRUE(FileExists(sub));
}

}  // namespace

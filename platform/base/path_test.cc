#include "platform/base/path.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace {

TEST(PathTest, SplitFollowsSplitpathRules) {
  struct Case {
    const char* path;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"/home/u/Desktop/Tavisko/MyTKDB.xml", "/home/u/Desktop/Tavisko/", "MyTKDB", ".xml"},
      {"MyTKDB.xml", "", "MyTKDB", ".xml"},
      {"/folder/", "/folder/", "", ""},
      {"/a.b/file", "/a.b/", "file", ""},
      {"/a/archive.tar.gz", "/a/", "archive.tar", ".gz"},
      {"/a/.hidden", "/a/", "", ".hidden"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, "") << c.path;
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.fname, c.fname) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

TEST(PathTest, JoinAddsOneSeparatorOnlyWhenNeeded) {
  EXPECT_EQ(JoinPath("/a", "b.xml"), "/a/b.xml");
  EXPECT_EQ(JoinPath("/a/", "b.xml"), "/a/b.xml");
  EXPECT_EQ(JoinPath("/a", "/b.xml"), "/a/b.xml");
  EXPECT_EQ(JoinPath("", "b.xml"), "b.xml");
}

TEST(PathTest, CanonicalPathResolvesWhatExistsAndKeepsTheRest) {
  TestFolder test_folder("tkpath");
  const std::string folder = test_folder.path();
  std::filesystem::create_directory(folder + "/real");
  std::filesystem::create_directory_symlink(folder + "/real", folder + "/link");
  const std::string expected = folder + "/real/new.xml";
  for (std::string spelling : {folder + "/real/new.xml", folder + "/link/new.xml", folder + "//real/./new.xml",
                               folder + "/real/../link/new.xml"}) {
    EXPECT_EQ(CanonicalPath(spelling), expected) << spelling;
  }
  EXPECT_TRUE(IsAbsolutePath(folder));
  EXPECT_FALSE(IsAbsolutePath("relative/db.xml"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathTest, ExecutablePathIsThisTestProgram) {
  EXPECT_EQ(std::filesystem::path(ExecutablePath()).filename(), "tkbase_test");
}

}  // namespace

/*
 * Checks the path helpers with tables of inputs and expected results. Splitting, joining and
 * finding the parent are pure text and need no files. The absolute and canonical tests build a
 * real folder with a link to it, because they differ in just that: the first keeps the link as
 * written, the second follows it.
 */
#include "platform/base/path.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace {

TEST(PathTest, SplitFollowsSplitpathRules) {
  // Only the last dot after the last separator starts the extension, so "archive.tar.gz" gives
  // ".gz", and ".hidden" is all extension with an empty name.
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

TEST(PathTest, ParentFolderDropsTheNameAndTheSeparatorsAfterTheFolder) {
  // A path ending in a separator names a file with an empty name, so "/build/lib/" gives
  // "/build/lib" and not "/build".
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/build/lib/Tavisko.so", "/build/lib"},
      {"/build/lib//Tavisko.so", "/build/lib"},
      {"/Tavisko.so", "/"},
      {"//Tavisko.so", "/"},
      {"lib/Tavisko.so", "lib"},
      {"Tavisko.so", ""},
      {"/build/lib/", "/build/lib"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.path), c.folder) << c.path;
}

TEST(PathTest, AbsolutePathStartsAtTheCurrentFolderAndKeepsLinks) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/tkpath.XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::filesystem::create_directory(folder + "/real");
  std::filesystem::create_directory_symlink(folder + "/real", folder + "/link");
  const std::filesystem::path previous = std::filesystem::current_path();
  // Relative cases start here, so "../link/lib.so" steps out of real and must keep "link",
  // although it points back to real. The "sub" in the second case does not exist, which does not
  // matter to a lexical result.
  std::filesystem::current_path(folder + "/real");
  struct Case {
    std::string path;
    std::string absolute;
  } cases[] = {
      {"lib.so", folder + "/real/lib.so"},
      {"./sub/../lib.so", folder + "/real/lib.so"},
      {"../link/lib.so", folder + "/link/lib.so"},
      {folder + "//link/./lib.so", folder + "/link/lib.so"},
      {"/a/b/../c", "/a/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
  // Goes back before the removal, so that the process is not left in a deleted folder.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

TEST(PathTest, CanonicalPathResolvesWhatExistsAndKeepsTheRest) {
  TestFolder test_folder("tkpath");
  const std::string folder = test_folder.path();
  std::filesystem::create_directory(folder + "/real");
  std::filesystem::create_directory_symlink(folder + "/real", folder + "/link");
  const std::string expected = folder + "/real/new.xml";
  // Four spellings of one file that does not exist yet: the existing folder is resolved to real
  // and new.xml is appended.
  for (std::string spelling : {folder + "/real/new.xml", folder + "/link/new.xml", folder + "//real/./new.xml",
                               folder + "/real/../link/new.xml"}) {
    EXPECT_EQ(CanonicalPath(spelling), expected) << spelling;
  }
  EXPECT_TRUE(IsAbsolutePath(folder));
  EXPECT_FALSE(IsAbsolutePath("relative/db.xml"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathTest, ExecutablePathIsThisTestProgram) {
  // Only the file name is compared, since the build folder can vary; it must match the name the
  // test program is built under.
  EXPECT_EQ(std::filesystem::path(ExecutablePath()).filename(), "tkbase_test");
}

}  // namespace

#include "platform/base/path.h"

#include <gtest/gtest.h>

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

}  // namespace

#include "extension/dbclient/database_path.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabasePathTest, SplitsAtTheLastSeparator) {
  const struct {
    const char* path;
    const char* file_name;
    const char* directory;
  } cases[] = {
      {"/home/ann/Desktop/Tavisko/MyTKDB.xml", "MyTKDB.xml", "/home/ann/Desktop/Tavisko/"},
      {"/db", "db", "/"},  // without a "." the last part is still the file
      {"/home/ann/mydb", "mydb", "/home/ann/"},
      {"/home/ann/archive.tar.xml", "archive.tar.xml", "/home/ann/"},
      {"/home/ann.b/db", "db", "/home/ann.b/"},
      {"/home/ann/a\\b.xml", "a\\b.xml", "/home/ann/"},  // a backslash is part of the name
      {"MyTKDB.xml", "MyTKDB.xml", ""},                // a bare file name has no directory
      {"/home/ann/", "", "/home/ann/"},
      {"", "", ""},
      // A leading "." is taken as a folder.
      {".", "", "./"},
      {"..", "", "../"},
      {"./db.xml", "", "./db.xml/"},
      {"../", "", "../"},
  };
  for (const auto& c : cases) {
    DatabaseLocation location = SplitDatabasePath(c.path);
    EXPECT_EQ(location.file_name, c.file_name) << c.path;
    EXPECT_EQ(location.directory, c.directory) << c.path;
  }
}

TEST(DatabasePathTest, JoinsWithOneSeparator) {
  const struct {
    const char* directory;
    const char* file_name;
    const char* path;
  } cases[] = {
      {"/home/ann/Tavisko/", "MyTKDB.xml", "/home/ann/Tavisko/MyTKDB.xml"},
      {"/home/ann/Tavisko", "MyTKDB.xml", "/home/ann/Tavisko/MyTKDB.xml"},
      {"/home/ann", "/db.xml", "/home/ann/db.xml"},
      {"/home/ann/", "/db.xml", "/home/ann//db.xml"},
      {"", "MyTKDB.xml", "MyTKDB.xml"},
      {"/home/ann", "", "/home/ann/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinDatabasePath(c.directory, c.file_name), c.path) << c.directory << " + " << c.file_name;
  }
  // Splitting and joining again gives the path back.
  for (const char* path : {"/home/ann/Tavisko/MyTKDB.xml", "/db", "MyTKDB.xml", "/home/ann/"}) {
    DatabaseLocation location = SplitDatabasePath(path);
    EXPECT_EQ(JoinDatabasePath(location.directory, location.file_name), path);
  }
}

}  // namespace

#include "extension/wizard/database_backup.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "extension/wizard/wizard_test_support.h"
#include "platform/base/clock.h"
#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;

// The replaced database goes whole into "Backups" under a name of its own, never over
// an earlier backup; the time in the name is local time.
TEST(DatabaseBackupTest, TheOldFileGoesIntoBackupsUnderANewName) {
  ::setenv("TZ", "UTC", 1);
  TestFolder folder("tavisko-backup");
  const std::string db = folder.path() + "/MyTKDB.xml";
  const int64_t now = 1'797'640'867;  // 2026-12-19 00:41:07 UTC
  const std::string first = folder.path() + "/Backups/MyTKDB-2026-12-19-00-41-07.xml";
  std::string moved_to;
  for (const std::string& expected : {first, folder.path() + "/Backups/MyTKDB-2026-12-19-00-41-07-2.xml",
                                      folder.path() + "/Backups/MyTKDB-2026-12-19-00-41-07-3.xml"}) {
    std::ofstream(db) << "<db>" << expected << "</db>";
    ASSERT_EQ(MoveToBackups(db, now, &moved_to), ERROR_SUCCESS);
    EXPECT_EQ(moved_to, expected);
    EXPECT_EQ(FileContent(expected), "<db>" + expected + "</db>");
    EXPECT_FALSE(fs::exists(db));
  }
  EXPECT_EQ(FileContent(first), "<db>" + first + "</db>") << "an earlier backup is never replaced";
  struct stat st;
  ASSERT_EQ(::stat((folder.path() + "/Backups").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Nothing to move, or a "Backups" that is no folder: an error, and the file stays.
  EXPECT_EQ(MoveToBackups(db, now, &moved_to), ERROR_FILE_NOT_FOUND);
  TestFolder blocked("tavisko-backup");
  std::ofstream(blocked.path() + "/Backups") << "not a folder";
  std::ofstream(blocked.path() + "/db.xml") << "<db/>";
  EXPECT_NE(MoveToBackups(blocked.path() + "/db.xml", now, &moved_to), ERROR_SUCCESS);
  EXPECT_EQ(FileContent(blocked.path() + "/db.xml"), "<db/>");
}

}  // namespace

// TKDBSvr as a real process: its registration switches and its idle exit.
#include <chrono>
#include <optional>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/server_test_support.h"
#include "platform/registry/registry.h"
#include "testing/registry_values.h"
#include "testing/test_program.h"

namespace {

// Runs the server with one argument and gives its exit status (-1 when it did not
// end within `limit`).
int RunServerProcess(const char* argument, std::chrono::seconds limit) {
  return TestProgram(TKDBSVR_PATH, {argument}).Finish(limit).status;
}

using ServerProcessTest = ServerTest;

// One table serves both halves: each entry must have its text after registering, and its key must
// be gone after unregistering. The two runs also differ in prefix and letter case, which the
// switches ignore.
TEST_F(ServerProcessTest, RegServerWritesTheEntriesAndUnregServerRemovesThem) {
  const std::string appid = GuidToString(APPID_TKDBSvr);
  const std::string manager = "CLSID\\" + GuidToString(CLSID_DBObjMgr);
  const std::string connection = "CLSID\\" + GuidToString(CLSID_DBConnection);
  const std::string libid = GuidToString(LIBID_TKDBSVRLib);
  // The server registers its full resolved path, so a relative part or symbolic link in
  // TKDBSVR_PATH must be resolved before the LocalServer32 texts are compared.
  const std::string executable = std::filesystem::canonical(TKDBSVR_PATH);

  // Left by an older registration: replaced with the whole class key.
  CreateKey(HKEY_CLASSES_ROOT, manager + "\\InprocServer32");

  ASSERT_EQ(RunServerProcess("/RegServer", std::chrono::seconds(30)), 0);
  const struct {
    std::string key;
    // Null stands for the key's default value.
    const char* value;
    std::string expected;
  } entries[] = {
      {"AppID\\" + appid, nullptr, "TKDBSvr"},
      {"AppID\\TKDBSvr.EXE", "AppID", appid},
      {"TKDBSvr.DBObjMgr.1", nullptr, "DBObjMgr Class"},
      {"TKDBSvr.DBObjMgr.1\\CLSID", nullptr, GuidToString(CLSID_DBObjMgr)},
      {"TKDBSvr.DBObjMgr", nullptr, "DBObjMgr Class"},
      {"TKDBSvr.DBObjMgr\\CLSID", nullptr, GuidToString(CLSID_DBObjMgr)},
      {"TKDBSvr.DBObjMgr\\CurVer", nullptr, "TKDBSvr.DBObjMgr.1"},
      {manager, nullptr, "DBObjMgr Class"},
      {manager, "AppID", appid},
      {manager + "\\ProgID", nullptr, "TKDBSvr.DBObjMgr.1"},
      {manager + "\\VersionIndependentProgID", nullptr, "TKDBSvr.DBObjMgr"},
      {manager + "\\LocalServer32", nullptr, executable},
      {manager + "\\TypeLib", nullptr, libid},
      {"TKDBSvr.DBConnection.1\\CLSID", nullptr, GuidToString(CLSID_DBConnection)},
      {"TKDBSvr.DBConnection\\CurVer", nullptr, "TKDBSvr.DBConnection.1"},
      {connection, nullptr, "DBConnection Class"},
      {connection + "\\ProgID", nullptr, "TKDBSvr.DBConnection.1"},
      {connection + "\\LocalServer32", nullptr, executable},
      {"TypeLib\\" + libid + "\\1.0", nullptr, "TKDBSvr 1.0 Type Library"},
      {"Interface\\" + GuidToString(IDBConnection::kIid), nullptr, "IDBConnection"},
      {"Interface\\" + GuidToString(IDBObjMgr::kIid), nullptr, "IDBObjMgr"},
      {"Interface\\" + GuidToString(_IDBConnectionEvents::kIid), nullptr, "_IDBConnectionEvents"},
  };
  for (const auto& entry : entries) {
    EXPECT_EQ(TextValueOf(HKEY_CLASSES_ROOT, entry.key, entry.value), entry.expected) << entry.key;
  }
  // Checked for presence alone, since it has no text to compare and so no place in the table.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, manager + "\\Programmable"));
  // Registering does not write this key, so its absence shows that the old class key was deleted
  // before the new entries were written.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, manager + "\\InprocServer32"));

  ASSERT_EQ(RunServerProcess("-UNREGserver", std::chrono::seconds(30)), 0);
  // Looks for the keys, not their values: a key left behind empty would fail here too.
  for (const auto& entry : entries) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, entry.key)) << entry.key;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TKDBSvr.DBObjMgr"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, manager + "\\Programmable"));
  // These parents also hold the entries of other servers, so unregistering must leave them in
  // place.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "AppID"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
}

// The three runs print the same usage line and differ in exit status: 0 when help was asked for, 2
// for a word that is no switch, with or without dashes.
TEST_F(ServerProcessTest, HelpPrintsTheSwitchesAndAnUnknownWordIsAUsageError) {
  struct Case {
    const char* argument;
    int status;
  } cases[] = {{"--help", 0}, {"--bogus", 2}, {"db.xml", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // With the error stream merged into the output, the check below holds whichever of the two the
    // usage goes to.
    TestProgram server(TKDBSVR_PATH, {c.argument}, TestProgram::Errors::kMerged);
    ASSERT_TRUE(server.started());
    // Read to the end before waiting for the exit: a process blocked on a full pipe would never
    // end.
    EXPECT_TRUE(server.ReadToEnd(std::chrono::seconds(30)));
    EXPECT_EQ(server.Wait(), c.status);
    // rfind with position 0 can match only at the very start, so the output must begin with this
    // line; more may follow it.
    EXPECT_EQ(server.output().rfind("usage: TKDBSvr [/RegServer | /UnregServer | -Embedding]\n", 0), 0u)
        << server.output();
  }
}

// The one test that waits in real time: a server that nobody reaches ends by itself
// after its idle time and the pause for late calls.
TEST_F(ServerProcessTest, AnUnusedServerEndsByItself) {
  const auto start = std::chrono::steady_clock::now();
  // The limit leaves ample room above the ten idle seconds and the pause; running past it gives -1
  // and fails the comparison.
  EXPECT_EQ(RunServerProcess("-Embedding", std::chrono::seconds(40)), 0);
  // A lower bound alone is exact enough: the clock was read before the process started, so
  // start-up and the pause can only lengthen the measured time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace

/*
 * Runs the connection manager in this process against real database files and checks its cookies,
 * share counts, saving and refusals. Connect and Create gather the results of one call in an Open.
 * LookupOnDisk then reads the file through a separate connection, so a test can tell what was
 * saved from what the shared connection merely holds in memory. Each test starts with a new
 * manager, so cookies count from 1 and the expected numbers depend on the order of the opens. Once
 * the manager is gone, the lifetime's lock count must be back at zero.
 */
#include "dbserver/server/object_manager.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "dbserver/server/connection_object.h"
#include "dbserver/server/server_test_support.h"
#include "platform/base/file.h"
#include "platform/rpc/channel.h"

namespace {

// The results of one open call. Cookies start at 1 and a failure gives 0xFFFFFFFF, so a cookie
// still at its preset 0 shows that the call never wrote it.
struct Open {
  HRESULT hr = E_UNEXPECTED;
  uint32_t cookie = 0;
  uint32_t error_info = 0;
  ComPtr<IDBConnection> connection;
};

class ObjectManagerTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    manager_ = std::make_unique<CDBObjMgr>(lifetime_, factory_.Get());
  }
  void TearDown() override {
    // The manager's table may still hold open connections, and each live one counts in lifetime_.
    // The manager therefore goes first; a count above zero after that means a leaked reference.
    manager_.reset();
    EXPECT_EQ(lifetime_.Count(), 0);
    ServerTest::TearDown();
  }

  Open Connect(const std::string& path, std::u16string_view master = u"secret") {
    Open open;
    open.hr = manager_->ConnectToDatabase(B8(path).Get(), B(master).Get(), &open.error_info, &open.cookie,
                                          open.connection.Receive());
    return open;
  }
  Open Create(const std::string& path, std::u16string_view master = u"secret") {
    Open open;
    open.hr = manager_->CreateDatabase(B8(path).Get(), B(master).Get(), &open.error_info, &open.cookie,
                                       open.connection.Receive());
    return open;
  }
  // The value of `key` as a fresh connection reads it from the file.
  HRESULT LookupOnDisk(const std::string& path, std::u16string_view key, BStr* value) {
    // A connection straight from the factory bypasses the manager's table, so it neither shares
    // the open connection nor changes a share count.
    ComPtr<IDBConnection> reader;
    factory_->CreateInstance(nullptr, IDBConnection::kIid, reader.ReceiveVoid());
    // The key is fixed, so this suits files created with the default master key. A failed connect
    // returns its own status, which keeps an unreadable file apart from a missing key.
    HRESULT hr = reader->Connect(B8(path).Get(), B(u"secret").Get());
    return FAILED(hr) ? hr : reader->LookupKey(B(u"secret").Get(), B(key).Get(), value->Receive());
  }

  // Declared first because the factory and the manager are built on it; members are destroyed in
  // reverse order, so it outlives both.
  ServerLifetime lifetime_;
  ComPtr<CDBConnectionClassFactory> factory_ = MakeComObject<CDBConnectionClassFactory>(lifetime_);
  std::unique_ptr<CDBObjMgr> manager_;
};

TEST_F(ObjectManagerTest, OpensOfOnePathShareOneConnectionUntilTheLastFree) {
  TraceRecorder trace;
  const std::string path = PathOf("shared.xml");
  Open created = Create(path);
  ASSERT_EQ(created.hr, S_OK);
  EXPECT_EQ(created.cookie, 1u);
  // This ends the one share and with it the entry, so the next open builds a new entry under
  // cookie 2.
  ASSERT_EQ(manager_->FreeDatabase(created.cookie, 1), S_OK);

  Open first = Connect(path);
  ASSERT_EQ(first.hr, S_OK);
  EXPECT_EQ(first.cookie, 2u);
  Open second = Connect(path);
  ASSERT_EQ(second.hr, S_OK);
  EXPECT_EQ(second.connection, first.connection);
  EXPECT_EQ(second.cookie, first.cookie);
  Open third = Connect(path);
  ASSERT_EQ(third.hr, S_OK);
  // The creation and the three connects together write this line once: the first connect adds the
  // entry, the other two find it.
  EXPECT_EQ(trace.LinesStartingWith("   New db '" + path + "' located at index 0.").size(), 1u);

  ASSERT_EQ(first.connection->CreateKey(B(u"secret").Get(), B(u"Userdata/K").Get(), B(u"v").Get()), S_OK);
  // Three shares are open, so these two frees leave 2 and then 1, the numbers that end the trace
  // lines. Neither saves, so the new key is in the shared connection but not yet in the file.
  ASSERT_EQ(manager_->FreeDatabase(first.cookie, 0), S_OK);
  ASSERT_EQ(manager_->FreeDatabase(first.cookie, 0), S_OK);
  std::vector<std::string> released = trace.LinesStartingWith("   Released pidb: 0x");
  ASSERT_EQ(released.size(), 2u);
  EXPECT_TRUE(released[0].ends_with(" SvrRef=2")) << released[0];
  EXPECT_TRUE(released[1].ends_with(" SvrRef=1")) << released[1];
  BStr value;
  EXPECT_EQ(LookupOnDisk(path, u"Userdata/K", &value), DBE_KEY_NOT_FOUND);

  // The last free saves and ends the entry; the clients' references keep the object.
  ASSERT_EQ(manager_->FreeDatabase(first.cookie, 1), S_OK);
  EXPECT_EQ(LookupOnDisk(path, u"Userdata/K", &value), S_OK);
  EXPECT_EQ(value.View(), u"v");
  EXPECT_EQ(manager_->FreeDatabase(first.cookie, 1), E_FAIL);
  EXPECT_EQ(first.connection->Test(), S_OK);

  Open again = Connect(path);
  ASSERT_EQ(again.hr, S_OK);
  EXPECT_EQ(again.cookie, 3u);
  // The old connection is still held here, so its address cannot be reused and the comparison
  // really shows a new object.
  EXPECT_NE(again.connection, first.connection);
}

// The flag is compared as a number, not taken as a truth value: -1, which is VARIANT_TRUE in
// Automation, ends the open without saving.
TEST_F(ObjectManagerTest, OnlyASavingFlagOfOneOrMoreCommits) {
  const struct {
    int32_t save;
    bool written;
  } cases[] = {{1, true}, {2, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    const std::string path = PathOf("save" + std::to_string(c.save) + ".xml");
    Open open = Create(path);
    ASSERT_EQ(open.hr, S_OK);
    ASSERT_EQ(open.connection->CreateKey(B(u"secret").Get(), B(u"Userdata/K").Get(), B(u"v").Get()), S_OK);
    ASSERT_EQ(manager_->FreeDatabase(open.cookie, c.save), S_OK);
    BStr value;
    EXPECT_EQ(LookupOnDisk(path, u"Userdata/K", &value), c.written ? S_OK : DBE_KEY_NOT_FOUND);
  }
}

// A save that fails (the disk is full) is what the free returns; the open still ends
// and the file stays as it was. A client that died is not there to be told: the
// failure of the free made for it is traced.
TEST_F(ObjectManagerTest, AFreeWhoseSaveFailsReturnsItsStatusAndStillEndsTheOpen) {
  TraceRecorder trace;
  const std::string path = PathOf("db.xml");
  // ERROR_DISK_FULL is 112, or 0x70, and the Win32 facility adds 0x80070000, which gives the
  // 0x80070070 looked for in the trace.
  const HRESULT disk_full = HRESULT_FROM_WIN32(ERROR_DISK_FULL);
  const struct {
    const char* what;
    int opens;
    bool client_died;
  } cases[] = {
      {"one of two opens", 2, false},
      {"the last open", 1, false},
      {"the open of a client that died", 1, true},
  };
  ASSERT_EQ(Create(path).hr, S_OK);
  // A new manager's first cookie is 1. Freeing it leaves a saved file and no entry, so each case
  // opens the file afresh.
  ASSERT_EQ(manager_->FreeDatabase(1, 1), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Open> opens(c.opens);
    for (Open& open : opens) open = Connect(path);
    ASSERT_EQ(opens[0].hr, S_OK);
    const uint32_t cookie = opens[0].cookie;
    ASSERT_EQ(opens[0].connection->CreateKey(B(u"secret").Get(), B(u"Userdata/Lost").Get(), B(u"v").Get()), S_OK);
    // The recorder runs across the three cases, so the check below expects one line more than
    // before, not a fixed number.
    const size_t traced = trace.LinesStartingWith("   Save failed: 0x80070070").size();

    // Armed just before the free, so that the next file step belongs to the save and not to the
    // opens.
    FailFileStepForTesting(1);  // the creation of the temporary file
    if (c.client_died) {
      // Direct calls in this process carry peer 0, so this ends the open made above as the
      // disconnect handler would for a remote client.
      manager_->FreeDatabasesOfPeer(CurrentCallPeer());
    } else {
      EXPECT_EQ(manager_->FreeDatabase(cookie, 1), disk_full);
    }
    // FreeDatabasesOfPeer returns nothing, so in that case this check and the trace line are what
    // show that a save was tried.
    EXPECT_TRUE(FileFaultFiredForTesting());
    EXPECT_EQ(trace.LinesStartingWith("   Save failed: 0x80070070").size(), traced + 1);
    BStr value;
    EXPECT_EQ(LookupOnDisk(path, u"Userdata/Lost", &value), DBE_KEY_NOT_FOUND) << "the file is as it was";
    // Two opens leave one free to make, a single open leaves none. Passing 0 drops the unsaved
    // key, so the next case can create it again.
    for (int left = c.opens - 1; left > 0; --left) EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
    EXPECT_EQ(manager_->FreeDatabase(cookie, 0), E_FAIL) << "every open has ended";
  }
}

TEST_F(ObjectManagerTest, AWrongKeyOnASharedEntryLeavesItIntact) {
  const std::string path = PathOf("db.xml");
  Open owner = Create(path);
  ASSERT_EQ(owner.hr, S_OK);
  // The path leads to the owner's entry, but the wrong key must not add a share. Had the count
  // risen to 2, the second free below would return S_OK.
  Open intruder = Connect(path, u"wrong");
  EXPECT_EQ(intruder.hr, DBE_BAD_PASSWORD);
  EXPECT_EQ(intruder.cookie, CDBObjMgr::kNoCookie);
  EXPECT_FALSE(intruder.connection);
  // Still one share: one free ends it.
  EXPECT_EQ(manager_->FreeDatabase(owner.cookie, 0), S_OK);
  EXPECT_EQ(manager_->FreeDatabase(owner.cookie, 0), E_FAIL);
}

TEST_F(ObjectManagerTest, RefusalsAndTheirCodes) {
  const std::string path = PathOf("db.xml");
  Open open = Create(path);
  ASSERT_EQ(open.hr, S_OK);
  EXPECT_EQ(manager_->FreeDatabase(777, 1), E_FAIL);

  // The size is kept to catch a refused creation that rewrote the open database's file.
  const std::string before = std::to_string(std::filesystem::file_size(path));
  Open twice = Create(path, u"other");
  EXPECT_EQ(twice.hr, DBE_ALREADY_OPEN);
  EXPECT_FALSE(twice.connection);
  EXPECT_EQ(std::to_string(std::filesystem::file_size(path)), before);

  // A missing file leaves no entry, but its cookie is used up.
  Open missing = Connect(PathOf("missing.xml"));
  EXPECT_EQ(missing.hr, DBE_BAD_LOCATION);
  EXPECT_EQ(missing.cookie, CDBObjMgr::kNoCookie);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing.xml")));
  // The first creation took cookie 1, the refused second one took none and the missing file used
  // up 2, so this one gets 3.
  EXPECT_EQ(Create(PathOf("next.xml")).cookie, open.cookie + 2);

  // Relative paths mean nothing to clients in other processes.
  const std::string cwd = std::filesystem::current_path();
  // From inside the folder "db.xml" names an existing file, so the refusal must come from the path
  // being relative and not from a missing file.
  std::filesystem::current_path(folder_);
  EXPECT_EQ(Connect("db.xml").hr, DBE_BAD_LOCATION);
  EXPECT_EQ(Create("relative.xml").hr, DBE_BAD_LOCATION);
  EXPECT_EQ(Connect("").hr, DBE_BAD_LOCATION);
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(std::filesystem::exists(PathOf("relative.xml")));
}

TEST_F(ObjectManagerTest, DestroyingTheManagerSavesNothing) {
  const std::string path = PathOf("unsaved.xml");
  {
    // The inner scope drops the client's reference, so the manager holds the last one; otherwise
    // the count checked below would stay at 1.
    Open open = Create(path);
    ASSERT_EQ(open.hr, S_OK);
    ASSERT_EQ(open.connection->CreateKey(B(u"secret").Get(), B(u"Userdata/K").Get(), B(u"v").Get()), S_OK);
  }
  manager_.reset();
  EXPECT_EQ(lifetime_.Count(), 0);
  BStr value;
  // This status, rather than a failed connect, shows that creation wrote the file and that just
  // the later key is lost.
  EXPECT_EQ(LookupOnDisk(path, u"Userdata/K", &value), DBE_KEY_NOT_FOUND);
}

TEST_F(ObjectManagerTest, MissingOutPointersAreRefused) {
  using Method = decltype(&CDBObjMgr::ConnectToDatabase);
  // Both methods have the same signature, so one pointer type serves them. The value of missing
  // picks the null argument: 0 the error info, 1 the cookie, 2 the connection.
  for (Method method : {&CDBObjMgr::ConnectToDatabase, &CDBObjMgr::CreateDatabase}) {
    for (int missing = 0; missing < 3; ++missing) {
      SCOPED_TRACE(missing);
      uint32_t error_info = 0, cookie = 0;
      IDBConnection* connection = nullptr;
      HRESULT hr = ((*manager_).*method)(B8(PathOf("n.xml")).Get(), B(u"secret").Get(),
                                         missing == 0 ? nullptr : &error_info, missing == 1 ? nullptr : &cookie,
                                         missing == 2 ? nullptr : &connection);
      EXPECT_EQ(hr, DBE_NULL_OUT_POINTER);
      EXPECT_EQ(connection, nullptr);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("n.xml")));
}

TEST_F(ObjectManagerTest, SpellingsOfOneFileShareOneEntry) {
  const std::string path = PathOf("db.xml");
  Open open = Create(path);
  ASSERT_EQ(open.hr, S_OK);
  std::filesystem::create_directory(PathOf("sub"));
  std::filesystem::create_symlink(path, PathOf("link.xml"));
  // This link leads back to the folder itself, so "sub/up/db.xml" is the same file reached through
  // a linked folder instead of a linked file.
  std::filesystem::create_directory_symlink(folder_, PathOf("sub/up"));
  for (const std::string& spelling :
       {folder_ + "//db.xml", folder_ + "/./db.xml", PathOf("link.xml"), PathOf("sub/../db.xml"),
        PathOf("sub/up/db.xml")}) {
    SCOPED_TRACE(spelling);
    Open shared = Connect(spelling);
    ASSERT_EQ(shared.hr, S_OK);
    // These opens are not freed, so the share count grows from 1 to 6; destroying the manager ends
    // them.
    EXPECT_EQ(shared.cookie, open.cookie);
    EXPECT_EQ(shared.connection, open.connection);
    EXPECT_EQ(Create(spelling).hr, DBE_ALREADY_OPEN);
  }
  // A new file is known by its resolved folder, so a second spelling finds it open.
  Open fresh = Create(PathOf("sub/up/new.xml"));
  ASSERT_EQ(fresh.hr, S_OK);
  EXPECT_EQ(Connect(PathOf("new.xml")).cookie, fresh.cookie);
  // Saving writes the file itself and leaves the link a link.
  ASSERT_EQ(open.connection->Commit(), S_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.xml")));
}

TEST_F(ObjectManagerTest, ClientReferencesLockTheServerAndInvokeReachesTheMethods) {
  ComPtr<CDBObjMgrClassFactory> factory = MakeComObject<CDBObjMgrClassFactory>(lifetime_, *manager_);
  ComPtr<IDBObjMgr> client;
  ASSERT_EQ(factory->CreateInstance(nullptr, IDBObjMgr::kIid, client.ReceiveVoid()), S_OK);
  EXPECT_EQ(client.Get(), manager_.get());
  // Just the client's reference on the manager counts; the two class objects alive here add
  // nothing.
  EXPECT_EQ(lifetime_.Count(), 1);

  // CreateDatabase by DISPID, with its connection coming back through [in,out].
  BStr location = B8(PathOf("invoked.xml")), master = B(u"secret");
  // Starts at 99 so that the later check for ERROR_SUCCESS proves the call wrote it.
  uint32_t error_info = 99, cookie = 0;
  // Must start as null: the open releases whatever connection the caller passes in.
  IDBConnection* connection = nullptr;
  ASSERT_EQ(Call(client.Get(), 2,
                 {BstrArg(location.Get()), BstrArg(master.Get()), ByRef(VT_UI4, &error_info),
                  ByRef(VT_UI4, &cookie), ByRef(VT_DISPATCH, &connection)}),
            S_OK);
  ComPtr<IDBConnection> held;
  // Attach takes over the reference the call returned without adding another, so the one Reset
  // below gives it back.
  held.Attach(connection);
  ASSERT_TRUE(held);
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(error_info, ERROR_SUCCESS);
  // The client's reference on the manager and the live connection object.
  EXPECT_EQ(lifetime_.Count(), 2);

  DispatchArguments args;
  args.Add(Variant(cookie)).Add(Variant(int32_t{1}));  // dwCookie, bSave
  EXPECT_EQ(client->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Get(), nullptr, nullptr, nullptr),
            S_OK);
  // The free has removed the manager's entry, so this is the last reference on the connection; the
  // client's reference on the manager then takes the count to zero.
  held.Reset();
  client.Reset();
  EXPECT_EQ(lifetime_.Count(), 0);
}

}  // namespace

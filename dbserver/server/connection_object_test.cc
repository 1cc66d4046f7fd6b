/*
 * Drives the connection object the way a COM client would: made by the class factory, called
 * through Invoke or the interface, and watched through its connection point. The base fixture
 * gives each test a fresh object and, after it, expects the server's lock count back at zero, so a
 * leaked reference fails the test that caused it. The events fixture builds on this with a created
 * database and three advised sinks. Tests create their database with the master key "secret",
 * which the later calls have to repeat.
 */
#include "dbserver/server/connection_object.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "dbserver/server/server_test_support.h"
#include "platform/com/safearray.h"

namespace {

// Written out as numbers, not looked up, so that a renumbered interface, which would break clients
// bound to the old numbers, fails here.
constexpr DISPID kLookupKey = 2, kCreateKey = 3, kListKeyValues = 7, kCreate = 10, kChangePassword = 14,
                 kGetOwner = 15, kSetOwner = 16;

// Supplies an object that has no database yet; a test calls CreateThroughInvoke when it needs one.
class ConnectionObjectTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    factory_ = MakeComObject<CDBConnectionClassFactory>(lifetime_);
    ASSERT_EQ(factory_->CreateInstance(nullptr, IDBConnection::kIid, db_.ReceiveVoid()), S_OK);
  }
  void TearDown() override {
    db_.Reset();
    // The factory is still alive at this point but holds no lock of its own, so zero means that no
    // connection object has survived.
    EXPECT_EQ(lifetime_.Count(), 0);
    ServerTest::TearDown();
  }

  // Creates PathOf(name) through Invoke; `error_info` starts with junk to show that
  // it is overwritten.
  HRESULT CreateThroughInvoke(const std::string& name, uint32_t* error_info) {
    BStr location = B8(PathOf(name));
    // The BStr locals own the strings behind the raw BSTR arguments and have to live until Call
    // returns.
    BStr master = B(u"secret");
    *error_info = 12345;
    return Call(db_.Get(), kCreate, {BstrArg(location.Get()), BstrArg(master.Get()), ByRef(VT_UI4, error_info)});
  }

  HRESULT CreateKey(std::u16string_view key, std::u16string_view value) {
    // Works only while "secret" is the master key, so not after a successful ChangePassword.
    BStr master = B(u"secret"), k = B(key), v = B(value);
    return Call(db_.Get(), kCreateKey, {BstrArg(master.Get()), BstrArg(k.Get()), BstrArg(v.Get())});
  }

  // Declared first and so destroyed last: the factory and the objects hold references to it.
  ServerLifetime lifetime_;
  ComPtr<CDBConnectionClassFactory> factory_;
  ComPtr<IDBConnection> db_;
};

TEST_F(ConnectionObjectTest, EachLiveObjectLocksTheServer) {
  // Recording starts after SetUp has made db_, which is why one creation line is expected below
  // although two objects are alive.
  TraceRecorder trace;
  EXPECT_EQ(lifetime_.Count(), 1);
  ComPtr<IDBConnection> second;
  ASSERT_EQ(factory_->CreateInstance(nullptr, IDBConnection::kIid, second.ReceiveVoid()), S_OK);
  EXPECT_NE(second, db_);
  EXPECT_EQ(lifetime_.Count(), 2);
  const std::vector<std::string> created = trace.LinesStartingWith("** CDBConnection created 0x");
  ASSERT_EQ(created.size(), 1u);
  // This was the sole reference, so the destructor runs at once, traces its line and gives back
  // its lock.
  second.Reset();
  EXPECT_EQ(lifetime_.Count(), 1);
  const std::vector<std::string> destroyed = trace.LinesStartingWith("** CDBConnection destroyed 0x");
  ASSERT_EQ(destroyed.size(), 1u);
  // Both lines name the same object.
  EXPECT_EQ(created[0].substr(created[0].find("0x")), destroyed[0].substr(destroyed[0].find("0x")));

  ComPtr<IUnknown> outer = db_.As<IUnknown>();
  // Its own address serves as a non-null start value, to show that the refusal overwrites it with
  // null.
  void* aggregated = &aggregated;
  EXPECT_EQ(factory_->CreateInstance(outer.Get(), IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
}

TEST_F(ConnectionObjectTest, CreateThroughInvokeWritesItsErrorInfo) {
  uint32_t error_info = 0;
  ASSERT_EQ(CreateThroughInvoke("new.xml", &error_info), S_OK);
  // The helper had set the number to 12345, so a zero here was really written by the call.
  EXPECT_EQ(error_info, ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(PathOf("new.xml")));

  ComPtr<IDBConnection> other;
  ASSERT_EQ(factory_->CreateInstance(nullptr, IDBConnection::kIid, other.ReceiveVoid()), S_OK);
  // Drops the first object, so the second Create comes from a connection with no history and fails
  // because of the file alone. The local `other` goes out of scope before TearDown counts the
  // objects.
  db_ = other;
  EXPECT_EQ(CreateThroughInvoke("new.xml", &error_info), DBE_FILE_WRITE);
  // The HRESULT says that the file could not be written; the system error code gives the reason.
  EXPECT_EQ(error_info, ERROR_FILE_EXISTS);
}

TEST_F(ConnectionObjectTest, KeysThroughInvokeByNameAndDispid) {
  uint32_t error_info = 0;
  ASSERT_EQ(CreateThroughInvoke("keys.xml", &error_info), S_OK);

  // Names resolve case-insensitively to the DISPIDs, parameters to their positions.
  std::u16string method = u"listkeyvalues", parameter = u"pvarValues";
  // LPOLESTR points to writable characters, hence the std::u16string variables instead of
  // literals.
  LPOLESTR names[] = {method.data(), parameter.data()};
  DISPID ids[2] = {};
  ASSERT_EQ(db_->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], kListKeyValues);
  // Parameter positions count from 0, and pvarValues is the third parameter of ListKeyValues.
  EXPECT_EQ(ids[1], 2);
  std::u16string lookup = u"LookupKey";
  LPOLESTR lookup_name[] = {lookup.data()};
  DISPID lookup_id = 0;
  ASSERT_EQ(db_->GetIDsOfNames(IID_NULL, lookup_name, 1, LOCALE_USER_DEFAULT, &lookup_id), S_OK);
  EXPECT_EQ(lookup_id, kLookupKey);

  // Bank gets both a value and a subkey, Notes an empty value and no subkey, so that the two rows
  // of the listing below carry different flags.
  ASSERT_EQ(CreateKey(u"Userdata/Bank", u"1234"), S_OK);
  ASSERT_EQ(CreateKey(u"Userdata/Bank/PIN", u"0000"), S_OK);
  ASSERT_EQ(CreateKey(u"Userdata/Notes", u""), S_OK);

  BStr master = B(u"secret"), key = B(u"Userdata/Bank");
  BStr value;  // [out]: written without being read
  ASSERT_EQ(Call(db_.Get(), lookup_id, {BstrArg(master.Get()), BstrArg(key.Get()), ByRef(VT_BSTR, value.Receive())}),
            S_OK);
  EXPECT_EQ(value.View(), u"1234");
  BStr missing = B(u"Userdata/None");
  EXPECT_EQ(Call(db_.Get(), lookup_id,
                 {BstrArg(master.Get()), BstrArg(missing.Get()), ByRef(VT_BSTR, value.Receive())}),
            DBE_KEY_NOT_FOUND);

  // [in,out] VARIANT: the old content is released (the leak checker sees it if not).
  Variant listing(u"old content");
  BStr folder = B(u"Userdata");
  ASSERT_EQ(Call(db_.Get(), ids[0], {BstrArg(master.Get()), BstrArg(folder.Get()), ByRef(VT_VARIANT, listing.Pointer())}),
            S_OK);
  // The string the variant held before has been replaced by an array.
  ASSERT_TRUE(listing->vt & VT_ARRAY);
  VARTYPE element = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(listing->parray, &element), S_OK);
  EXPECT_EQ(element, VT_BSTR);
  ASSERT_EQ(SafeArrayGetDim(listing->parray), 2u);
  LONG upper_rows = -1, upper_columns = -1;
  // SafeArray dimensions are numbered from 1 and upper bounds are inclusive, so 1 and 1 mean two
  // rows of two columns, counted from index 0.
  SafeArrayGetUBound(listing->parray, 1, &upper_rows);
  SafeArrayGetUBound(listing->parray, 2, &upper_columns);
  EXPECT_EQ(upper_rows, 1);
  EXPECT_EQ(upper_columns, 1);
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  for (LONG row = 0; row <= upper_rows; ++row) {
    BStr name, flags;
    // Column 0 holds the name and column 1 the flags, which are text as well.
    LONG at_name[] = {row, 0}, at_flags[] = {row, 1};
    ASSERT_EQ(SafeArrayGetElement(listing->parray, at_name, name.Receive()), S_OK);
    ASSERT_EQ(SafeArrayGetElement(listing->parray, at_flags, flags.Receive()), S_OK);
    rows.emplace_back(name.View(), flags.View());
  }
  // Userdata/Bank/PIN has no row of its own: a listing covers the direct children of the key.
  // Bank, with value and subkey, shows "3", and the empty Notes shows "0".
  EXPECT_EQ(rows, (std::vector<std::pair<std::u16string, std::u16string>>{{u"Bank", u"3"}, {u"Notes", u"0"}}));

  // Unused identifiers are not members.
  EXPECT_EQ(Call(db_.Get(), 6, {}), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(db_.Get(), 12, {}), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ConnectionObjectTest, InOutStringResultsReplaceWhatTheCallerPassed) {
  uint32_t error_info = 0;
  ASSERT_EQ(CreateThroughInvoke("owner.xml", &error_info), S_OK);
  BStr owner = B(u"Ann");
  ASSERT_EQ(Call(db_.Get(), kSetOwner, {BstrArg(owner.Get())}), S_OK);
  BStr result = B(u"left over from the caller");
  // Detach gives up ownership, because the server frees the old string during the call; if
  // `result` still owned it, it would be freed twice.
  BSTR slot = result.Detach();
  ASSERT_EQ(Call(db_.Get(), kGetOwner, {ByRef(VT_BSTR, &slot)}), S_OK);
  // The slot now holds a new string that belongs to the caller, and Attach takes it over to free
  // it.
  BStr got = BStr::Attach(slot);
  EXPECT_EQ(got.View(), u"Ann");
}

// Adds a created database and three sinks, enough to see that what one sink does leaves its
// neighbours on either side alone.
class ConnectionEventsTest : public ConnectionObjectTest {
 protected:
  void SetUp() override {
    ConnectionObjectTest::SetUp();
    uint32_t error_info = 0;
    // The database is created before any sink is advised, so the recorded calls start with what
    // the test itself does.
    ASSERT_EQ(CreateThroughInvoke("events.xml", &error_info), S_OK);
    ComPtr<IConnectionPointContainer> container = db_.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->FindConnectionPoint(_IDBConnectionEvents::kIid, point_.Receive()), S_OK);
    for (auto& sink : sinks_) {
      sink = MakeComObject<RecordingSink>();
      DWORD cookie = 0;
      ASSERT_EQ(point_->Advise(static_cast<IUnknown*>(sink.Get()), &cookie), S_OK);
      // Cookies are stored in the order of sinks_, so cookies_[0] belongs to sinks_[0] until a
      // test erases it.
      cookies_.push_back(cookie);
    }
  }
  void TearDown() override {
    // Sinks and connection point are let go before the base class resets db_ and expects no live
    // object.
    for (DWORD cookie : cookies_) point_->Unadvise(cookie);
    point_.Reset();
    ConnectionObjectTest::TearDown();
  }

  ComPtr<IConnectionPoint> point_;
  ComPtr<RecordingSink> sinks_[3];
  std::vector<DWORD> cookies_;
};

TEST_F(ConnectionEventsTest, ChangesAndPasswordChangesReachEverySink) {
  BStr master = B(u"secret"), key = B(u"Userdata/A"), value;
  ASSERT_EQ(CreateKey(u"Userdata/A", u"1"), S_OK);
  BStr owner = B(u"Bob");
  ASSERT_EQ(Call(db_.Get(), kSetOwner, {BstrArg(owner.Get())}), S_OK);
  // Reading fires nothing.
  ASSERT_EQ(Call(db_.Get(), kLookupKey, {BstrArg(master.Get()), BstrArg(key.Get()), ByRef(VT_BSTR, value.Receive())}),
            S_OK);
  for (auto& sink : sinks_) {
    // One event for CreateKey and one for SetOwner; the lookup added none. The lists are then
    // cleared so that the next check sees the password change alone.
    EXPECT_EQ(sink->calls, (std::vector<DISPID>{DISPID_DatabaseChanged, DISPID_DatabaseChanged}));
    sink->calls.clear();
  }

  BStr fresh = B(u"fresh");
  ASSERT_EQ(Call(db_.Get(), kChangePassword, {BstrArg(master.Get()), BstrArg(fresh.Get())}), S_OK);
  // A password change sends the logout event in place of DatabaseChanged, not in addition to it.
  for (auto& sink : sinks_) EXPECT_EQ(sink->calls, (std::vector<DISPID>{DISPID_DatabaseLogoutNow}));
}

TEST_F(ConnectionEventsTest, UnadvisingAndFailingSinksDoNotStopTheOthers) {
  // This sink removes itself while the event is still being delivered, which must not make the
  // loop skip or lose the sinks after it.
  sinks_[0]->on_event = [this](DISPID) {
    EXPECT_EQ(point_->Unadvise(cookies_[0]), S_OK);
    return S_OK;
  };
  sinks_[1]->on_event = [](DISPID) { return E_FAIL; };
  ASSERT_EQ(CreateKey(u"Userdata/A", u"1"), S_OK);
  for (auto& sink : sinks_) EXPECT_EQ(sink->Count(DISPID_DatabaseChanged), 1);

  // The first sink is already unadvised, so its cookie is taken out before TearDown would use it
  // again.
  cookies_.erase(cookies_.begin());
  ASSERT_EQ(CreateKey(u"Userdata/B", u"2"), S_OK);
  EXPECT_EQ(sinks_[0]->Count(DISPID_DatabaseChanged), 1);
  // Returning E_FAIL does not cost a sink its registration: it gets the second event as well.
  EXPECT_EQ(sinks_[1]->Count(DISPID_DatabaseChanged), 2);
  EXPECT_EQ(sinks_[2]->Count(DISPID_DatabaseChanged), 2);
}

TEST_F(ConnectionEventsTest, ASinkMayCallTheConnectionFromItsEvent) {
  BStr seen;
  // The sink calls back into the connection during CreateKey, which would hang or fail if the
  // engine still held its data lock. Reading fires no event, so the callback does not set itself
  // off again.
  sinks_[0]->on_event = [this, &seen](DISPID) {
    BStr master = B(u"secret"), key = B(u"Userdata/A");
    EXPECT_EQ(db_->LookupKey(master.Get(), key.Get(), seen.Receive()), S_OK);
    return S_OK;
  };
  ASSERT_EQ(CreateKey(u"Userdata/A", u"written"), S_OK);
  // The new value was already readable when the event arrived.
  EXPECT_EQ(seen.View(), u"written");
}

// Strings over their limits are refused before anything is done with them, and
// nothing changes; strings at the limits are taken.
TEST_F(ConnectionEventsTest, OverLongStringsAreRefusedBeforeAnythingChanges) {
  constexpr size_t kValue = CDBConnectionObject::kMaxValueLength, kName = CDBConnectionObject::kMaxNameLength;
  const std::u16string kRoot = u"Userdata/";
  const BStr master = B(u"secret"), key = B(u"Userdata/A"), short_name = B(u"Ann");
  const BStr value_over = B(std::u16string(kValue + 1, u'v'));
  // The prefix has 9 characters, so 9 + (32768 + 1 - 9) gives 32769, one over the limit. The
  // location below reaches the same length with its slash and 32768 letters.
  const BStr path_over = B(kRoot + std::u16string(kName + 1 - kRoot.size(), u'n'));
  const BStr name_over = B(std::u16string(kName + 1, u'n'));
  const BStr location_over = B(u"/" + std::u16string(kName, u'l'));
  // The cases call the interface directly, so the refusals seen are the object's own and not
  // something Invoke did with the arguments.
  IDBConnection* db = db_.Get();
  const struct {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
  } cases[] = {
      {"a value", [&] { return db->CreateKey(master.Get(), key.Get(), value_over.Get()); }, DBE_VALUE_TOO_LARGE},
      {"a key path", [&] { return db->CreateKey(master.Get(), path_over.Get(), short_name.Get()); },
       DBE_NAME_TOO_LONG},
      {"a master key", [&] { return db->CreateKey(name_over.Get(), key.Get(), short_name.Get()); },
       DBE_NAME_TOO_LONG},
      {"a link target", [&] { return db->CreateLink(master.Get(), key.Get(), path_over.Get()); },
       DBE_NAME_TOO_LONG},
      {"a key to delete", [&] { return db->DeleteKey(master.Get(), path_over.Get()); }, DBE_NAME_TOO_LONG},
      {"an owner", [&] { return db->SetOwner(name_over.Get()); }, DBE_NAME_TOO_LONG},
      {"a database name", [&] { return db->SetDBName(name_over.Get()); }, DBE_NAME_TOO_LONG},
      {"a title", [&] { return db->UpdateDBInfo(master.Get(), name_over.Get(), short_name.Get()); },
       DBE_NAME_TOO_LONG},
      {"a new master key", [&] { return db->ChangePassword(master.Get(), name_over.Get()); }, DBE_NAME_TOO_LONG},
      {"a key to look up",
       [&] {
         BStr value;
         return db->LookupKey(master.Get(), path_over.Get(), value.Receive());
       },
       DBE_NAME_TOO_LONG},
      {"a key to list",
       [&] {
         VARIANT listing;
         // Required before the call: ListKeyValues clears the variant even when it refuses the
         // path, and clearing an uninitialized one would free garbage.
         VariantInit(&listing);
         return db->ListKeyValues(master.Get(), path_over.Get(), &listing);
       },
       DBE_NAME_TOO_LONG},
      {"a link to look up",
       [&] {
         BStr target;
         return db->LookupLink(master.Get(), path_over.Get(), target.Receive());
       },
       DBE_NAME_TOO_LONG},
      {"a key to prove", [&] { return db->Authenticate(name_over.Get()); }, DBE_NAME_TOO_LONG},
      {"a location", [&] { return db->Connect(location_over.Get(), master.Get()); }, DBE_NAME_TOO_LONG},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // No event from any of the refused calls, and the reads below confirm it: the key was never
  // made, and owner and name still have the values of a new database.
  for (auto& sink : sinks_) EXPECT_TRUE(sink->calls.empty());
  BStr value, owner, name;
  EXPECT_EQ(db->LookupKey(master.Get(), key.Get(), value.Receive()), DBE_KEY_NOT_FOUND);
  ASSERT_EQ(db->GetOwner(owner.Receive()), S_OK);
  EXPECT_EQ(owner.View(), u"Unknown");
  ASSERT_EQ(db->GetDBName(name.Receive()), S_OK);
  EXPECT_EQ(name.View(), u"My Database");

  const std::u16string value_at_limit(kValue, u'v');
  // Here the path comes to exactly 32768 characters, 9 + 32759, the longest accepted; the value is
  // likewise at its full 1048576.
  const BStr path_at_limit = B(kRoot + std::u16string(kName - kRoot.size(), u'n'));
  ASSERT_EQ(db->CreateKey(master.Get(), path_at_limit.Get(), B(value_at_limit).Get()), S_OK);
  ASSERT_EQ(db->LookupKey(master.Get(), path_at_limit.Get(), value.Receive()), S_OK);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of a million characters.
  EXPECT_TRUE(value.View() == value_at_limit);
  ASSERT_EQ(db->SetOwner(B(std::u16string(kName, u'o')).Get()), S_OK);
  // The two events are from the CreateKey and SetOwner at the limits; the refused calls before
  // them contributed none.
  for (auto& sink : sinks_) EXPECT_EQ(sink->Count(DISPID_DatabaseChanged), 2);
}

}  // namespace

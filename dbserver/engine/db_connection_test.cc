/*
 * Drives CDBConnection end to end on real files and checks both what its calls return and what
 * reaches the disk. The fixture fixes the time zone and a manual clock, so stamps and backup names
 * can be compared as literals. Most checks of saved state go through a second connection or a
 * separate parse of the file, because changes stay in the first connection's memory until a save.
 * The fault tests arm one file step by number, run the operation, disarm, and inspect the disk,
 * moving on to the next step until a run ends without the fault firing.
 */
#include "dbserver/engine/db_connection.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/engine_test_support.h"
#include "dbserver/engine/time_text.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/xml/xml_document.h"
#include "testing/test_crashed_save.h"

namespace {

namespace fs = std::filesystem;

// With the clock at this value the tests can spell out results: 315626635 in the file and "Wed Jan
// 02 02:03:55 1980" as text. One day later, 315713035, falls on Jan 03 at the same time of day,
// which gives the backup its name.
constexpr int64_t kCreated = 315626635;  // Wed Jan 02 02:03:55 1980 UTC

// The "value" of a DBInfo entry in a database file, or "<missing>".
std::string InfoValue(const std::string& path, std::string_view entry) {
  // Parses the file afresh, so the answer is what was saved and not what some open connection
  // holds in memory. The two bracketed results stand in for a value, so that a failed comparison
  // shows whether the file or the entry was the problem.
  XmlDocument xml;
  if (xml.Load(path) != XmlLoadResult::kLoaded) return "<unparsable>";
  XmlNode info = xml.SelectChild(xml.DocumentElement(), "DBInfo");
  XmlNode element = xml.SelectChild(info, entry);
  std::string value;
  if (!element || !xml.GetAttribute(element, "value", &value)) return "<missing>";
  return value;
}

// The file text with the Userdata element replaced by one holding `inner`.
std::string WithUserdata(std::string file, const std::string& inner) {
  // Cuts from the start of Userdata up to Webforms, so the text must hold both with Userdata
  // first. Whatever stood between them goes too.
  size_t start = file.find("<Userdata");
  size_t end = file.find("<Webforms");
  return file.replace(start, end - start, "<Userdata>" + inner + "</Userdata>");
}

// Changes the first occurrence only. A pattern that is not there is recorded as a failure and the
// text comes back unchanged; EXPECT is used because ASSERT cannot appear in a function that
// returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The out value is assigned whatever the result, from a string that starts empty for each call. A
// caller's earlier value therefore never survives a failed lookup.
HRESULT Lookup(CDBConnection& connection, std::u16string_view master, std::u16string_view key,
               std::u16string* value) {
  BStr result;
  HRESULT hr = connection.LookupKey(B(master).Get(), B(key).Get(), result.Receive());
  *value = std::u16string(result.View());
  return hr;
}

class DBConnectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The date texts are compared literally, so the machine's own zone must not shift them. tzset
    // makes the C library take up the changed variable.
    setenv("TZ", "UTC0", 1);
    tzset();
    clock_->Set(kCreated);
  }

  HRESULT Connect(CDBConnection& connection, const std::string& path, std::u16string_view master) {
    return connection.Connect(BStr::FromUtf8(path).Get(), B(master).Get());
  }

  // A committed database "db.xml" under "old" with a few keys of every kind.
  void MakeFilledDatabase(CDBConnection& connection) {
    // Ends with a Commit, so a test may read the file or open a second connection right away. A
    // failed ASSERT in here leaves only this helper, not the test that called it.
    CreateDatabase(connection, "db.xml", u"old");
    for (auto [key, value] : kFilledKeys)
      ASSERT_EQ(connection.CreateKey(B(u"old").Get(), B(key).Get(), B(value).Get()), S_OK);
    ASSERT_EQ(connection.CreateLink(B(u"old").Get(), B(u"Userdata/Shortcut").Get(),
                                    B(u"Userdata/My Bank/CC#").Get()),
              S_OK);
    ASSERT_EQ(connection.SetOwner(B(u"Ana Grüße").Get()), S_OK);
    ASSERT_EQ(connection.SetDBName(B(u"Household").Get()), S_OK);
    ASSERT_EQ(connection.Commit(), S_OK);
  }

  // Every key of MakeFilledDatabase reads back under `master`.
  void ExpectFilledKeys(CDBConnection& connection, std::u16string_view master) {
    for (auto [key, value] : kFilledKeys) {
      std::u16string found;
      // The message narrows each UTF-16 unit to a char, so a name such as the Japanese one prints
      // garbled; the comparison itself is not affected.
      EXPECT_EQ(Lookup(connection, master, key, &found), S_OK) << std::string(key.begin(), key.end());
      EXPECT_EQ(found, value);
    }
  }

  // Each pair covers a different shape of key: names with spaces and punctuation, a tree name
  // below the first component (which must be enciphered like any other), an empty component, a
  // name outside ASCII with a value that needs a surrogate pair, and a deeper path in the other
  // tree. The link is not listed here, so tests that care about it check it themselves.
  static constexpr std::pair<std::u16string_view, std::u16string_view> kFilledKeys[] = {
      {u"Userdata/My Bank/CC#", u"1234 XXXX XXXX XXXX"},
      {u"Userdata/My Bank/~DETAILS~", u"The exiration date is: 10/2006"},
      {u"Userdata/Notes/Userdata", u"a key named like the tree"},
      {u"Userdata//under an empty name", u"kept"},
      {u"Userdata/日本語", u"\U0001F600 value"},
      {u"Webforms/example.com/login/user", u"ana"},
  };

  ScopedManualClock clock_;
};

TEST_F(DBConnectionTest, CreateWritesTheTemplateAndItsBookkeeping) {
  CDBConnection connection;
  // Starts at a value other than 0, so that the 0 expected below proves that Create wrote it.
  DWORD error_info = 77;
  const std::string path = PathOf("new.xml");
  ASSERT_EQ(connection.Create(BStr::FromUtf8(path).Get(), B(u"pw").Get(), &error_info), S_OK);
  EXPECT_EQ(error_info, 0u);

  XmlDocument xml;
  ASSERT_EQ(xml.Load(path), XmlLoadResult::kLoaded);
  EXPECT_EQ(xml.DocumentElement().Name(), "TKDB");
  std::vector<std::string> names;
  for (XmlNode entry : xml.ChildNodes(xml.SelectChild(xml.DocumentElement(), "DBInfo")))
    names.emplace_back(entry.Name());
  // Compares the entries as an ordered list, so an added, dropped or moved entry fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"LastModified", "DatabaseVersion", "ValidationInfo",
                                             "LastAccess", "Name", "Owner"}));
  EXPECT_EQ(InfoValue(path, "LastModified"), "315626635");
  EXPECT_EQ(InfoValue(path, "LastAccess"), "315626635");
  EXPECT_EQ(InfoValue(path, "DatabaseVersion"), "1.0");
  EXPECT_EQ(InfoValue(path, "ValidationInfo").size(), 208u);
  EXPECT_EQ(InfoValue(path, "Name"), "My Database");
  EXPECT_EQ(InfoValue(path, "Owner"), "Unknown");
  // Searched in the raw text, because the walk over DBInfo's children would not show a comment.
  EXPECT_NE(ReadFile(path).find("<!-- Orvane Tavisko Database -->"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the owner may read and write,
  // and nobody else has access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DBConnectionTest, CreateErrors) {
  WriteFile(PathOf("exists.xml"), "keep me");
  // Only the two cases that get as far as making the file expect a system error code; the refusals
  // before that expect 0. The location with a NUL is built with an explicit length of 5, since a
  // plain literal would end at its first character.
  struct Case {
    std::string location;
    std::u16string master;
    bool with_error_info;
    HRESULT expected;
    DWORD expected_error_info;
  } cases[] = {
      {PathOf("a.xml"), u"pw", false, DBE_BAD_KEY_PATH, 0},
      {"", u"pw", true, DBE_BAD_LOCATION, 0},
      {PathOf("b.xml"), u"", true, DBE_BAD_PASSWORD, 0},
      {PathOf("exists.xml"), u"pw", true, DBE_FILE_WRITE, ERROR_FILE_EXISTS},
      {PathOf("no/such/folder.xml"), u"pw", true, DBE_FILE_WRITE, ERROR_FILE_NOT_FOUND},
      // The file system would stop at the NUL and create "c.xml".
      {PathOf("c.xml") + std::string("\0.txt", 5), u"pw", true, DBE_BAD_LOCATION, 0},
  };
  for (const auto& c : cases) {
    CDBConnection connection;
    // 99 is none of the expected codes, so a refusal that left the variable alone would show up.
    DWORD error_info = 99;
    EXPECT_EQ(connection.Create(BStr::FromUtf8(c.location).Get(), B(c.master).Get(),
                                c.with_error_info ? &error_info : nullptr),
              c.expected)
        << c.location;
    if (c.with_error_info) {
      EXPECT_EQ(error_info, c.expected_error_info) << c.location;
    }
  }
  // The refused Create must leave the existing content as it was, not merely report the error.
  EXPECT_EQ(ReadFile(PathOf("exists.xml")), "keep me");
  EXPECT_FALSE(fs::exists(PathOf("a.xml")));
  EXPECT_FALSE(fs::exists(PathOf("b.xml")));
  EXPECT_FALSE(fs::exists(PathOf("c.xml")));
}

// Fails each file step of a Create in turn: a failed Create leaves nothing at the
// location, so the user's next try is not refused as a file that exists, and a
// successful one leaves a database that opens.
TEST_F(DBConnectionTest, CreateUnderInjectedFaultsLeavesNothingOrADatabase) {
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Every step gets its own location, so a file left by one round cannot make the next one fail
    // as already existing.
    const std::string path = PathOf("full" + std::to_string(step) + ".xml");
    CDBConnection connection;
    DWORD error_info = 0;
    FailFileStepForTesting(step);
    const HRESULT hr = connection.Create(BStr::FromUtf8(path).Get(), B(u"pw").Get(), &error_info);
    // Asked before the fault is disarmed, and both happen before any other connection touches a
    // file, so the reader and the second Create below run without an injected failure.
    const bool fired = FileFaultFiredForTesting();
    FailFileStepForTesting(0);
    if (SUCCEEDED(hr)) {
      // A step after the file is in place (flushing its folder) may fail unseen.
      CDBConnection reader;
      EXPECT_EQ(Connect(reader, path, u"pw"), S_OK);
      // Success without the fault firing means that this step number lies beyond the last file
      // step of Create, so every step has had its turn.
      if (!fired) break;
      continue;
    }
    EXPECT_FALSE(fs::exists(path));
    CDBConnection again;
    // Uses the same location again: a leftover of the failed try would be refused here as an
    // existing file.
    EXPECT_EQ(again.Create(BStr::FromUtf8(path).Get(), B(u"pw").Get(), &error_info), S_OK);
  }
  // The loop stops at the first number that no step answers to, so a final value of 4 would mean
  // that steps 1 to 3 each fired.
  EXPECT_GT(step, 3);  // the new file's create, write and flush, and then its first save
}

TEST_F(DBConnectionTest, ConnectErrors) {
  CDBConnection creator;
  CreateDatabase(creator, "good.xml", u"right");
  // Each damaged file below is this good one with a single change, apart from the two written from
  // scratch, so the result can be traced to that change. The good file itself is the first case in
  // the table.
  const std::string good = ReadFile(PathOf("good.xml"));
  const std::string validation = InfoValue(PathOf("good.xml"), "ValidationInfo");
  WriteFile(PathOf("not.xml"), "plain text");
  WriteFile(PathOf("noinfo.xml"), "<TKDB><Userdata/><Webforms/></TKDB>");
  // "1.00" equals "1.0" as a number but not as text; expecting a refusal pins down that versions
  // are compared as text.
  WriteFile(PathOf("version.xml"), Replace(good, "value=\"1.0\"", "value=\"1.00\""));
  WriteFile(PathOf("novalidation.xml"), Replace(good, "ValidationInfo", "Other"));
  WriteFile(PathOf("nomodified.xml"), Replace(good, "<LastModified", "<Other"));
  // An odd number of digits cannot be whole bytes. Like the non-hexadecimal text of the next file,
  // it must end as a wrong password and not as bad DBInfo, because the entry is present but proves
  // no key.
  WriteFile(PathOf("odd.xml"), Replace(good, validation, validation.substr(0, 37)));
  WriteFile(PathOf("nothex.xml"), Replace(good, validation, "XYZ-" + validation.substr(4)));
  {
    // Over the size limit: refused without being read (the file is sparse).
    int fd = ::open(PathOf("huge.xml").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(XmlDocument::kMaxFileSize) + 1), 0);
    ::close(fd);
  }
  struct Case {
    std::string name;
    std::u16string master;
    HRESULT expected;
  } cases[] = {
      {"good.xml", u"right", S_OK},
      {"good.xml", u"wrong", DBE_BAD_PASSWORD},
      {"good.xml", u"Right", DBE_BAD_PASSWORD},
      {"good.xml", u"", DBE_BAD_PASSWORD},
      {"missing.xml", u"right", DBE_BAD_LOCATION},
      {"not.xml", u"right", DBE_BAD_LOCATION},
      {"huge.xml", u"right", DBE_BAD_LOCATION},
      {"noinfo.xml", u"right", DBE_BAD_DBINFO},
      {"version.xml", u"right", DBE_BAD_DBINFO},
      {"novalidation.xml", u"right", DBE_BAD_DBINFO},
      {"nomodified.xml", u"right", DBE_BAD_DBINFO},
      {"odd.xml", u"right", DBE_BAD_PASSWORD},
      {"nothex.xml", u"right", DBE_BAD_PASSWORD},
      {std::string("good.xml\0.txt", 13), u"right", DBE_BAD_LOCATION},
  };
  // A new connection for each case keeps a document or a proved key from one case out of the next.
  for (const auto& c : cases) {
    CDBConnection connection;
    EXPECT_EQ(Connect(connection, PathOf(c.name), c.master), c.expected) << c.name;
  }
  CDBConnection connection;
  EXPECT_EQ(connection.Connect(nullptr, B(u"right").Get()), DBE_BAD_LOCATION);
}

TEST_F(DBConnectionTest, ConnectStampsInMemoryUntilCommit) {
  const std::string path = PathOf("db.xml");
  {
    CDBConnection connection;
    CreateDatabase(connection, "db.xml");
  }
  const std::string before = ReadFile(path);
  // Moves time on between creation and opening, so that the two stamps can be told apart:
  // 315626635 + 5000 = 315631635 should appear as LastAccess only, while LastModified keeps the
  // time of creation.
  clock_->Set(kCreated + 5000);
  CDBConnection connection;
  ASSERT_EQ(Connect(connection, path, u"secret"), S_OK);
  // Opening has already stamped the access time, yet the file must still match byte for byte.
  EXPECT_EQ(ReadFile(path), before);
  BStr text;
  ASSERT_EQ(connection.GetLastModifiedStr(text.Receive()), S_OK);
  EXPECT_EQ(text.View(), u"Wed Jan 02 02:03:55 1980");
  ASSERT_EQ(connection.Commit(), S_OK);
  EXPECT_EQ(InfoValue(path, "LastModified"), "315626635");
  EXPECT_EQ(InfoValue(path, "LastAccess"), "315631635");
}

TEST_F(DBConnectionTest, TimesAfter2038DoNotWrap) {
  // 2^32 seconds is the first value whose low 32 bits are all zero. A time cut to 32 bits anywhere
  // on the way would come out as 0, that is 1970, instead of 4294967296.
  clock_->Set(int64_t{1} << 32);  // Sun Feb 07 06:28:16 2106
  {
    CDBConnection connection;
    CreateDatabase(connection, "db.xml");
    ASSERT_EQ(connection.CreateKey(B(u"secret").Get(), B(u"Userdata/k").Get(), B(u"v").Get()), S_OK);
    ASSERT_EQ(connection.Commit(), S_OK);
  }
  EXPECT_EQ(InfoValue(PathOf("db.xml"), "LastModified"), "4294967296");
  // A second connection has to read the number back from the file, so parsing and formatting are
  // tested as well as writing.
  CDBConnection connection;
  ASSERT_EQ(Connect(connection, PathOf("db.xml"), u"secret"), S_OK);
  BStr text;
  ASSERT_EQ(connection.GetLastModifiedStr(text.Receive()), S_OK);
  EXPECT_EQ(text.View(), u"Sun Feb 07 06:28:16 2106");
}

TEST_F(DBConnectionTest, LastAccessedTextIsTheCurrentTime) {
  CDBConnection connection;
  CreateDatabase(connection, "db.xml");
  BStr first, second;
  ASSERT_EQ(connection.GetLastAccessedDateStr(first.Receive()), S_OK);
  // No operation on the database runs between the two reads, so the second that separates the
  // texts can come only from the clock.
  clock_->Advance(1);
  ASSERT_EQ(connection.GetLastAccessedDateStr(second.Receive()), S_OK);
  EXPECT_EQ(first.View(), u"Wed Jan 02 02:03:55 1980");
  EXPECT_EQ(second.View(), u"Wed Jan 02 02:03:56 1980");
  EXPECT_EQ(connection.GetLastAccessedDateStr(nullptr), E_POINTER);
}

TEST_F(DBConnectionTest, AuthenticateChecksTheKey) {
  CDBConnection connection;
  CreateDatabase(connection, "db.xml", u"key");
  EXPECT_EQ(connection.Authenticate(B(u"key").Get()), S_OK);
  EXPECT_EQ(connection.Authenticate(B(u"kex").Get()), DBE_BAD_PASSWORD);
  EXPECT_EQ(connection.Authenticate(nullptr), DBE_BAD_PASSWORD);
  // A key proved once proves again, and a wrong one after it is still wrong.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(connection.Authenticate(B(u"key").Get()), S_OK);
    EXPECT_EQ(connection.Authenticate(B(u"key ").Get()), DBE_BAD_PASSWORD);
  }
  EXPECT_EQ(connection.Test(), S_OK);
  EXPECT_EQ(connection.Close(), S_OK);
}

TEST_F(DBConnectionTest, OwnerAndNameAreReadAndWrittenWithEvents) {
  CDBConnection connection;
  CreateDatabase(connection, "db.xml");
  EventRecorder events(&connection);
  connection.SetEventSink(&events);

  BStr owner, name;
  ASSERT_EQ(connection.GetOwner(owner.Receive()), S_OK);
  ASSERT_EQ(connection.GetDBName(name.Receive()), S_OK);
  EXPECT_EQ(owner.View(), u"Unknown");
  EXPECT_EQ(name.View(), u"My Database");
  EXPECT_EQ(events.changed, 0);

  ASSERT_EQ(connection.SetOwner(B(u"Zoë").Get()), S_OK);
  ASSERT_EQ(connection.SetDBName(B(u"Family <db>").Get()), S_OK);
  // One event for each setter. UpdateDBInfo stores both texts and so adds two more, which makes
  // the 4 expected below.
  EXPECT_EQ(events.changed, 2);
  // No master key is needed, and both results are ignored.
  EXPECT_EQ(connection.UpdateDBInfo(nullptr, B(u"Title").Get(), B(u"Ana").Get()), S_OK);
  EXPECT_EQ(events.changed, 4);
  EXPECT_EQ(events.fired_with_lock_held, 0);

  ASSERT_EQ(connection.GetOwner(owner.Receive()), S_OK);
  ASSERT_EQ(connection.GetDBName(name.Receive()), S_OK);
  EXPECT_EQ(owner.View(), u"Ana");
  EXPECT_EQ(name.View(), u"Title");
  EXPECT_EQ(connection.GetOwner(nullptr), E_POINTER);

  // Nothing is saved until Commit; lifecycle calls fire nothing.
  EXPECT_EQ(InfoValue(PathOf("db.xml"), "Owner"), "Unknown");
  ASSERT_EQ(connection.Commit(), S_OK);
  EXPECT_EQ(InfoValue(PathOf("db.xml"), "Owner"), "Ana");
  ASSERT_EQ(connection.Authenticate(B(u"secret").Get()), S_OK);
  EXPECT_EQ(events.changed, 4);
  EXPECT_EQ(events.logout, 0);
}

// The owner and the name are stored in clear. Text that XML cannot hold is refused
// before anything changes; everything else, control characters that XML allows
// included, is kept as given in a file that a strict reader accepts.
TEST_F(DBConnectionTest, OwnerAndNameRefuseTextTheFileCannotHold) {
  CDBConnection connection;
  CreateDatabase(connection, "db.xml");
  ASSERT_EQ(connection.Commit(), S_OK);
  // The manual clock stands still, so a later Commit writes the same stamps. The byte comparison
  // after the refused calls can then differ only if some of the refused text was stored.
  const std::string before = ReadFile(PathOf("db.xml"));
  EventRecorder events(&connection);
  connection.SetEventSink(&events);

  // The two UpdateDBInfo entries pair the bad text with an acceptable one, which must not be
  // stored either: the call is refused whole.
  const struct {
    const char* name;
    std::function<HRESULT(BSTR text)> set;
  } setters[] = {
      {"SetOwner", [&](BSTR text) { return connection.SetOwner(text); }},
      {"SetDBName", [&](BSTR text) { return connection.SetDBName(text); }},
      {"UpdateDBInfo title", [&](BSTR text) { return connection.UpdateDBInfo(nullptr, text, B(u"Ana").Get()); }},
      {"UpdateDBInfo owner", [&](BSTR text) { return connection.UpdateDBInfo(nullptr, B(u"Home").Get(), text); }},
  };
  // The entry with a NUL needs its length, 3 + 1 + 3 = 7, because the literal would otherwise end
  // after "Ana".
  const std::u16string refused[] = {
      u"a\x01", u"\x08", u"\x0B", u"\x0C", u"x\x1F", std::u16string(u"Ana\0Lee", 7), u"\uFFFE", u"end \uFFFF",
  };
  for (const auto& setter : setters) {
    for (const std::u16string& text : refused) {
      SCOPED_TRACE(std::string(setter.name) + " " + testing::PrintToString(Utf16ToUtf8(text)));
      EXPECT_EQ(setter.set(B(text).Get()), DBE_BAD_CHARACTER);
    }
  }
  EXPECT_EQ(events.changed, 0);
  ASSERT_EQ(connection.Commit(), S_OK);
  EXPECT_EQ(ReadFile(PathOf("db.xml")), before);

  // XML turns a literal tab or line break inside an attribute value into a space, so these
  // characters come back only if the writer escapes them. The markup characters and quotes would
  // break the file if written as they are.
  const std::u16string kept = u"Tab\tLF\nCR\r <&>\"' \x7F\x85 \uFFFD \U0010FFFF \xD800";
  ASSERT_EQ(connection.SetOwner(B(kept).Get()), S_OK);
  ASSERT_EQ(connection.SetDBName(B(kept).Get()), S_OK);
  ASSERT_EQ(connection.Commit(), S_OK);
  EXPECT_TRUE(IsStrictXml(ReadFile(PathOf("db.xml"))));
  CDBConnection reopened;
  ASSERT_EQ(Connect(reopened, PathOf("db.xml"), u"secret"), S_OK);
  BStr owner, name;
  ASSERT_EQ(reopened.GetOwner(owner.Receive()), S_OK);
  ASSERT_EQ(reopened.GetDBName(name.Receive()), S_OK);
  const std::u16string expected = Utf8ToUtf16(Utf16ToUtf8(kept));  // the lone surrogate as U+FFFD
  EXPECT_EQ(owner.View(), expected);
  EXPECT_EQ(name.View(), expected);
}

TEST_F(DBConnectionTest, OwnerWithoutDBInfoIsReported) {
  WriteFile(PathOf("bare.xml"), "<TKDB><Userdata/><Webforms/></TKDB>");
  CDBConnection connection;
  // The failed open does not stop later calls from answering: reading and writing the owner
  // afterwards report the same missing DBInfo.
  ASSERT_EQ(Connect(connection, PathOf("bare.xml"), u"x"), DBE_BAD_DBINFO);
  BStr owner;
  EXPECT_EQ(connection.GetOwner(owner.Receive()), DBE_BAD_DBINFO);
  EXPECT_EQ(connection.SetOwner(B(u"x").Get()), DBE_BAD_DBINFO);
}

TEST_F(DBConnectionTest, ChangePasswordRekeysEverythingAndKeepsABackup) {
  CDBConnection connection;
  MakeFilledDatabase(connection);
  EventRecorder events(&connection);
  connection.SetEventSink(&events);
  // Taken before the change, for a byte comparison with the backup.
  const std::string old_file = ReadFile(PathOf("db.xml"));

  // A day later than creation, so the backup's name and the new stamps cannot be confused with the
  // original times.
  clock_->Set(kCreated + 86400);
  ASSERT_EQ(connection.ChangePassword(B(u"old").Get(), B(u"new").Get()), S_OK);
  // A password change announces itself by one logout event and no change events, although it
  // rewrites every key.
  EXPECT_EQ(events.logout, 1);
  EXPECT_EQ(events.changed, 0);
  EXPECT_EQ(events.fired_with_lock_held, 0);
  EXPECT_FALSE(fs::exists(PathOf("temp.xml")));

  // The old file, whole, in the backup folder.
  const std::string backup = PathOf("Backups/backup-" + BackupStamp(kCreated + 86400) + ".xml");
  // Spells the name out in full, so that a change in BackupStamp cannot pass unnoticed by altering
  // both sides alike.
  EXPECT_EQ(backup, PathOf("Backups/backup-Jan-03-02-03-55-1980.xml"));
  EXPECT_EQ(ReadFile(backup), old_file);

  // The connection now works under the new key only.
  ExpectFilledKeys(connection, u"new");
  std::u16string value;
  EXPECT_EQ(Lookup(connection, u"old", u"Userdata/My Bank/CC#", &value), DBE_BAD_PASSWORD);
  EXPECT_EQ(connection.CreateKey(B(u"old").Get(), B(u"Userdata/x").Get(), B(u"y").Get()), DBE_BAD_PASSWORD);

  // The file on disk too, with owner and name carried over, the link kept, and the
  // times of the change.
  CDBConnection reopened;
  EXPECT_EQ(Connect(reopened, PathOf("db.xml"), u"old"), DBE_BAD_PASSWORD);
  ASSERT_EQ(Connect(reopened, PathOf("db.xml"), u"new"), S_OK);
  ExpectFilledKeys(reopened, u"new");
  BStr owner, name;
  ASSERT_EQ(reopened.GetOwner(owner.Receive()), S_OK);
  ASSERT_EQ(reopened.GetDBName(name.Receive()), S_OK);
  EXPECT_EQ(owner.View(), u"Ana Grüße");
  EXPECT_EQ(name.View(), u"Household");
  EXPECT_EQ(InfoValue(PathOf("db.xml"), "LastModified"), std::to_string(kCreated + 86400));
  EXPECT_EQ(InfoValue(PathOf("db.xml"), "LastAccess"), std::to_string(kCreated + 86400));
  Variant listing;
  ASSERT_EQ(reopened.ListKeyValues(B(u"new").Get(), B(u"Userdata").Get(), listing.Receive()), S_OK);
  LONG last = -1;
  ASSERT_EQ(SafeArrayGetUBound(listing->parray, 1, &last), S_OK);
  bool found_link = false;
  // The upper bound is inclusive, hence <=. Column 0 holds the name and column 1 the flags in
  // hexadecimal: "10" is kHasLink (0x10) alone, with neither a value nor children. Searching by
  // name avoids relying on the order of the rows.
  for (LONG row = 0; row <= last; ++row) {
    BStr child, flags;
    LONG name_at[2] = {row, 0}, flags_at[2] = {row, 1};
    SafeArrayGetElement(listing->parray, name_at, child.Receive());
    SafeArrayGetElement(listing->parray, flags_at, flags.Receive());
    if (child.View() == u"Shortcut") found_link = flags.View() == u"10";
  }
  EXPECT_TRUE(found_link);

  // The backup still opens with the old key.
  CDBConnection from_backup;
  // Copies of the old file are of use only if they open without the new password, so the backup is
  // opened as a database in its own right.
  ASSERT_EQ(Connect(from_backup, backup, u"old"), S_OK);
  ExpectFilledKeys(from_backup, u"old");
}

TEST_F(DBConnectionTest, FailedChangePasswordStillSavesPendingChanges) {
  CDBConnection connection;
  MakeFilledDatabase(connection);
  EventRecorder events(&connection);
  connection.SetEventSink(&events);
  // Left uncommitted on purpose. No Commit follows in this test, so the key can reach the disk
  // only through the failed password changes.
  ASSERT_EQ(connection.CreateKey(B(u"old").Get(), B(u"Userdata/pending").Get(), B(u"p").Get()), S_OK);
  EXPECT_EQ(connection.ChangePassword(B(u"wrong").Get(), B(u"new").Get()), DBE_BAD_PASSWORD);
  EXPECT_EQ(connection.ChangePassword(B(u"old").Get(), B(u"").Get()), DBE_BAD_PASSWORD);
  EXPECT_EQ(events.logout, 0);
  EXPECT_EQ(events.changed, 1);

  CDBConnection reopened;
  ASSERT_EQ(Connect(reopened, PathOf("db.xml"), u"old"), S_OK);
  std::u16string value;
  EXPECT_EQ(Lookup(reopened, u"old", u"Userdata/pending", &value), S_OK);
  EXPECT_EQ(value, u"p");
  // Both calls are refused before the old file is copied, so not even the folder is made.
  EXPECT_FALSE(fs::exists(PathOf("Backups")));
  // Change notification is back on after the failures.
  ASSERT_EQ(connection.SetOwner(B(u"x").Get()), S_OK);
  EXPECT_EQ(events.changed, 2);
}

TEST_F(DBConnectionTest, ChangePasswordNeedsAFolder) {
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  CDBConnection connection;
  DWORD error_info = 0;
  ASSERT_EQ(connection.Create(B(u"relative.xml").Get(), B(u"old").Get(), &error_info), S_OK);
  ASSERT_EQ(connection.Connect(B(u"relative.xml").Get(), B(u"old").Get()), S_OK);
  // A bare file name has no folder part under which "Backups" could be placed. The refusal must
  // leave the old key working.
  EXPECT_EQ(connection.ChangePassword(B(u"old").Get(), B(u"new").Get()), DBE_NO_FOLDER);
  EXPECT_EQ(connection.Authenticate(B(u"old").Get()), S_OK);
  fs::current_path(previous);
}

TEST_F(DBConnectionTest, DeeplyNestedAndBrokenNamesAreHandled) {
  CDBConnection creator;
  CreateDatabase(creator, "db.xml", u"k");
  std::string nested;
  // Deep enough that code recursing once per level would be likely to exhaust the stack while
  // parsing, re-keying, saving or freeing the tree.
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) nested += "<T0123456789ABCDEF>";
  for (int i = 0; i < kDepth; ++i) nested += "</T0123456789ABCDEF>";
  // Names of odd length, with characters that are no hexadecimal digits, that are not
  // UTF-8, or empty.
  nested += "<T123/><TZZ-not-hex/><T\xFF\xFE/><T/>";
  std::string file = WithUserdata(ReadFile(PathOf("db.xml")), nested);
  // C3 opens a two-byte UTF-8 sequence, but 28 is "(" and cannot continue it. The owner is
  // therefore expected back as U+FFFD followed by "(".
  WriteFile(PathOf("db.xml"), Replace(file, "value=\"Unknown\"", "value=\"Ana \xC3\x28\""));

  CDBConnection connection;
  ASSERT_EQ(Connect(connection, PathOf("db.xml"), u"k"), S_OK);
  Variant listing;
  ASSERT_EQ(connection.ListKeyValues(B(u"k").Get(), B(u"Userdata").Get(), listing.Receive()), S_OK);
  LONG last = -1;
  SafeArrayGetUBound(listing->parray, 1, &last);
  // The last row is 4, so there are five: the top of the nested chain and the four broken names.
  // Names that cannot be deciphered are still listed.
  EXPECT_EQ(last, 4);
  BStr owner;
  ASSERT_EQ(connection.GetOwner(owner.Receive()), S_OK);
  EXPECT_EQ(owner.View(), u"Ana \uFFFD(");
  ASSERT_EQ(connection.ChangePassword(B(u"k").Get(), B(u"k2").Get()), S_OK);
  ASSERT_EQ(connection.Commit(), S_OK);
  CDBConnection reopened;
  EXPECT_EQ(Connect(reopened, PathOf("db.xml"), u"k2"), S_OK);
}

// Fails each file step of a Commit in turn: the file on disk is always a whole
// database, holding the change exactly when Commit reports success.
TEST_F(DBConnectionTest, CommitUnderInjectedFaultsKeepsAWholeFile) {
  CDBConnection connection;
  MakeFilledDatabase(connection);
  std::u16string committed;  // the value of "Userdata/step" on disk
  for (int step = 1;; ++step) {
    // The value is as many letters long as the step number, "sss" for step 3, so what is found on
    // disk tells which round saved it.
    const std::u16string value(static_cast<size_t>(step), u's');
    ASSERT_EQ(connection.CreateKey(B(u"old").Get(), B(u"Userdata/step").Get(), BStr(value).Get()), S_OK);
    FailFileStepForTesting(step);
    HRESULT hr = connection.Commit();
    bool fired = FileFaultFiredForTesting();
    FailFileStepForTesting(0);
    // Follows the reported result and not the fault, because a step may fail while Commit still
    // succeeds.
    if (SUCCEEDED(hr)) committed = value;

    CDBConnection reader;
    ASSERT_EQ(Connect(reader, PathOf("db.xml"), u"old"), S_OK) << "step " << step;
    ExpectFilledKeys(reader, u"old");
    std::u16string on_disk;
    // Until a first Commit succeeds the key must be absent from the file; from then on it must be
    // found.
    EXPECT_EQ(SUCCEEDED(Lookup(reader, u"old", u"Userdata/step", &on_disk)), !committed.empty());
    EXPECT_EQ(on_disk, committed) << "step " << step;
    if (!fired) {
      EXPECT_EQ(hr, S_OK);
      break;
    }
  }
  EXPECT_GT(committed.size(), 1u);  // some step failed, a later one succeeded
}

// Fails each file step of a password change in turn, each time on a fresh copy: the
// database on disk always opens, under the old key or (once the new file is in place)
// under the new one, with every key.
TEST_F(DBConnectionTest, ChangePasswordUnderInjectedFaultsNeverLosesTheDatabase) {
  {
    CDBConnection maker;
    MakeFilledDatabase(maker);
  }
  const std::string original = ReadFile(PathOf("db.xml"));
  for (int step = 1;; ++step) {
    // Every round restores both the file and the missing folder. The clock does not move, so a
    // backup from an earlier round would have the very name that this round needs.
    fs::remove_all(PathOf("Backups"));
    WriteFile(PathOf("db.xml"), original);
    CDBConnection connection;
    ASSERT_EQ(Connect(connection, PathOf("db.xml"), u"old"), S_OK);
    FailFileStepForTesting(step);
    HRESULT hr = connection.ChangePassword(B(u"old").Get(), B(u"new").Get());
    bool fired = FileFaultFiredForTesting();
    FailFileStepForTesting(0);

    CDBConnection reader;
    // The old key is tried first, and the new one only if that fails. Whichever opens the file
    // must then read every key, so a file with a mix of both would be caught.
    const std::u16string key = SUCCEEDED(Connect(reader, PathOf("db.xml"), u"old")) ? u"old" : u"new";
    if (key == u"new") {
      ASSERT_EQ(Connect(reader, PathOf("db.xml"), u"new"), S_OK) << "step " << step;
    }
    ExpectFilledKeys(reader, key);
    // A reported failure must mean that nothing changed, neither on disk nor in this connection. A
    // success with a fired fault is held only to the checks above.
    if (FAILED(hr)) {
      // The connection still serves the old key.
      EXPECT_EQ(key, u"old") << "step " << step;
      ExpectFilledKeys(connection, u"old");
    }
    if (!fired) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(key, u"new");
      break;
    }
  }
}

// A real write failure: the file size limit stops the write half-way.
TEST_F(DBConnectionTest, CommitThatRunsOutOfSpaceKeepsTheOldFile) {
  CDBConnection connection;
  MakeFilledDatabase(connection);
  ASSERT_EQ(connection.CreateKey(B(u"old").Get(), B(u"Userdata/big").Get(),
                                 BStr(std::u16string(100000, u'x')).Get()),
            S_OK);
  struct sigaction ignore {}, previous_action {};
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
  // limit fails with an error that Commit can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous_action), 0);
  struct rlimit previous_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  struct rlimit small = previous_limit;
  // Only the soft limit is lowered, so that it can be raised again afterwards. 64 KiB is less than
  // the 100000 characters of the new value, so the save cannot fit.
  small.rlim_cur = 64 * 1024;
  // Reading the folder takes a descriptor of its own, but it does so in both counts, so comparing
  // them remains exact.
  const auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto open_before = descriptors();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HRESULT hr = connection.Commit();
  // Restored before the checks, since the limit holds for every file that the process writes.
  setrlimit(RLIMIT_FSIZE, &previous_limit);
  sigaction(SIGXFSZ, &previous_action, nullptr);

  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(descriptors(), open_before) << "the removed temporary is still open, its space still taken";
  CDBConnection reader;
  ASSERT_EQ(Connect(reader, PathOf("db.xml"), u"old"), S_OK);
  ExpectFilledKeys(reader, u"old");
  std::u16string value;
  EXPECT_EQ(Lookup(reader, u"old", u"Userdata/big", &value), DBE_KEY_NOT_FOUND);
  // The database is the only entry left, so the half-written temporary has been removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Saves whose server was killed half-way leave temporaries beside the database: the
// next open of the database removes them, and so does the next save; those of another
// database stay.
TEST_F(DBConnectionTest, AnOpenAndACommitRemoveTemporariesOfKilledSaves) {
  CDBConnection db, other;
  CreateDatabase(db, "db.xml");
  CreateDatabase(other, "other.xml");
  const auto names = [this] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename());
    // Folder entries come in no fixed order; sorting lets two snapshots be compared directly.
    std::sort(found.begin(), found.end());
    return found;
  };
  ASSERT_TRUE(LeaveTemporaryOfACrashedSave(PathOf("other.xml")));
  const std::vector<std::string> with_other = names();
  // The two databases and one temporary of "other.xml". Three more temporaries for "db.xml" make
  // the 6 expected next.
  ASSERT_EQ(with_other.size(), 3u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(LeaveTemporaryOfACrashedSave(PathOf("db.xml")));
  ASSERT_EQ(names().size(), 6u);

  CDBConnection connection;
  ASSERT_EQ(Connect(connection, PathOf("db.xml"), u"wrong"), DBE_BAD_PASSWORD);
  EXPECT_EQ(names().size(), 6u) << "a refused open touches nothing";
  ASSERT_EQ(Connect(connection, PathOf("db.xml"), u"secret"), S_OK);
  // Equal to the earlier snapshot, which shows both halves at once: the three temporaries of
  // "db.xml" are gone and that of "other.xml" is still there.
  EXPECT_EQ(names(), with_other);

  // The connection is already open now, so only the save can clear this one away.
  ASSERT_TRUE(LeaveTemporaryOfACrashedSave(PathOf("db.xml")));
  ASSERT_EQ(connection.Commit(), S_OK);
  EXPECT_EQ(names(), with_other);
}

}  // namespace

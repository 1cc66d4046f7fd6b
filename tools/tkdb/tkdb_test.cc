// Unit tests of tkdb's error names, and end-to-end tests
// that run the real tkdb program against a real TKDBSvr, each test in a TAVISKO_HOME of
// its own where the server has been registered.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "testing/server_processes.h"
#include "testing/test_home.h"
#include "testing/test_program.h"
#include "tools/tkdb/error_names.h"
#include "tools/common/words.h"

extern char** environ;

namespace {

using Words = std::vector<std::string>;

TEST(ErrorNamesTest, NamesServerAndPlatformCodes) {
  struct Case {
    HRESULT code;
    const char* name;
  } cases[] = {
      {DBE_CREATE_CONNECTION, "DBE_CREATE_CONNECTION"},
      {DBE_BAD_PASSWORD, "DBE_BAD_PASSWORD"},
      {DBE_KEY_NOT_FOUND, "DBE_KEY_NOT_FOUND"},
      {DBE_TREE_CHANGED, "DBE_TREE_CHANGED"},
      {DBE_BAD_CHARACTER, "DBE_BAD_CHARACTER"},
      {DBE_VALUE_TOO_LARGE, "DBE_VALUE_TOO_LARGE"},
      {DBE_NAME_TOO_LONG, "DBE_NAME_TOO_LONG"},
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "ERROR_FILE_NOT_FOUND"},
      {HRESULT_FROM_WIN32(ERROR_FILE_EXISTS), "ERROR_FILE_EXISTS"},
      {HRESULT_FROM_WIN32(ERROR_DISK_FULL), "ERROR_DISK_FULL"},
      {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "RPC_S_SERVER_UNAVAILABLE"},
      // The same codes as these system codes keep their usual names.
      {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "E_ACCESSDENIED"},
      {HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), "E_INVALIDARG"},
      {MakeDbError(0x09), "UNKNOWN"},
      {HRESULT_FROM_WIN32(9999), "UNKNOWN"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorName(c.code), c.name);
  EXPECT_EQ(DescribeError(DBE_KEY_NOT_FOUND), "DBE_KEY_NOT_FOUND (0x8063000D)");
  // Every system code that a failed file or socket call becomes has a name.
  for (int error = 1; error < 134; ++error) {
    EXPECT_NE(ErrorName(HRESULT_FROM_WIN32(Win32ErrorFromErrno(error))), "UNKNOWN") << std::strerror(error);
  }
}

using Result = ProgramOutcome;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TkdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result registered = RunProgram(TKDBSVR_PROGRAM, {"/RegServer"});
    ASSERT_EQ(registered.status, 0) << registered.err;
    db_ = home_.path() + "/My Data.xml";
  }

  Result Tkdb(const Words& args, const std::string& input = "") {
    return RunProgram(TKDB_PROGRAM, args, input);
  }
  // Runs tkdb and expects success without a word on stderr; gives its output.
  std::string Succeed(const Words& args, const std::string& input) {
    Result result = Tkdb(args, input);
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err, "") << args[0];
    return result.out;
  }

  // `tkdb watch` of the database with its errors in its output, once it has said that it
  // watches (its sink is advised by then).
  std::unique_ptr<TestProgram> StartWatcher() {
    auto watcher = std::make_unique<TestProgram>(TKDB_PROGRAM, Words{"watch", db_}, TestProgram::Errors::kMerged);
    EXPECT_TRUE(watcher->Write("pw\n"));
    EXPECT_EQ(watcher->ReadLine(), "tkdb: watching; interrupt to stop");
    return watcher;
  }
  // `tkdb shell` with the database open as connection 1 and its key set; *cookie is
  // the open's cookie.
  std::unique_ptr<TestProgram> StartShell(std::string* cookie = nullptr) {
    auto shell = std::make_unique<TestProgram>(TKDB_PROGRAM, Words{"shell"});
    EXPECT_TRUE(shell->Write("open " + QuoteValue(db_) + " pw\n1 key pw\n"));
    std::string opened = shell->ReadLine().value_or("");
    const std::string prefix = "ok cookie=", suffix = " conn=1";
    EXPECT_TRUE(opened.starts_with(prefix) && opened.ends_with(suffix)) << opened;
    if (cookie != nullptr) *cookie = opened.substr(prefix.size(), opened.size() - prefix.size() - suffix.size());
    EXPECT_EQ(shell->ReadLine(), "ok");
    return shell;
  }
  // `out` tells of the password change's backup: a file of the old database in the
  // Backups folder beside it.
  void ExpectBackupTold(const std::string& out) {
    const std::string told = "Password changed; the old database is kept as ";
    ASSERT_EQ(out.rfind(told, 0), 0u) << out;
    ASSERT_TRUE(out.ends_with(".xml\n")) << out;
    const std::string backup = out.substr(told.size(), out.size() - told.size() - 1);
    EXPECT_EQ(backup.rfind(home_.path() + "/Backups/backup-", 0), 0u) << backup;
    EXPECT_TRUE(std::filesystem::is_regular_file(backup)) << backup;
  }

  TestHome home_;
  std::string db_;
};

TEST_F(TkdbTest, CommandsChangeAndShowTheDatabase) {
  EXPECT_EQ(Succeed({"create", db_}, "pw\n"), "Created the database " + db_ + "\n");
  Succeed({"set", db_, "Userdata/My Bank/PIN", "1234"}, "pw\n");
  Succeed({"set", db_, "Userdata/My Bank/Note"}, "pw\nline one\nline two\n");
  Succeed({"set", db_, "Userdata/Empty", "-"}, "pw\n");
  Succeed({"link", db_, "Userdata/Alias", "Userdata/My Bank/PIN"}, "pw\n");

  EXPECT_EQ(Succeed({"get", db_, "Userdata/My Bank/PIN"}, "pw\n"), "1234\n");
  EXPECT_EQ(Succeed({"get", db_, "Userdata/My Bank/Note"}, "pw\n"), "line one\nline two\n");
  EXPECT_EQ(Succeed({"get", db_, "Userdata/Empty"}, "pw\n"), "");
  EXPECT_EQ(Succeed({"ls", db_}, "pw\n"), "1\tMy Bank\n0\tEmpty\n10\tAlias\n");
  EXPECT_EQ(Succeed({"ls", db_, "Userdata/My Bank"}, "pw\n"), "2\tPIN\n2\tNote\n");
  EXPECT_EQ(Succeed({"tree", db_}, "pw\n"), "My Bank\n  PIN (value)\n  Note (value)\nEmpty\nAlias -> Userdata/My Bank/PIN\n");

  Succeed({"rm", db_, "Userdata/My Bank"}, "pw\n");
  EXPECT_EQ(Succeed({"ls", db_}, "pw\n"), "0\tEmpty\n10\tAlias\n");

  Succeed({"owner", db_, "Ann Example"}, "pw\n");
  Succeed({"name", db_, "Household"}, "pw\n");
  EXPECT_EQ(Succeed({"owner", db_}, "pw\n"), "Ann Example\n");
  EXPECT_EQ(Succeed({"name", db_}, "pw\n"), "Household\n");
  std::string info = Succeed({"info", db_}, "pw\n");
  EXPECT_EQ(info.rfind("Name: Household\nOwner: Ann Example\nLast modified: ", 0), 0u) << info;
  EXPECT_NE(info.find("\nLast accessed: "), std::string::npos) << info;

  const std::string changed = Succeed({"passwd", db_}, "pw\nnew secret\n");
  ExpectBackupTold(changed);
  Result old = Tkdb({"name", db_}, "pw\n");
  EXPECT_EQ(old.status, 1);
  EXPECT_EQ(old.err, "tkdb: the password is wrong: DBE_BAD_PASSWORD (0x80630006)\n");
  EXPECT_EQ(Succeed({"name", db_}, "new secret\n"), "Household\n");
}

// A form field named like a tree is a key like any other, and the tree below
// "Webforms" walks through it.
TEST_F(TkdbTest, TreeWalksThroughKeysNamedLikeTheTrees) {
  Succeed({"create", db_}, "pw\n");
  Succeed({"set", db_, "Webforms/example.com/login/Webforms", "field"}, "pw\n");
  Succeed({"set", db_, "Webforms/example.com/login/Userdata/inner", "deeper"}, "pw\n");
  EXPECT_EQ(Succeed({"tree", db_, "Webforms"}, "pw\n"),
            "example.com\n  login\n    Webforms (value)\n    Userdata\n      inner (value)\n");
  EXPECT_EQ(Succeed({"get", db_, "Webforms/example.com/login/Userdata/inner"}, "pw\n"), "deeper\n");

  Succeed({"set", db_, "Userdata/Box/Userdata/inner", "nested"}, "pw\n");
  EXPECT_EQ(Succeed({"tree", db_}, "pw\n"), "Box\n  Userdata\n    inner (value)\n");
  EXPECT_EQ(Succeed({"tree", db_, "Userdata/Box/Userdata"}, "pw\n"), "inner (value)\n");
}

// The tree marks what each key holds; a link to a key that is not there is made, with
// a warning.
TEST_F(TkdbTest, TreeMarksValuesAndLinksAndLinkWarnsOfAMissingTarget) {
  Succeed({"create", db_}, "pw\n");
  Succeed({"set", db_, "Userdata/Folder/Item", "v"}, "pw\n");
  Succeed({"set", db_, "Userdata/Folder", "note"}, "pw\n");
  Succeed({"link", db_, "Userdata/To item", "Userdata/Folder/Item"}, "pw\n");
  Succeed({"set", db_, "Userdata/Both", "v"}, "pw\n");
  Succeed({"link", db_, "Userdata/Both", "Userdata/Folder"}, "pw\n");
  Result dangling = Tkdb({"link", db_, "Userdata/Dangling", "Userdata/Nowhere"}, "pw\n");
  EXPECT_EQ(dangling.status, 0);
  EXPECT_EQ(dangling.err, "tkdb: warning: the target Userdata/Nowhere does not exist\n");
  const std::string tree =
      "Folder (value)\n  Item (value)\nTo item -> Userdata/Folder/Item\nBoth (value) -> Userdata/Folder\n"
      "Dangling -> Userdata/Nowhere\n";
  EXPECT_EQ(Succeed({"tree", db_}, "pw\n"), tree);
  EXPECT_EQ(Succeed({"tree", db_, "Userdata/"}, "pw\n"), tree);
}

// Each failure is told by its cause, with the code after it; the causes that share a
// code are told apart by what is at the path.
TEST_F(TkdbTest, FailuresAndUsageErrorsHaveTheirStatusAndMessage) {
  Succeed({"create", db_}, "pw\n");
  const std::string& home = home_.path();
  const std::string folder = home + "/A folder", not_xml = home + "/notes.txt", no_info = home + "/other.xml",
                    missing = home + "/missing.xml";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::ofstream(not_xml) << "just some notes\n";
  std::ofstream(no_info) << "<?xml version=\"1.0\"?><Tavisko><Userdata/></Tavisko>\n";
  struct Case {
    Words args;
    std::string input;
    int status;
    std::string err;  // empty: any message
  } cases[] = {
      {{"get", db_, "Userdata/x"}, "wrong\n", 1, "tkdb: the password is wrong: DBE_BAD_PASSWORD (0x80630006)\n"},
      {{"get", db_, "Userdata/x"}, "\n", 1, "tkdb: the password is empty: DBE_BAD_PASSWORD (0x80630006)\n"},
      {{"get", db_, "Userdata/x"}, "", 1, "tkdb: no password given\n"},
      {{"get", db_, "Userdata/x"}, "pw\n", 1, "tkdb: there is no key Userdata/x: DBE_KEY_NOT_FOUND (0x8063000D)\n"},
      {{"ls", db_, "/Webforms/x/"}, "pw\n", 1,
       "tkdb: there is no key /Webforms/x/: DBE_KEY_NOT_FOUND (0x8063000D)\n"},
      {{"rm", db_, "Bank/x"}, "pw\n", 1,
       "tkdb: there is no key Bank/x (key paths begin with Userdata/ or Webforms/): DBE_KEY_NOT_FOUND (0x8063000D)\n"},
      {{"tree", db_, "userdata"}, "pw\n", 1,
       "tkdb: there is no key userdata (key paths begin with Userdata/ or Webforms/): DBE_KEY_NOT_FOUND (0x8063000D)\n"},
      {{"set", db_, "Userdata//x", "v"}, "pw\n", 1, "tkdb: the key path Userdata//x has an empty component\n"},
      {{"link", db_, "//Userdata/x", "Userdata"}, "pw\n", 1,
       "tkdb: the key path //Userdata/x has an empty component\n"},
      {{"rm", db_, "Userdata"}, "pw\n", 1, "tkdb: DBE_DELETE_ROOT (0x80630010)\n"},
      {{"owner", db_, "Ann\x01"}, "pw\n", 1, "tkdb: DBE_BAD_CHARACTER (0x8063001D)\n"},
      {{"link", db_, "Userdata/a", "Userdata/\x1F"}, "pw\n", 1, "tkdb: DBE_BAD_CHARACTER (0x8063001D)\n"},
      {{"ls", missing}, "pw\n", 1, "tkdb: there is no file " + missing + ": DBE_BAD_LOCATION (0x80630007)\n"},
      {{"ls", folder}, "pw\n", 1, "tkdb: " + folder + " is a folder: DBE_BAD_LOCATION (0x80630007)\n"},
      {{"ls", not_xml}, "pw\n", 1, "tkdb: " + not_xml + " is not a database: DBE_BAD_LOCATION (0x80630007)\n"},
      {{"ls", no_info}, "pw\n", 1, "tkdb: " + no_info + " is not a database: DBE_BAD_DBINFO (0x8063000A)\n"},
      {{"create", db_}, "pw\n", 1, "tkdb: " + db_ + " already exists: DBE_FILE_WRITE (0x8063000E)\n"},
      {{"create", folder}, "pw\n", 1, "tkdb: " + folder + " is a folder: DBE_FILE_WRITE (0x8063000E)\n"},
      {{"create", home + "/nowhere/new.xml"}, "pw\n", 1,
       "tkdb: there is no folder " + home + "/nowhere: DBE_FILE_WRITE (0x8063000E)\n"},
      {{"create", missing}, "\n", 1, "tkdb: the password is empty: DBE_BAD_PASSWORD (0x80630006)\n"},
      {{}, "", 2, ""},
      {{"frobnicate", db_}, "pw\n", 2, ""},
      {{"get", db_}, "pw\n", 2, ""},
      {{"link", db_, "a", "b", "c"}, "pw\n", 2, ""},
      {{"shell", "extra"}, "", 2, ""},
  };
  for (const Case& c : cases) {
    std::string name = c.args.empty() ? "(none)" : c.args[0];
    Result result = Tkdb(c.args, c.input);
    EXPECT_EQ(result.status, c.status) << name << ": " << result.err;
    if (!c.err.empty()) EXPECT_EQ(result.err, c.err) << name;
    else EXPECT_NE(result.err, "") << name;
  }
  // Nothing was made by the refused commands.
  EXPECT_EQ(Succeed({"ls", db_}, "pw\n"), "");
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(ReadWholeFile(not_xml), "just some notes\n");

  // A database that a client holds open cannot be created again.
  TestProgram shell(TKDB_PROGRAM, {"shell"});
  ASSERT_TRUE(shell.started());
  ASSERT_TRUE(shell.Write("open " + QuoteValue(db_) + " pw\n"));
  ASSERT_TRUE(shell.ReadUntil("\n")) << shell.output();
  EXPECT_EQ(Tkdb({"create", db_}, "pw\n").err, "tkdb: " + db_ + " is open already: DBE_ALREADY_OPEN (0x80630004)\n");
}

// A server that is not registered, whose program is gone, or that does not start.
TEST_F(TkdbTest, ServerFailuresAreToldByTheirCause) {
  // No server runs yet: each tkdb below has to start one.
  Result unregistered = RunProgram(TKDBSVR_PROGRAM, {"/UnregServer"});
  ASSERT_EQ(unregistered.status, 0) << unregistered.err;
  EXPECT_EQ(Tkdb({"ls", db_}, "pw\n").err,
            "tkdb: the database server is not registered (run TKDBSvr /RegServer): REGDB_E_CLASSNOTREG (0x80040154)\n");
  EXPECT_FALSE(std::filesystem::exists(db_));

  // Registered from a copy that is then removed.
  const std::string program = home_.path() + "/server/TKDBSvr";
  ASSERT_TRUE(std::filesystem::create_directory(home_.path() + "/server"));
  ASSERT_TRUE(std::filesystem::copy_file(TKDBSVR_PROGRAM, program));
  Result registered = RunProgram(program.c_str(), {"/RegServer"});
  ASSERT_EQ(registered.status, 0) << registered.err;
  ASSERT_TRUE(std::filesystem::remove(program));
  EXPECT_EQ(Tkdb({"ls", db_}, "pw\n").err,
            "tkdb: the database server program is missing: " + program + ": CO_E_SERVER_EXEC_FAILURE (0x80080005)\n");

  // A program there that exits without serving.
  std::ofstream(program) << "#!/bin/sh\nexit 1\n";
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  EXPECT_EQ(Tkdb({"ls", db_}, "pw\n").err,
            "tkdb: the database server " + program + " did not start: CO_E_SERVER_EXEC_FAILURE (0x80080005)\n");
}

// At a terminal a new password is typed twice without echo, and two different ones are
// refused; the old password of a change is asked for once.
TEST_F(TkdbTest, NewPasswordsAreAskedForTwiceAtATerminal) {
  struct Answer {
    std::string prompt, typed;
  };
  // Runs tkdb on a terminal, typing each answer once its prompt shows; gives the exit
  // status, and what the terminal showed in `shown`.
  auto at_terminal = [](const Words& args, const std::vector<Answer>& answers, std::string* shown) {
    TestProgram program(TKDB_PROGRAM, args, TestProgram::OnTerminal{});
    EXPECT_TRUE(program.started());
    for (const Answer& answer : answers) {
      EXPECT_TRUE(program.ReadUntil(answer.prompt)) << program.output();
      EXPECT_TRUE(program.Write(answer.typed + "\n"));
    }
    EXPECT_TRUE(program.ReadToEnd(std::chrono::minutes(1)));
    *shown = program.output();
    return program.Wait();
  };
  const std::string secret = "s3cret-w0rd", fresh = "fr3sh-w0rd";
  std::string shown;
  EXPECT_EQ(at_terminal({"create", db_}, {{"Password: ", secret}, {"Repeat the password: ", fresh}}, &shown), 1);
  EXPECT_NE(shown.find("tkdb: the passwords do not match"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(db_));

  EXPECT_EQ(at_terminal({"create", db_}, {{"Password: ", secret}, {"Repeat the password: ", secret}}, &shown), 0);
  EXPECT_NE(shown.find("Created the database " + db_), std::string::npos) << shown;
  EXPECT_EQ(shown.find(secret), std::string::npos) << "echoed: " << shown;

  const std::vector<Answer> mismatch = {
      {"Password: ", secret}, {"New password: ", fresh}, {"Repeat the password: ", fresh + "x"}};
  EXPECT_EQ(at_terminal({"passwd", db_}, mismatch, &shown), 1);
  EXPECT_NE(shown.find("tkdb: the passwords do not match"), std::string::npos) << shown;
  EXPECT_EQ(Tkdb({"name", db_}, secret + "\n").status, 0) << "the old password still opens it";

  const std::vector<Answer> change = {
      {"Password: ", secret}, {"New password: ", fresh}, {"Repeat the password: ", fresh}};
  EXPECT_EQ(at_terminal({"passwd", db_}, change, &shown), 0);
  EXPECT_NE(shown.find("Password changed; the old database is kept as " + home_.path() + "/Backups/backup-"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find(fresh), std::string::npos) << "echoed: " << shown;
  EXPECT_EQ(Tkdb({"name", db_}, fresh + "\n").status, 0);
}

// Whether the folder of `db` holds a temporary file of one of its saves.
bool TemporariesBeside(const std::string& db) {
  const std::filesystem::path path(db);
  const std::string prefix = "." + path.filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

// A real failed save: the server's files may not grow past 16 KiB, so a write beyond
// that fails (EFBIG). The command fails with the cause, the file keeps what it had, and
// the shell's free with saving answers with the failed save.
TEST_F(TkdbTest, ASaveThatFailsIsAFailureAndTheFileStaysAsItWas) {
  ASSERT_TRUE(StartServerWithFileSizeLimit(TKDBSVR_PROGRAM, 16 * 1024));
  Succeed({"create", db_}, "pw\n");
  Succeed({"set", db_, "Userdata/Small", "kept"}, "pw\n");
  const std::string big(20000, 'x');

  Result failed = Tkdb({"set", db_, "Userdata/Big"}, "pw\n" + big);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "tkdb: could not save DB: file too large\n");
  EXPECT_EQ(Succeed({"get", db_, "Userdata/Small"}, "pw\n"), "kept\n");
  EXPECT_EQ(Tkdb({"get", db_, "Userdata/Big"}, "pw\n").err,
            "tkdb: there is no key Userdata/Big: DBE_KEY_NOT_FOUND (0x8063000D)\n");

  TestProgram shell(TKDB_PROGRAM, {"shell"});
  ASSERT_TRUE(shell.started());
  ASSERT_TRUE(shell.Write("open " + QuoteValue(db_) + " pw\n"));
  ASSERT_TRUE(shell.ReadUntil("\n")) << shell.output();
  unsigned cookie = 0;
  ASSERT_EQ(std::sscanf(shell.output().c_str(), "ok cookie=%u conn=1", &cookie), 1) << shell.output();
  const std::string free = "free " + std::to_string(cookie) + " 1\n";
  ASSERT_TRUE(shell.Write("1 key pw\n1 set Userdata/Big " + big + "\n" + free + free));
  shell.CloseInput();
  shell.ReadUntil("E_FAIL\n");
  EXPECT_EQ(shell.Wait(), 0);
  EXPECT_EQ(shell.output().substr(shell.output().find('\n') + 1),
            "ok\nok\nerror 0x800700DF ERROR_FILE_TOO_LARGE\nerror 0x80004005 E_FAIL\n")
      << "the failed save ended the open";
  EXPECT_EQ(Succeed({"get", db_, "Userdata/Small"}, "pw\n"), "kept\n");
  EXPECT_FALSE(TemporariesBeside(db_));
  KillServerChildren(TKDBSVR_PROGRAM);
}

// A small file system of this test's own, unmounted again at the end: only where the
// test may mount one (root, allowed a mount namespace of its own).
class FullFileSystem {
 public:
  explicit FullFileSystem(const std::string& folder) : folder_(folder) {
    if (::mkdir(folder.c_str(), 0700) != 0) {
      reason_ = "cannot make the mount point";
    } else if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
      reason_ = std::string("cannot mount a small file system: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  // Writes a file of zeros until the file system is full, and then gives back
  // `room` bytes of it.
  bool Fill(const std::string& name, off_t room) {
    const int fd = ::open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string zeros(4096, '\0');
    off_t written = 0;
    for (ssize_t n; (n = ::write(fd, zeros.data(), zeros.size())) > 0;) written += n;
    const bool full = errno == ENOSPC && written >= room && ::ftruncate(fd, written - room) == 0;
    ::close(fd);
    return full;
  }
  unsigned long FreeBlocks() const {
    struct statvfs info {};
    return ::statvfs(folder_.c_str(), &info) == 0 ? info.f_bfree : 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string reason_;
};

// The disk is full: the save fails with that cause and gives back all the space it
// took, so that once there is room again the same command succeeds.
TEST_F(TkdbTest, ASaveOnAFullDiskFailsAndSucceedsOnceThereIsRoom) {
  FullFileSystem disk(home_.path() + "/small");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string db = home_.path() + "/small/db.xml";
  Succeed({"create", db}, "pw\n");
  // Room for part of the new file (its value alone enciphers to 32 kB).
  ASSERT_TRUE(disk.Fill("filler", 16 * 1024));
  const unsigned long free_blocks = disk.FreeBlocks();
  ASSERT_GT(free_blocks, 0u);

  const std::string value(8000, 'v');
  Result failed = Tkdb({"set", db, "Userdata/Value", value}, "pw\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "tkdb: could not save DB: no space left on device\n");
  EXPECT_EQ(disk.FreeBlocks(), free_blocks) << "the failed save still holds space";
  EXPECT_FALSE(TemporariesBeside(db));

  std::filesystem::remove(home_.path() + "/small/filler");
  Succeed({"set", db, "Userdata/Value", value}, "pw\n");
  EXPECT_EQ(Succeed({"get", db, "Userdata/Value"}, "pw\n"), value + "\n");
}

TEST_F(TkdbTest, HelpDescribesTheCommands) {
  Result result = Tkdb({"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* word : {"create DB", "watch DB", "shell", "H ls KEY", "Exit status"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

// One command line of a shell script and the lines the shell answers it with
// (event lines first, then the reply).
struct Exchange {
  std::string command;
  std::string reply;
};

// Runs `tkdb shell` on `before` (lines that get no reply) and then the exchanges'
// commands, and expects a clean end with exactly the exchanges' answers in order.
void ExpectShellAnswers(const std::vector<Exchange>& exchanges, const std::string& before = "") {
  std::string script = before, expected;
  for (const Exchange& e : exchanges) {
    script += e.command + "\n";
    expected += e.reply + "\n";
  }
  Result result = RunProgram(TKDB_PROGRAM, {"shell"}, script);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

TEST_F(TkdbTest, ShellServesTwoConnectionsAndReportsFailures) {
  const std::string path = QuoteValue(db_);
  const std::vector<Exchange> exchanges = {
      {"create " + path + " pw", "ok cookie=1 conn=1"},
      {"1 key pw", "ok"},
      {"open " + path + " pw", "ok cookie=1 conn=2"},
      {"2 key pw", "ok"},
      {"2 get Userdata/Missing", "error 0x8063000D DBE_KEY_NOT_FOUND"},
      {"2 set Userdata/Folder ''", "ok"},
      {"2 get Userdata/Folder", "ok absent"},
      {"2 set 'Userdata/A b' \"x\\ty\\\"z\"", "ok"},
      {"1 get 'Userdata/A b'", "ok \"x\\ty\\\"z\""},
      {"2 link Userdata/L 'Userdata/A b'", "ok"},
      {"1 ls Userdata", "ok 3 \"Folder\":0 \"A b\":2 \"L\":10"},
      {"1 ls 'Userdata/A b'", "ok 0"},
      {"1 owner", "ok \"Unknown\""},
      {"1 owner 'Ann Example'", "ok"},
      {"2 owner", "ok \"Ann Example\""},
      {"2 name Household", "ok"},
      {"1 name", "ok \"Household\""},
      {"1 auth pw", "ok"},
      {"1 auth wrong", "error 0x80630006 DBE_BAD_PASSWORD"},
      {"2 passwd pw new", "ok"},
      {"1 get Userdata/Folder", "error 0x80630006 DBE_BAD_PASSWORD"},
      {"1 key new", "ok"},
      {"1 get Userdata/Folder", "ok absent"},
      {"1 commit", "ok"},
      {"open " + path + " pw", "error 0x80630006 DBE_BAD_PASSWORD"},
      {"3 get Userdata/Folder", "error 0x80070057 E_INVALIDARG"},
      {"bogus", "error 0x80070057 E_INVALIDARG"},
      {"1 get", "error 0x80070057 E_INVALIDARG"},
      {"1 \"unclosed", "error 0x80070057 E_INVALIDARG"},
      {"release 2", "ok"},
      {"2 get Userdata/Folder", "error 0x80070057 E_INVALIDARG"},
      {"free 1 1", "ok"},
      {"free 1 1", "ok"},
      {"free 1 1", "error 0x80004005 E_FAIL"},
  };
  ExpectShellAnswers(exchanges, "\n");  // an empty line gets no reply

  // Both opens were freed with saving: the file has the new password and the values.
  EXPECT_EQ(Succeed({"get", db_, "Userdata/A b"}, "new\n"), "x\ty\"z\n");
  EXPECT_EQ(Succeed({"owner", db_}, "new\n"), "Ann Example\n");
}

TEST_F(TkdbTest, ShellWritesEventsBeforeTheReplyOfTheCallThatCausedThem) {
  const std::string path = QuoteValue(db_);
  const std::vector<Exchange> exchanges = {
      {"create " + path + " pw", "ok cookie=1 conn=1"},
      {"1 key pw", "ok"},
      {"1 watch", "ok"},
      {"open " + path + " pw", "ok cookie=1 conn=2"},
      {"2 key pw", "ok"},
      {"2 get Userdata/Missing", "error 0x8063000D DBE_KEY_NOT_FOUND"},
      {"2 set Userdata/Folder ''", "event 1 DatabaseChanged\nok"},
      {"2 get Userdata/Folder", "ok absent"},
      {"1 set Userdata/Folder v", "event 1 DatabaseChanged\nok"},
      {"1 unwatch", "ok"},
      {"2 set Userdata/C v", "ok"},
      {"2 watch", "ok"},
      {"1 watch", "ok"},
      // Both handles are the one shared connection object, whose sinks are called in
      // slot order: 2 took the slot that 1's unwatch emptied.
      {"2 owner X", "event 2 DatabaseChanged\nevent 1 DatabaseChanged\nok"},
      {"1 unwatch", "ok"},
      {"2 passwd pw new", "event 2 DatabaseLogoutNow\nok"},
  };
  ExpectShellAnswers(exchanges);
}

// Events reach other processes while they wait: `tkdb watch`, and a shell that is
// between commands, see what two further tkdb processes do.
TEST_F(TkdbTest, EventsReachWatchersInOtherProcesses) {
  Succeed({"create", db_}, "pw\n");
  // Left running with pipes to their input and output, for the commands that wait for
  // events.
  TestProgram watcher(TKDB_PROGRAM, {"watch", db_});
  TestProgram shell(TKDB_PROGRAM, {"shell"});
  ASSERT_TRUE(watcher.started() && shell.started());
  EXPECT_TRUE(watcher.Write("pw\n"));
  EXPECT_TRUE(shell.Write("open " + QuoteValue(db_) + " pw\n1 watch\n"));
  ASSERT_TRUE(shell.ReadUntil("ok\n")) << shell.output();
  // The watcher says nothing before its first event and may not have advised its sink
  // yet, so writes are repeated until it reports one.
  bool changed = false;
  for (int i = 0; i < 100 && !changed; ++i) {
    Succeed({"set", db_, "Userdata/Ping", std::to_string(i)}, "pw\n");
    changed = watcher.ReadUntil("DatabaseChanged\n", std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(changed) << watcher.output();
  EXPECT_TRUE(shell.ReadUntil("event 1 DatabaseChanged\n")) << shell.output();

  Succeed({"passwd", db_}, "pw\nnew\n");
  EXPECT_TRUE(watcher.ReadUntil("DatabaseLogoutNow\n")) << watcher.output();
  EXPECT_TRUE(shell.ReadUntil("event 1 DatabaseLogoutNow\n")) << shell.output();

  shell.CloseInput();
  EXPECT_EQ(shell.Wait(), 0);
  EXPECT_EQ(watcher.Wait(SIGINT), 0);
}

// A watcher that stops answering keeps the server waiting for a bounded time only;
// then it is dropped as if it had died, so its open is freed with saving. Going on
// later, it finds itself disconnected and says so.
TEST_F(TkdbTest, AStoppedWatcherIsDroppedAndLaterFindsItselfDisconnected) {
  Succeed({"create", db_}, "pw\n");
  std::unique_ptr<TestProgram> watcher = StartWatcher();
  std::string cookie;
  std::unique_ptr<TestProgram> shell = StartShell(&cookie);
  ASSERT_TRUE(watcher->Stop());

  // The write waits for the stopped watcher's answer, but not for ever.
  ASSERT_TRUE(shell->Write("1 set Userdata/Kept v\n"));
  ASSERT_EQ(shell->ReadLine(), "ok") << "the server still waits for the stopped watcher";
  // The watcher's share was freed with saving: the shell's free without saving is the
  // last, and the value is in the file.
  ASSERT_TRUE(shell->Write("free " + cookie + " 0\nfree " + cookie + " 0\n"));
  EXPECT_EQ(shell->ReadLine(), "ok");
  EXPECT_EQ(shell->ReadLine(), "error 0x80004005 E_FAIL");
  EXPECT_EQ(Succeed({"get", db_, "Userdata/Kept"}, "pw\n"), "v\n");

  ASSERT_TRUE(watcher->Continue());
  EXPECT_TRUE(watcher->ReadUntil("tkdb: RPC_E_DISCONNECTED (0x80010108)\n")) << watcher->output();
  EXPECT_NE(watcher->output().find("tkdb: lost the connection to the server\n"), std::string::npos)
      << watcher->output();
  EXPECT_EQ(watcher->Wait(), 1);
  // The server serves on.
  EXPECT_EQ(Succeed({"get", db_, "Userdata/Kept"}, "pw\n"), "v\n");
}

// A shell that watches is dropped in the same way; going on, it answers every command
// with the lost connection and still ends well at the end of its input.
TEST_F(TkdbTest, AStoppedShellThatWatchesIsDroppedAndItsCommandsThenFail) {
  Succeed({"create", db_}, "pw\n");
  std::unique_ptr<TestProgram> watching = StartShell();
  ASSERT_TRUE(watching->Write("1 watch\n"));
  ASSERT_EQ(watching->ReadLine(), "ok");
  std::unique_ptr<TestProgram> writer = StartShell();
  ASSERT_TRUE(watching->Stop());
  ASSERT_TRUE(writer->Write("1 set Userdata/A 1\n"));
  ASSERT_EQ(writer->ReadLine(), "ok") << "the server still waits for the stopped shell";

  ASSERT_TRUE(watching->Continue());
  ASSERT_TRUE(watching->Write("1 get Userdata/A\n"));
  EXPECT_TRUE(watching->ReadUntil("error 0x80010108 RPC_E_DISCONNECTED\n")) << watching->output();
  watching->CloseInput();
  EXPECT_EQ(watching->Wait(), 0);
  ASSERT_TRUE(writer->Write("1 get Userdata/A\n"));
  EXPECT_EQ(writer->ReadLine(), "ok \"1\"");
}

// `tkdb watch DB | less` with nobody reading: once the pipe is full the watcher cannot
// answer, and the writer is held up for a bounded time only.
TEST_F(TkdbTest, AWatcherWhoseOutputNobodyReadsIsDroppedOnceThePipeIsFull) {
  Succeed({"create", db_}, "pw\n");
  std::unique_ptr<TestProgram> watcher = StartWatcher();
  constexpr int kPipeBytes = 4096;
  ASSERT_TRUE(watcher->SetOutputCapacity(kPipeBytes));
  std::unique_ptr<TestProgram> shell = StartShell();
  // Each event is a line of 16 bytes; twice as many writes as the pipe holds lines.
  const int writes = 2 * kPipeBytes / 16;
  for (int i = 0; i < writes; ++i) {
    ASSERT_TRUE(shell->Write("1 set Userdata/N " + std::to_string(i) + "\n"));
    ASSERT_EQ(shell->ReadLine(), "ok") << "write " << i;
  }

  // Read at last, the watcher prints what it had, finds itself disconnected and ends.
  EXPECT_TRUE(watcher->ReadUntil("tkdb: RPC_E_DISCONNECTED (0x80010108)\n")) << watcher->output();
  EXPECT_EQ(watcher->Wait(), 1);
  int events = 0;
  for (std::optional<std::string> line; (line = watcher->ReadLine(std::chrono::milliseconds(0))) &&
                                        *line == "DatabaseChanged";) {
    ++events;
  }
  EXPECT_GE(events, kPipeBytes / 16) << "the pipe was full before the watcher was dropped";
  EXPECT_LT(events, writes) << "later events went to nobody";
}

// A watcher that is slow but answers is waited for: the writer's reply comes after the
// event reached it, and it misses nothing.
TEST_F(TkdbTest, ASlowWatcherIsWaitedForAndGetsEveryEventInOrder) {
  Succeed({"create", db_}, "pw\n");
  std::unique_ptr<TestProgram> watcher = StartWatcher();
  std::unique_ptr<TestProgram> shell = StartShell();
  ASSERT_TRUE(watcher->Stop());
  ASSERT_TRUE(shell->Write("1 set Userdata/A 1\n"));
  EXPECT_EQ(shell->ReadLine(std::chrono::milliseconds(300)), std::nullopt) << "the reply waits for the watcher";
  ASSERT_TRUE(watcher->Continue());
  EXPECT_EQ(shell->ReadLine(), "ok");
  EXPECT_EQ(watcher->ReadLine(), "DatabaseChanged");

  ASSERT_TRUE(shell->Write("1 owner Ann\n1 passwd pw new\n"));
  EXPECT_EQ(shell->ReadLine(), "ok");
  EXPECT_EQ(shell->ReadLine(), "ok");
  EXPECT_EQ(watcher->ReadLine(), "DatabaseChanged");
  EXPECT_EQ(watcher->ReadLine(), "DatabaseLogoutNow");
  // Still connected: it ends only when interrupted, and then well.
  EXPECT_EQ(watcher->Wait(SIGINT), 0) << watcher->output();
}

}  // namespace

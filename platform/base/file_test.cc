/*
 * Checks the file functions against real files, folders, links and processes. Each fixture test
 * works below a folder of its own, calls the functions there and then looks at the result through
 * the system: content, mode, entry names and open descriptors. Failures come from an armed fault,
 * an unusual umask or something placed in the way beforehand. Tests about locks, races and
 * permissions fork children, which report through pipes or exit codes. The armed fault and the
 * umask belong to the whole process, so a test has to put them back before the next one runs.
 */
#include "platform/base/file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_crashed_save.h"
#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  // Disarms a fault that was armed but not reached, for instance when a test ended early, so that
  // it cannot strike the next test.
  void TearDown() override { FailFileStepForTesting(0); }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  // A file that cannot be opened reads as an empty string, so the tests compare with content that
  // is not empty.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Follows links, and gives -1 when nothing can be examined, which equals no real mode.
  static int ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  // Names with a leading dot count as well, so a temporary file left behind shows up here.
  size_t EntriesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  // Sorted, because a folder is listed in no particular order.
  std::vector<std::string> NamesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file made as a writer that died would have left it, without a lock.
  static int CreateFileAt(const std::string& path) { return CreateNewFile(path, "x") == ERROR_SUCCESS ? 0 : -1; }
  // The count includes the descriptor that the listing itself opens. It is there in every call, so
  // two counts can still be compared.
  static size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
  }
  // Must stay declared before folder_, which is initialised from it: members are initialised in
  // the order of their declaration.
  TestFolder test_folder_{"tkfile"};
  const std::string folder_ = test_folder_.path();
};

TEST_F(FileTest, ReplaceWritesPrivateFileAndLeavesNoTemporary) {
  std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "first"), ERROR_SUCCESS);
  // The second call replaces an existing file, with far longer content.
  ASSERT_EQ(ReplaceFileAtomically(path, std::string(200000, 'x')), ERROR_SUCCESS);
  EXPECT_EQ(Read(path), std::string(200000, 'x'));
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(FileTest, ReplaceOverALinkReplacesTheLinkNotItsTarget) {
  std::string target = PathOf("elsewhere");
  std::string link = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(target, "keep"), ERROR_SUCCESS);
  // The link has the very name that is to be replaced. Writing through it would change "elsewhere"
  // instead.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(ReplaceFileAtomically(link, "new"), ERROR_SUCCESS);
  EXPECT_EQ(Read(target), "keep");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Read(link), "new");
}

// Fails each step of a replacement in turn: every failure is reported, the old file
// stays whole and no temporary file is left behind, neither named nor open.
TEST_F(FileTest, EveryFailedStepKeepsTheOldFile) {
  std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "old content"), ERROR_SUCCESS);
  // Taken before the first fault, as the level to which every later round must return.
  const size_t descriptors = OpenDescriptors();
  int step = 1;
  // Round n arms the n-th step. Rounds 1 to 4 fail before or at the rename and keep the old
  // content; round 5 hits the folder flush and still succeeds; round 6 runs out of steps, so the
  // fault does not fire and the loop ends.
  for (;; ++step) {
    FailFileStepForTesting(step);
    DWORD error = ReplaceFileAtomically(path, std::string(100000, 'n'));
    // Checked before the loop can end, so the round that succeeds must close its descriptors too.
    EXPECT_EQ(OpenDescriptors(), descriptors) << "step " << step;
    if (!FileFaultFiredForTesting()) {
      EXPECT_EQ(error, ERROR_SUCCESS);
      break;
    }
    // Only the folder flush comes after the rename: the replacement has happened then.
    const bool after_rename = step == 5;
    EXPECT_EQ(error == ERROR_SUCCESS, after_rename) << "step " << step;
    EXPECT_EQ(Read(path), after_rename ? std::string(100000, 'n') : "old content") << "step " << step;
    EXPECT_EQ(EntriesInFolder(), 1u) << "step " << step;
  }
  // Holds as long as the 100000 bytes count as one write step. A change in the number of steps
  // alters this value and the 5 above.
  EXPECT_EQ(step, 6);  // create, write, flush, rename, folder flush
  EXPECT_EQ(Read(path), std::string(100000, 'n'));
}

// Writers in other processes: one killed before its Commit, one alive and waiting
// for a word from the test before it commits.
TEST_F(FileTest, StaleTemporariesAreRemovedAndLivingWritersKeepTheirs) {
  const std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "old"), ERROR_SUCCESS);
  // Leaves the writer open and uncommitted, so its temporary file exists and stays locked.
  auto open_and_write = [](AtomicFileWriter& writer) {
    return writer.Open() == ERROR_SUCCESS && writer.Write("partial", 7) == ERROR_SUCCESS;
  };

  ASSERT_TRUE(LeaveTemporaryOfACrashedSave(path));

  // The child reports on "ready" that its file is open; the test tells it on "go" to commit.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t living = fork();
  if (living == 0) {
    AtomicFileWriter writer(path);
    const char opened = open_and_write(writer) ? 'y' : 'n';
    char word = 0;
    // The read blocks with the writer still alive, which keeps the lock held during the sweep.
    // Exit code 2 means the exchange failed, 1 that the commit did.
    if (::write(ready[1], &opened, 1) != 1 || ::read(go[0], &word, 1) != 1) _exit(2);
    _exit(writer.Commit() == ERROR_SUCCESS ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char opened = 0;
  // Waits for the child's word, so its temporary file is there and locked before anything is
  // counted or swept.
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 'y');
  ::close(ready[0]);
  // Opened after the fork, so the child has no copy of this descriptor. A flock is shared by
  // copies made by fork and would otherwise last until both are closed.
  AtomicFileWriter own(path);  // and one in this process
  ASSERT_TRUE(open_and_write(own));
  // The target, the dead writer's temporary, the child's and this process's own.
  ASSERT_EQ(EntriesInFolder(), 4u);

  EXPECT_EQ(RemoveStaleTemporaryFiles(path), 1);
  EXPECT_EQ(EntriesInFolder(), 3u);
  EXPECT_EQ(RemoveStaleTemporaryFiles(path), 0);
  // Only now may the child commit: its file has lived through two sweeps.
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(living, &status, 0), living);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the living writer's commit failed";
  EXPECT_EQ(own.Commit(), ERROR_SUCCESS);
  EXPECT_EQ(Read(path), "partial");
  // Both commits renamed their temporary over the same target, so no other name remains.
  EXPECT_EQ(NamesInFolder(), std::vector<std::string>{"db.xml"});
}

// Only regular files of this user named as this target's temporaries are removed.
TEST_F(FileTest, TheSweepLeavesEverythingElse) {
  const std::string path = PathOf("db.xml");
  ASSERT_EQ(ReplaceFileAtomically(path, "db"), ERROR_SUCCESS);
  const std::string outside = PathOf("elsewhere");
  ASSERT_EQ(ReplaceFileAtomically(outside, "keep"), ERROR_SUCCESS);
  // Each entry differs from a removable temporary in one respect: its kind, its owner or one part
  // of its name. The name ".db.xmlx." begins like ".db.xml" but lacks the dot after it, and "eeee"
  // has 4 characters where 12 are needed.
  const struct {
    const char* what;
    std::string name;
    std::function<int(const std::string&)> make;  // 0 on success
  } kept[] = {
      {"a link", ".db.xml.aaaaaaaaaaaa.tmp", [&](const std::string& p) { return ::symlink(outside.c_str(), p.c_str()); }},
      {"a folder", ".db.xml.bbbbbbbbbbbb.tmp", [](const std::string& p) { return ::mkdir(p.c_str(), 0700); }},
      {"a pipe", ".db.xml.cccccccccccc.tmp", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600); }},
      {"another file's temporary", ".db.xmlx.dddddddddddd.tmp", &CreateFileAt},
      {"a short suffix", ".db.xml.eeee.tmp", &CreateFileAt},
      {"an upper-case suffix", ".db.xml.FFFFFFFFFFFF.tmp", &CreateFileAt},
      {"another extension", ".db.xml.gggggggggggg.lnk", &CreateFileAt},
      {"no leading dot", "db.xml.hhhhhhhhhhhh.tmp", &CreateFileAt},
      {"another user's", ".db.xml.iiiiiiiiiiii.tmp",
       [](const std::string& p) { return CreateFileAt(p) != 0 ? -1 : ::chown(p.c_str(), 65534, 65534); }},
  };
  // Starts with the one file the sweep should take, which is erased from the list again after the
  // sweep.
  std::vector<std::string> expected = {".db.xml.jjjjjjjjjjjj.tmp"};
  for (const auto& k : kept) {
    // Only root can give a file away.
    if (std::string(k.what) == "another user's" && ::geteuid() != 0) continue;
    ASSERT_EQ(k.make(PathOf(k.name)), 0) << k.what;
    expected.push_back(k.name);
  }
  ASSERT_EQ(CreateFileAt(PathOf(".db.xml.jjjjjjjjjjjj.tmp")), 0);  // a dead writer's
  expected.insert(expected.end(), {"db.xml", "elsewhere"});
  std::sort(expected.begin(), expected.end());
  // Confirms that everything was really put in place; otherwise a missing entry could pass for one
  // the sweep removed.
  ASSERT_EQ(NamesInFolder(), expected);

  EXPECT_EQ(RemoveStaleTemporaryFiles(path), 1);
  expected.erase(std::find(expected.begin(), expected.end(), ".db.xml.jjjjjjjjjjjj.tmp"));
  EXPECT_EQ(NamesInFolder(), expected);
  EXPECT_EQ(Read(outside), "keep");
}

TEST_F(FileTest, CreateNewFileIsExclusiveAndRefusesLinks) {
  std::string path = PathOf("new.xml");
  ASSERT_EQ(CreateNewFile(path, "template"), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(CreateNewFile(path, "again"), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read(path), "template");

  std::string dangling = PathOf("dangling");
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), dangling.c_str()), 0);
  // The link counts as something in the way although it leads nowhere. Following it would have
  // created "nowhere", which the next check rules out.
  EXPECT_EQ(CreateNewFile(dangling, "x"), ERROR_FILE_EXISTS);
  EXPECT_FALSE(fs::exists(PathOf("nowhere")));
}

// The umask may take the owner's own bits away; a file made here is still 0600.
TEST_F(FileTest, FilesAreMode0600WhateverTheUmask) {
  // With this umask a plain create would give mode 0. The old value is restored before the first
  // assertion, so a failure cannot leave it set.
  const mode_t umask_was = ::umask(0777);
  const DWORD created = CreateNewFile(PathOf("new.xml"), "x");
  const DWORD replaced = ReplaceFileAtomically(PathOf("db.xml"), "x");
  ::umask(umask_was);
  ASSERT_EQ(created, ERROR_SUCCESS);
  ASSERT_EQ(replaced, ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(PathOf("new.xml")), 0600);
  EXPECT_EQ(ModeOf(PathOf("db.xml")), 0600);
}

TEST_F(FileTest, FoldersAndDeletion) {
  std::string sub = PathOf("Backups");
  EXPECT_EQ(CreateFolder(sub), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(sub), 0700);
  EXPECT_EQ(CreateFolder(sub), ERROR_ALREADY_EXISTS);
  // A missing parent is an error here, as only one level is made.
  EXPECT_EQ(CreateFolder(PathOf("a/b")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteFile(PathOf("missing")), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(FileExists(PathOf("missing")));
  // True for a folder as well: this asks whether anything is there, FolderExists asks what it is.
  EXPECT_TRUE(FileExists(sub));
  EXPECT_TRUE(FolderExists(sub));
  ASSERT_EQ(ReplaceFileAtomically(PathOf("page.txt"), "x"), ERROR_SUCCESS);
  EXPECT_FALSE(FolderExists(PathOf("page.txt")));
  EXPECT_FALSE(FolderExists(PathOf("missing")));
}

// A move never replaces what is at the target and leaves the file whole under its new
// name; reading is possible only of a file that is there and readable.
TEST_F(FileTest, MovingKeepsWhatIsThereAndReadingNeedsAReadableFile) {
  ASSERT_EQ(CreateNewFile(PathOf("db.xml"), "old"), ERROR_SUCCESS);
  ASSERT_EQ(CreateNewFile(PathOf("taken.xml"), "other"), ERROR_SUCCESS);
  ASSERT_EQ(CreateFolder(PathOf("Backups")), ERROR_SUCCESS);
  EXPECT_EQ(MoveFileNoReplace(PathOf("db.xml"), PathOf("taken.xml")), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read(PathOf("taken.xml")), "other");
  EXPECT_EQ(MoveFileNoReplace(PathOf("db.xml"), PathOf("Missing/db.xml")), ERROR_FILE_NOT_FOUND);
  // Works only because both failed moves above left the source where it was.
  EXPECT_EQ(MoveFileNoReplace(PathOf("db.xml"), PathOf("Backups/db.xml")), ERROR_SUCCESS);
  EXPECT_EQ(Read(PathOf("Backups/db.xml")), "old");
  EXPECT_FALSE(FileExists(PathOf("db.xml")));
  EXPECT_EQ(MoveFileNoReplace(PathOf("db.xml"), PathOf("again.xml")), ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(CanReadFile(PathOf("taken.xml")));
  EXPECT_FALSE(CanReadFile(PathOf("db.xml")));   // gone
  // The system lets a folder be opened read-only, so a successful open alone would not give this
  // answer.
  EXPECT_FALSE(CanReadFile(PathOf("Backups")));  // a folder
  ASSERT_EQ(::chmod(PathOf("taken.xml").c_str(), 0), 0);
  // Root reads whatever the mode says.
  if (::geteuid() != 0) {
    EXPECT_FALSE(CanReadFile(PathOf("taken.xml")));
  }
}

// What stands at a path: a folder (and its mode), a link, a file, or nothing.
std::string Kind(const std::string& path) {
  // Uses lstat, so a link is reported as a link whatever it leads to.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISREG(st.st_mode)) return "file";
  char mode[8];
  // Four octal digits that include the set-id and sticky bits, as in "folder 0700".
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return S_ISDIR(st.st_mode) ? std::string("folder ") + mode : "other";
}

constexpr uid_t kNobody = 65534;

// The result of `call` made by a user whom file permissions bind. Root is not bound by
// them, so as root the call is made by a child process that has become "nobody".
DWORD AsBoundUser(const std::function<DWORD()>& call) {
  if (::geteuid() != 0) return call();
  int result[2];
  if (::pipe(result) != 0) return ERROR_WRITE_FAULT;
  const pid_t child = ::fork();
  if (child == 0) {
    // The group must change first: once the user is no longer root, setgid would be refused.
    DWORD error = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? call() : ERROR_INVALID_HANDLE;
    // The code goes through the pipe because an exit status keeps only 8 bits: 1921 would arrive
    // as 129.
    _exit(::write(result[1], &error, sizeof error) == sizeof error ? 0 : 1);
  }
  ::close(result[1]);
  DWORD error = ERROR_WRITE_FAULT;
  // With the parent's write end closed, a child that dies without answering makes this read end at
  // once instead of waiting forever.
  if (::read(result[0], &error, sizeof error) != sizeof error) error = ERROR_WRITE_FAULT;
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return error;
}

// Each case leaves something below the test's folder, asks for `path` and says what
// must stand at each of `expect` afterwards.
TEST_F(FileTest, PrivateFoldersAreMadeByOneRule) {
  const std::string elsewhere = PathOf("elsewhere");
  // The flag as_bound_user sends the call through AsBoundUser, since root could write to a
  // read-only folder.
  const struct {
    const char* what;
    std::function<void()> make;
    std::string path;
    DWORD error;
    std::vector<std::pair<std::string, std::string>> expect;
    bool needs_root = false;  // only root can give a folder away
    bool as_bound_user = false;
  } cases[] = {
      {"fresh", [] {}, PathOf("p"), ERROR_SUCCESS, {{PathOf("p"), "folder 0700"}}},
      {"parents missing", [] {}, PathOf("p/q/r"), ERROR_SUCCESS,
       {{PathOf("p"), "folder 0700"}, {PathOf("p/q"), "folder 0700"}, {PathOf("p/q/r"), "folder 0700"}}},
      {"trailing separators", [] {}, PathOf("p/q//"), ERROR_SUCCESS, {{PathOf("p/q"), "folder 0700"}}},
      {"existing", [&] { ::mkdir(PathOf("p").c_str(), 0700); }, PathOf("p"), ERROR_SUCCESS,
       {{PathOf("p"), "folder 0700"}}},
      {"existing with another mode, left as it is",
       [&] {
         ::mkdir(PathOf("p").c_str(), 0755);
         ::chmod(PathOf("p").c_str(), 0755);
       },
       PathOf("p"), ERROR_SUCCESS, {{PathOf("p"), "folder 0755"}}},
      {"a file in the way", [&] { CreateFileAt(PathOf("p")); }, PathOf("p"), ERROR_ACCESS_DENIED,
       {{PathOf("p"), "file"}}},
      {"a file above", [&] { CreateFileAt(PathOf("p")); }, PathOf("p/q/r"), ERROR_PATH_NOT_FOUND,
       {{PathOf("p"), "file"}}},
      {"a link to a folder of this user",
       [&] {
         ::mkdir(elsewhere.c_str(), 0750);
         ::symlink(elsewhere.c_str(), PathOf("p").c_str());
       },
       PathOf("p"), ERROR_SUCCESS, {{PathOf("p"), "link"}, {elsewhere, "folder 0750"}}},
      {"a link above, used as it stands",
       [&] {
         ::mkdir(elsewhere.c_str(), 0755);
         ::symlink(elsewhere.c_str(), PathOf("p").c_str());
       },
       PathOf("p/q"), ERROR_SUCCESS, {{PathOf("p"), "link"}, {elsewhere + "/q", "folder 0700"}}},
      {"a link to a file",
       [&] {
         CreateFileAt(elsewhere);
         ::symlink(elsewhere.c_str(), PathOf("p").c_str());
       },
       PathOf("p"), ERROR_ACCESS_DENIED, {{PathOf("p"), "link"}, {elsewhere, "file"}}},
      {"a link to nothing", [&] { ::symlink(elsewhere.c_str(), PathOf("p").c_str()); }, PathOf("p"),
       ERROR_ACCESS_DENIED, {{PathOf("p"), "link"}, {elsewhere, "nothing"}}},
      {"a link to nothing above", [&] { ::symlink(elsewhere.c_str(), PathOf("p").c_str()); }, PathOf("p/q"),
       ERROR_PATH_NOT_FOUND, {{PathOf("p"), "link"}, {elsewhere, "nothing"}}},
      {"a folder of another user",
       [&] {
         ::mkdir(PathOf("p").c_str(), 0700);
         ::chown(PathOf("p").c_str(), kNobody, kNobody);
       },
       PathOf("p"), ERROR_ACCESS_DENIED, {{PathOf("p"), "folder 0700"}}, true},
      {"a link to a folder of another user",
       [&] {
         ::mkdir(elsewhere.c_str(), 0700);
         ::chown(elsewhere.c_str(), kNobody, kNobody);
         ::symlink(elsewhere.c_str(), PathOf("p").c_str());
       },
       PathOf("p"), ERROR_ACCESS_DENIED, {{PathOf("p"), "link"}}, true},
      {"a read-only parent",
       [&] {
         ::chmod(folder_.c_str(), 0755);  // a bound user may enter the test's folder
         ::mkdir(PathOf("p").c_str(), 0555);
         ::chmod(PathOf("p").c_str(), 0555);
       },
       PathOf("p/q/r"), ERROR_ACCESS_DENIED, {{PathOf("p/q"), "nothing"}}, false, true},
      {"an empty path", [] {}, "", ERROR_PATH_NOT_FOUND, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    // The cases reuse the names "p" and "elsewhere" and may change the folder's mode, so each
    // starts from a new, empty folder.
    fs::remove_all(folder_);
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    // Runs before the umask changes, so the folders it makes get the modes it asks for.
    c.make();
    // The umask takes every bit away: the folders made still get 0700.
    const mode_t umask_was = ::umask(0777);
    // A forked child inherits the umask, so it holds for both ways of calling.
    const DWORD error = c.as_bound_user ? AsBoundUser([&] { return CreatePrivateFolders(c.path); })
                                        : CreatePrivateFolders(c.path);
    ::umask(umask_was);
    EXPECT_EQ(error, c.error);
    for (const auto& [path, kind] : c.expect) EXPECT_EQ(Kind(path), kind) << path;
  }
}

TEST_F(FileTest, PrivateFoldersAreMadeByProcessesAtOnce) {
  const std::string path = PathOf("a/b/c/d/e/f");
  std::vector<pid_t> children;
  // Eight processes race for the same six levels. Each must succeed, whether it made a level
  // itself or found that another had just done so.
  for (int i = 0; i < 8; ++i) {
    const pid_t child = ::fork();
    if (child == 0) _exit(CreatePrivateFolders(path) == ERROR_SUCCESS ? 0 : 1);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Kind(path), "folder 0700");
}

// Shared folders follow the same rule; only the mode of those made differs.
TEST_F(FileTest, UserFoldersKeepTheUmask) {
  // 0755 less 027 is 0750: the group loses nothing it had, and others lose read and search.
  const mode_t umask_was = ::umask(027);
  EXPECT_EQ(CreateUserFolders(PathOf("p/q")), ERROR_SUCCESS);
  ::umask(umask_was);
  EXPECT_EQ(Kind(PathOf("p")), "folder 0750");
  EXPECT_EQ(Kind(PathOf("p/q")), "folder 0750");
  ASSERT_EQ(CreateFileAt(PathOf("file")), 0);
  // The same file gives two errors: access denied as the folder asked for, path not found as a
  // folder above it.
  EXPECT_EQ(CreateUserFolders(PathOf("file")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateUserFolders(PathOf("file/q")), ERROR_PATH_NOT_FOUND);
}

}  // namespace

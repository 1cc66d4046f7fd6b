/*
 * Exercises the registry calls end to end against real hive files on disk, from this process, from
 * its threads and from helper processes. Each test gets a home folder of its own through
 * TAVISKO_HOME, which this process reads and its helpers inherit, so the environment variable is
 * what decides which hive a predefined root means. The fixture's small wrappers make the calls and
 * collect the handles to be closed at the end, while many tests put one call per row in a table of
 * lambdas and compare the status. Helper processes run a separate program, and waiting for one to
 * exit makes its writes complete before the test looks at them.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "testing/test_home.h"

namespace {

// A file that cannot be opened reads as an empty string, so a caller that needs content has to
// check the size or compare with known bytes.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates and rewrites the file in place, so it stays the same file on disk. The stream's
// destructor flushes and closes it before the caller goes on.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The mask drops the file type bits and keeps the permissions together with the setuid, setgid and
// sticky bits, so a comparison with 0700 or 0600 also rejects those special bits.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The pointer is into the string itself and lives no longer than it. Bytes("x") in an argument
// list is fine, because the temporary lasts until the whole call has returned.
const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }
// Counts the bytes without the terminator std::string keeps behind them, so "x" is stored as one
// byte.
DWORD Size(const std::string& s) { return static_cast<DWORD>(s.size()); }

// A process running the test helper, with its standard output in a pipe.
class Helper {
 public:
  // Takes the arguments by value because execv wants writable char pointers: argv points into
  // these strings, and the forked child has its own copy of them. The child starts at once and
  // runs beside the test until Wait.
  explicit Helper(std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    args.insert(args.begin(), TKREGISTRY_TEST_HELPER);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_ = ::fork();
    // The child makes the pipe its standard output, then closes both original descriptors. If
    // execv fails it leaves with _exit(127), which skips the exit handlers and static destructors
    // copied from the test process.
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has already closed its write end. Were it still open, the read loop in Wait would
    // block for ever, as a pipe reports its end once every write end is closed.
    out_fd_ = fds[0];
  }
  // Waits for the exit; the exit code, and the output in *out.
  int Wait(std::string* out = nullptr) {
    // The output is drained before waitpid. In the other order, a child that had filled the pipe
    // would block in its write while this process waited for it to exit. Call this once per
    // helper: it closes the descriptor and reaps the process.
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_fd_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ::close(out_fd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    if (out != nullptr) *out = text;
    // A child killed by a signal gives 128 plus the signal number, as shells do; signal 11 gives
    // 139. Such a death therefore differs from the exit code 0 that the tests expect of a good
    // run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
};

// Starts the helper and blocks until it has ended, so whatever it wrote to the registry is done
// when this returns.
int RunHelper(std::vector<std::string> args, std::string* out = nullptr) {
  return Helper(std::move(args)).Wait(out);
}

// Each test has its own TAVISKO_HOME, so it sees a registry of its own.
class RegistryTest : public testing::Test {
 protected:
  // Only names the home. The folder does not have to exist, as the first call that creates a key
  // makes it.
  void SetUp() override { UseHome(root_ + "/home"); }
  // The status of each close is ignored on purpose: the list may hold a handle the test closed
  // itself, or a null one from a failed Create or Open, and both just give ERROR_INVALID_HANDLE.
  void TearDown() override {
    for (HKEY key : open_) RegCloseKey(key);
    unsetenv("TAVISKO_HOME");
  }

  // Switches this process, and each helper started afterwards, to another registry. Tests call it
  // while no thread of theirs is running, because setenv must not race with code that reads the
  // environment.
  void UseHome(const std::string& home) {
    home_ = home;
    setenv("TAVISKO_HOME", home.c_str(), 1);
  }
  // Follows home_, so it names a different file after each UseHome. A caller that needs the
  // earlier path must save it first.
  std::string UserHive() const { return home_ + "/registry/user.db"; }

  // Creates HKCU\path with full access; closed at the end of the test.
  HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS, HKEY root = HKEY_CURRENT_USER) {
    // Missing levels are made too, so Create("Software\\App") also creates "Software". A failure
    // is recorded with EXPECT because ASSERT cannot be used in a function that returns a value;
    // the caller then goes on with a null handle.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    open_.push_back(key);
    return key;
  }
  // Gives a new handle with rights of its own, even when the test already has one to the same key.
  // A missing key is a test failure here; use TryOpen where the status is what matters.
  HKEY Open(const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key), ERROR_SUCCESS) << path;
    open_.push_back(key);
    return key;
  }

  // Stores the text without a terminator, so QueryString gives back exactly the same string. The
  // ASSERT leaves this function but not the test that called it.
  void SetString(HKEY key, const char* name, const std::string& text) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, Bytes(text), Size(text)), ERROR_SUCCESS);
  }
  // Calls through `key` for the tables of what a handle may do: each with buffers of its
  // own, giving the status only; a key a call opens or makes is closed again.
  static LSTATUS TrySet(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, Bytes(text), Size(text));
  }
  // Asks for the size alone, so a value of any length gives success and ERROR_MORE_DATA cannot
  // hide the status being tested.
  static LSTATUS TryQuery(HKEY key, const char* name) {
    DWORD size = 0;
    return RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
  }
  // Looks at index 0, so a usable key without sub-keys gives ERROR_NO_MORE_ITEMS. A table that
  // expects success needs a sub-key in place, with a name of at most 31 bytes.
  static LSTATUS TryEnumKey(HKEY key) {
    char name[32];
    DWORD size = sizeof name;
    return RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  }
  static LSTATUS TryEnumValue(HKEY key) {
    char name[32];
    DWORD size = sizeof name;
    return RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  }
  static LSTATUS TryOpen(HKEY key, const char* path) {
    HKEY opened = nullptr;
    LSTATUS status = RegOpenKeyExA(key, path, 0, KEY_READ, &opened);
    if (status == ERROR_SUCCESS) RegCloseKey(opened);
    return status;
  }
  // Closes the handle but leaves the key it made. A row that succeeds therefore changes the
  // registry for the rows after it.
  static LSTATUS TryCreate(HKEY key, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY made = nullptr;
    LSTATUS status = RegCreateKeyExA(key, path, 0, nullptr, 0, access, nullptr, &made, nullptr);
    if (status == ERROR_SUCCESS) RegCloseKey(made);
    return status;
  }

  // The value's type and data, or the error.
  static LSTATUS Query(HKEY key, const char* name, DWORD* type, std::string* data) {
    // Two calls: the first learns the size, the second fetches the type and data into a buffer of
    // that size. If the first fails, *type and *data keep what the caller put there.
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    std::string buffer(size, '\0');
    status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer.data()),
                              &size);
    // The second call sets size to the length of the data it found, and the string is fitted to
    // that rather than to the first answer.
    buffer.resize(size);
    *data = buffer;
    return status;
  }
  // Folds an error into the returned text, such as "error " and the status number, so one string
  // comparison checks status and data together and a failure message shows the code.
  static std::string QueryString(HKEY key, const char* name) {
    DWORD type = 0;
    std::string data;
    LSTATUS status = Query(key, name, &type, &data);
    return status == ERROR_SUCCESS ? data : "error " + std::to_string(status);
  }

  static std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> names;
    // Room for the longest key name, 255 bytes, and its terminator.
    char name[256];
    for (DWORD i = 0;; ++i) {
      // Has to be set again in each round because the call overwrites it with the name's length.
      // After "Alpha" it would be 5, and "ALPHA2", which needs 7, would then fail with
      // ERROR_MORE_DATA.
      DWORD size = sizeof name;
      LSTATUS status = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      // Every error ends the loop, so an unexpected one is reported once instead of being repeated
      // for ever. Each index is a call of its own, so the list is consistent only while nobody
      // else changes the key.
      if (status != ERROR_SUCCESS) {
        EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
        return names;
      }
      names.emplace_back(name, size);
    }
  }

  // Declared before root_, which is initialised from it; members are initialised in the order of
  // their declaration.
  TestFolder test_folder_{"registry_test"};
  const std::string root_ = test_folder_.path();
  std::string home_;
  // Handles that TearDown closes. A test that gets one straight from RegOpenKeyExA or
  // RegCreateKeyExA adds it here or closes it itself.
  std::vector<HKEY> open_;
};

TEST_F(RegistryTest, ErrorCodes) {
  HKEY app = Create("Software\\App");
  SetString(app, "present", "x");
  HKEY closed = Create("Software\\Closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // Neither a predefined root nor a handle that any call here returned. It must be refused as
  // unknown.
  HKEY bogus = reinterpret_cast<HKEY>(uintptr_t{0x12345678});
  HKEY out = nullptr;
  BYTE data[4];
  DWORD size = sizeof data;
  DWORD reserved = 0;
  char name[64];
  DWORD name_size = sizeof name;

  // The lambdas capture by reference and share out, size and name_size, so they run in table order
  // and see what earlier rows left. A row that opens a key successfully has to close it itself.
  struct Case {
    const char* what;
    std::function<LSTATUS()> call;
    LSTATUS expected;
  } cases[] = {
      {"open missing", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &out); }, ERROR_FILE_NOT_FOUND},
      {"open missing below missing", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "No\\Such\\Key", 0, KEY_READ, &out); }, ERROR_FILE_NOT_FOUND},
      {"open leading backslash", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &out); }, ERROR_BAD_PATHNAME},
      {"open lone backslash", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "\\", 0, KEY_READ, &out); }, ERROR_BAD_PATHNAME},
      {"open empty component", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\App", 0, KEY_READ, &out); }, ERROR_BAD_PATHNAME},
      {"create leading backslash", [&] { return RegCreateKeyExA(HKEY_CURRENT_USER, "\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr); }, ERROR_BAD_PATHNAME},
      {"open trailing backslash", [&] { LSTATUS s = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\App\\", 0, KEY_READ, &out); RegCloseKey(out); return s; }, ERROR_SUCCESS},
      {"open with options", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 1, KEY_READ, &out); }, ERROR_INVALID_PARAMETER},
      {"open without result", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr); }, ERROR_INVALID_PARAMETER},
      {"create reserved", [&] { return RegCreateKeyExA(HKEY_CURRENT_USER, "X", 1, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr); }, ERROR_INVALID_PARAMETER},
      {"create volatile", [&] { return RegCreateKeyExA(HKEY_CURRENT_USER, "X", 0, nullptr, 1, KEY_ALL_ACCESS, nullptr, &out, nullptr); }, ERROR_INVALID_PARAMETER},
      {"open on bogus handle", [&] { return RegOpenKeyExA(bogus, "", 0, KEY_READ, &out); }, ERROR_INVALID_HANDLE},
      {"open on null handle", [&] { return RegOpenKeyExA(nullptr, "", 0, KEY_READ, &out); }, ERROR_INVALID_HANDLE},
      {"query on closed handle", [&] { return RegQueryValueExA(closed, "v", nullptr, nullptr, nullptr, &size); }, ERROR_INVALID_HANDLE},
      {"close closed handle", [&] { return RegCloseKey(closed); }, ERROR_INVALID_HANDLE},
      {"close predefined root", [&] { return RegCloseKey(HKEY_LOCAL_MACHINE); }, ERROR_SUCCESS},
      {"query missing value", [&] { return RegQueryValueExA(app, "absent", nullptr, nullptr, data, &size); }, ERROR_FILE_NOT_FOUND},
      {"query reserved", [&] { return RegQueryValueExA(app, "present", &reserved, nullptr, data, &size); }, ERROR_INVALID_PARAMETER},
      {"query data without size", [&] { return RegQueryValueExA(app, "present", nullptr, nullptr, data, nullptr); }, ERROR_INVALID_PARAMETER},
      {"query nothing wanted", [&] { return RegQueryValueExA(app, "present", nullptr, nullptr, nullptr, nullptr); }, ERROR_SUCCESS},
      {"set reserved", [&] { return RegSetValueExA(app, "v", 1, REG_SZ, data, 1); }, ERROR_INVALID_PARAMETER},
      {"set null data with size", [&] { return RegSetValueExA(app, "v", 0, REG_BINARY, nullptr, 3); }, ERROR_INVALID_PARAMETER},
      {"delete missing value", [&] { return RegDeleteValueA(app, "absent"); }, ERROR_FILE_NOT_FOUND},
      {"delete missing key", [&] { return RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Nope"); }, ERROR_FILE_NOT_FOUND},
      {"delete null sub-key", [&] { return RegDeleteKeyA(app, nullptr); }, ERROR_INVALID_PARAMETER},
      {"delete a root", [&] { return RegDeleteKeyA(HKEY_CLASSES_ROOT, ""); }, ERROR_ACCESS_DENIED},
      {"enum keys reserved", [&] { return RegEnumKeyExA(app, 0, name, &name_size, &reserved, nullptr, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"enum keys without buffer", [&] { return RegEnumKeyExA(app, 0, nullptr, &name_size, nullptr, nullptr, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"enum values without size", [&] { return RegEnumValueA(app, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Earlier rows may have changed both sizes, as they are in-out parameters. Without this reset,
    // a row could fail for a buffer that is too small instead of for the reason it names.
    size = sizeof data;
    name_size = sizeof name;
    EXPECT_EQ(c.call(), c.expected) << c.what;
  }
  // A failed open leaves no handle behind.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &out),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(out, nullptr);
}

TEST_F(RegistryTest, HandlesToRootsAndAcrossThreads) {
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
  open_.push_back(root);
  // The new handle to the root is an ordinary one: unlike the constant it has to be closed, and
  // its rights are the ones asked for.
  EXPECT_NE(root, HKEY_LOCAL_MACHINE);
  HKEY software = Create("Software", KEY_ALL_ACCESS, HKEY_LOCAL_MACHINE);
  SetString(software, "where", "machine");

  // The handle to the root sees the same tree; the roots of one file stay apart.
  HKEY via_root = nullptr;
  ASSERT_EQ(RegOpenKeyExA(root, "SOFTWARE", 0, KEY_READ, &via_root), ERROR_SUCCESS);
  open_.push_back(via_root);
  EXPECT_EQ(QueryString(via_root, "where"), "machine");
  // Three of these roots share machine.db with HKEY_LOCAL_MACHINE and the last has its own file.
  // None may see the "Software" just made, so the trees are separated by root and not just by
  // file.
  for (HKEY other : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(other, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(RegistryHiveFile(HKEY_CURRENT_USER), UserHive());
  EXPECT_EQ(RegistryHiveFile(HKEY_CLASSES_ROOT), home_ + "/registry/machine.db");
  EXPECT_EQ(RegistryHiveFile(via_root), home_ + "/registry/machine.db");

  // A handle opened on one thread works on another.
  LSTATUS status = -1;
  // Joined at once, so status is read after the thread has written it. The value goes in through
  // one handle and is read through another that was opened separately.
  std::thread([&] { status = RegSetValueExA(software, "thread", 0, REG_SZ, Bytes("t"), 1); }).join();
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_EQ(QueryString(via_root, "thread"), "t");
}

TEST_F(RegistryTest, KeysAreCaseInsensitiveAndKeepTheirCase) {
  HKEY first = Create("Software\\MyApp");
  SetString(first, "Setting", "1");

  HKEY again = nullptr;
  // 0 is neither of the two dispositions, so a call that did not fill it in would be noticed.
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\myapp", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &again, &disposition),
            ERROR_SUCCESS);
  open_.push_back(again);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(QueryString(again, "SETTING"), "1");
  // Writing "setting" must overwrite "Setting", not add a second value beside it. The older handle
  // sees the new data, and the enumeration below still shows the name as first written.
  SetString(again, "setting", "2");
  EXPECT_EQ(QueryString(first, "Setting"), "2");

  EXPECT_EQ(SubKeys(Open("software")), std::vector<std::string>{"MyApp"});
  char name[32];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumValueA(first, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, size), "Setting");

  // Only ASCII letters fold; other UTF-8 stays byte for byte.
  Create("Software\\\xC3\x84rger");  // Ärger
  // The capital letter is the bytes C3 84 and the small one C3 A4. Folding touches neither, so
  // this path is a different name, while the Open below keeps C3 84, changes just the case of
  // ASCII letters and finds the key.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\\xC3\xA4RGER", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  Open("SOFTWARE\\\xC3\x84RGER");
}

TEST_F(RegistryTest, ValuesRoundTripByteForByte) {
  HKEY key = Create("Software\\Values");
  std::string big(100000, '\0');
  // The low byte of i * 7 runs through all 256 values before it repeats, as 7 is odd; index 37
  // gives 259, stored as 3. Zeros thus turn up throughout, and data cut at one would be noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  DWORD number = 0xDEADBEEF;
  // Data with zeros inside is built with an explicit length, since a plain literal would end at
  // the first one. "one\0two\0\0" with 9 is two strings, their terminators and the closing zero.
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"sz", REG_SZ, std::string("hello\0", 6)},
      {"sz without terminator", REG_SZ, "bare"},
      {"expand", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
      {"multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
      {"binary", REG_BINARY, std::string("\x00\x01\x00\xFF\x00", 5)},
      {"empty binary", REG_BINARY, ""},
      {"dword", REG_DWORD, std::string(reinterpret_cast<char*>(&number), 4)},
      {"none", REG_NONE, std::string("\0", 1)},
      {"big", REG_BINARY, big},
      {"", REG_SZ, std::string("default\0", 8)},
  };
  for (const Case& c : cases) {
    // Empty data is passed as a null pointer with size 0, the one case in which a null pointer is
    // accepted.
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.empty() ? nullptr : Bytes(c.data),
                             Size(c.data)),
              ERROR_SUCCESS)
        << c.name;
  }
  for (const Case& c : cases) {
    // Both start with values that are wrong for every row, so the checks fail if the call leaves
    // either untouched. With a null buffer the incoming size does not matter.
    DWORD type = 99;
    DWORD size = 12345;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(size, Size(c.data)) << c.name;

    // Four bytes of 0x55 more than the data needs. For "bare" the buffer is 8 bytes, the returned
    // size is 4, and the last four bytes must still be 0x55.
    std::string buffer(c.data.size() + 4, '\x55');
    size = Size(buffer);
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type,
                               reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer.substr(0, size), c.data) << c.name;
    // Nothing is written past the data (no added terminator).
    EXPECT_EQ(buffer.substr(size), "\x55\x55\x55\x55") << c.name;

    // Claims one byte less than needed: "bare" offers 3 and is told 4. The one-byte value offers 0
    // with a real pointer, which must count as too small and not as a question about the size.
    // Empty data is skipped, as 0 - 1 would wrap to the largest DWORD.
    if (!c.data.empty()) {
      size = Size(c.data) - 1;
      EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer.data()), &size),
                ERROR_MORE_DATA)
          << c.name;
      EXPECT_EQ(size, Size(c.data)) << c.name;
    }
  }
  // The default value answers to null and "" alike.
  EXPECT_EQ(QueryString(key, nullptr), std::string("default\0", 8));

  // Overwriting replaces type and data; deleting removes the value.
  ASSERT_EQ(RegSetValueExA(key, "dword", 0, REG_SZ, Bytes("x"), 1), ERROR_SUCCESS);
  DWORD type = 0;
  std::string data;
  EXPECT_EQ(Query(key, "DWORD", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data, "x");
  EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
  // Here type merely receives the size. The value was deleted by the name null and is now missing
  // under "", as both mean the default value.
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, &type), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AccessRightsOfHandles) {
  HKEY writer = Create("Software\\Guarded");
  SetString(writer, "v", "data");
  Create("Software\\Guarded\\Sub");
  // Rights belong to the handle and not to the key: three handles to one key each allow something
  // different, whatever the others were opened with.
  HKEY reader = Open("Software\\Guarded", KEY_READ);
  HKEY setter = Open("Software\\Guarded", KEY_SET_VALUE);
  // The row that creates the existing "Sub" is refused as well, so the right to create is needed
  // even when nothing new would be made. "Sub" is also what lets the enumeration through the
  // reading handle succeed.
  struct Case {
    const char* what;
    std::function<LSTATUS()> call;
    LSTATUS expected;
  } cases[] = {
      {"read: set", [&] { return TrySet(reader, "v", "x"); }, ERROR_ACCESS_DENIED},
      {"read: delete value", [&] { return RegDeleteValueA(reader, "v"); }, ERROR_ACCESS_DENIED},
      {"read: create below", [&] { return TryCreate(reader, "New"); }, ERROR_ACCESS_DENIED},
      {"read: create existing below", [&] { return TryCreate(reader, "Sub", KEY_READ); }, ERROR_ACCESS_DENIED},
      {"read: query", [&] { return TryQuery(reader, "v"); }, ERROR_SUCCESS},
      {"read: enum keys", [&] { return TryEnumKey(reader); }, ERROR_SUCCESS},
      {"set: query", [&] { return TryQuery(setter, "v"); }, ERROR_ACCESS_DENIED},
      {"set: enum keys", [&] { return TryEnumKey(setter); }, ERROR_ACCESS_DENIED},
      {"set: enum values", [&] { return TryEnumValue(setter); }, ERROR_ACCESS_DENIED},
      {"set: create below", [&] { return TryCreate(setter, "New"); }, ERROR_ACCESS_DENIED},
      {"set: set", [&] { return TrySet(setter, "w", "y"); }, ERROR_SUCCESS},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // The refused calls must have had no effect: the value is neither overwritten nor deleted, and
  // "New" does not exist.
  EXPECT_EQ(QueryString(writer, "v"), "data");
  EXPECT_EQ(TryOpen(HKEY_CURRENT_USER, "Software\\Guarded\\New"), ERROR_FILE_NOT_FOUND);
  // Deleting a sub-key needs no rights on the handle.
  EXPECT_EQ(RegDeleteKeyA(reader, "Sub"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubKeysAndTakesValues) {
  HKEY parent = Create("Software\\Parent");
  SetString(parent, "v", "1");
  Create("Software\\Parent\\Child");
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_ACCESS_DENIED);
  // The refusal has to come before anything is removed, so the parent still has its value.
  EXPECT_EQ(QueryString(Open("Software\\Parent"), "v"), "1");

  // The child goes first, because the parent can be deleted only once it has no sub-keys.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_SUCCESS);

  HKEY again = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Parent", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  open_.push_back(again);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // The new key starts empty. If deletion left the values behind, the old "v" could show up here.
  EXPECT_EQ(QueryString(again, "v"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
  // "" deletes the handle's own key.
  EXPECT_EQ(RegDeleteKeyA(again, ""), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(Open("Software")), std::vector<std::string>{});
}

TEST_F(RegistryTest, HandlesOfDeletedKeys) {
  HKEY doomed = Create("Software\\Doomed");
  SetString(doomed, "v", "1");
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Doomed"), ERROR_SUCCESS);
  // A key of the same name made since is another key.
  HKEY successor = Create("Software\\Doomed");
  SetString(successor, "v", "2");

  // The deleted key is noticed before anything else is looked up. Thus querying the missing "w" or
  // opening "Sub" gives ERROR_KEY_DELETED and not ERROR_FILE_NOT_FOUND, though a key now exists at
  // the old path.
  struct Case {
    const char* what;
    std::function<LSTATUS()> call;
  } cases[] = {
      {"query", [&] { return TryQuery(doomed, "v"); }},
      {"query missing", [&] { return TryQuery(doomed, "w"); }},
      {"set", [&] { return TrySet(doomed, "v", "x"); }},
      {"delete value", [&] { return RegDeleteValueA(doomed, "v"); }},
      {"enum keys", [&] { return TryEnumKey(doomed); }},
      {"enum values", [&] { return TryEnumValue(doomed); }},
      {"open itself", [&] { return TryOpen(doomed, ""); }},
      {"open below", [&] { return TryOpen(doomed, "Sub"); }},
      {"create below", [&] { return TryCreate(doomed, "Sub"); }},
      {"delete itself", [&] { return RegDeleteKeyA(doomed, ""); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), ERROR_KEY_DELETED) << c.what;
  // Had the old handle been resolved by its path, "set" would have left "x" here, "delete value"
  // would have removed it and "create below" would have added "Sub".
  EXPECT_EQ(QueryString(successor, "v"), "2");
  EXPECT_EQ(SubKeys(successor), std::vector<std::string>{});
}

TEST_F(RegistryTest, EnumeratesKeysByNameAndValuesBySettingOrder) {
  // Set before the first key is made, so the write time checked below is an exact number.
  ScopedManualClock clock(1700000000);
  HKEY key = Create("Software\\List");
  // Made out of order and in mixed case. Unfolded bytes would put "ALPHA2" before "Alpha", as 'L'
  // sorts before 'l'; folded, "alpha" is a prefix of "alpha2" and comes first.
  for (const char* sub : {"beta", "Alpha", "gamma", "ALPHA2"}) Create(("Software\\List\\" + std::string(sub)).c_str());
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));

  char name[16];
  // Filled with letters, so the string comparison below succeeds only if the call writes the
  // terminator itself.
  std::memset(name, 'x', sizeof name);
  DWORD size = 5;  // "Alpha" without room for the terminator
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  // The exact fit: five letters and the terminator. On return the size is 5, as the terminator is
  // not counted on the way out.
  size = 6;
  char key_class[4] = "abc";
  DWORD class_size = sizeof key_class;
  uint64_t written = 0;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, key_class, &class_size, &written),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "Alpha");
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(key_class, "");
  EXPECT_EQ(class_size, 0u);
  // Moves the start from 1970 back to 1601 by adding 11644473600 seconds, then counts in 100 ns
  // ticks: 13344473600 seconds give 133444736000000000.
  EXPECT_EQ(written, (1700000000ull + 11644473600ull) * 10000000ull);
  size = sizeof name;
  // Four sub-keys have the indices 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExA(key, 4, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  for (const char* value : {"zulu", "alpha", "mike"}) SetString(key, value, value);
  // Overwrites "alpha" in place: the value keeps its spelling and its second position and takes
  // the new data, which the checks below rely on.
  SetString(key, "ALPHA", "overwritten");
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    size = sizeof name;
    DWORD type = 0;
    LSTATUS status = RegEnumValueA(key, i, name, &size, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // An ASSERT, because going on after another error would make this loop endless.
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    names.emplace_back(name, size);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"zulu", "alpha", "mike"}));

  // Data that does not fit: the name, type and needed size come back.
  BYTE data[4];
  DWORD data_size = sizeof data;
  DWORD type = 0;
  size = sizeof name;
  // Index 1 is "alpha", whose data is now the 11 bytes of "overwritten" against a buffer of 4.
  EXPECT_EQ(RegEnumValueA(key, 1, name, &size, nullptr, &type, data, &data_size),
            ERROR_MORE_DATA);
  EXPECT_STREQ(name, "alpha");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data_size, 11u);
  // A name that does not fit changes nothing.
  size = 4;
  // "zulu" needs 5 characters with its terminator and gets 4. The name is checked before the data,
  // so data_size has to stay as it is set here.
  data_size = sizeof data;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, data, &data_size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data_size, sizeof data);
  data_size = sizeof data;
  size = sizeof name;
  // The data is also "zulu", and its 4 bytes fill the 4-byte buffer exactly. Data needs no room
  // for a terminator, whereas the name does.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, data, &data_size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), data_size), "zulu");
}

TEST_F(RegistryTest, NameLengthLimits) {
  HKEY key = Create("Software");
  std::string longest_key(255, 'k');
  std::string too_long_key(256, 'k');
  std::string longest_value(16383, 'v');
  std::string too_long_value(16384, 'v');
  HKEY out = nullptr;
  // Each limit is tried at its last allowed length and one byte beyond. Names that are too long
  // give ERROR_INVALID_PARAMETER even in calls that just look something up, so the length is
  // judged before the search.
  struct Case {
    const char* what;
    std::function<LSTATUS()> call;
    LSTATUS expected;
  } cases[] = {
      {"create 255", [&] { LSTATUS s = RegCreateKeyExA(key, longest_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr); RegCloseKey(out); return s; }, ERROR_SUCCESS},
      {"create 256", [&] { return RegCreateKeyExA(key, too_long_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr); }, ERROR_INVALID_PARAMETER},
      {"create 256 deeper", [&] { return RegCreateKeyExA(key, ("a\\" + too_long_key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr); }, ERROR_INVALID_PARAMETER},
      {"open 256", [&] { return RegOpenKeyExA(key, too_long_key.c_str(), 0, KEY_READ, &out); }, ERROR_INVALID_PARAMETER},
      {"delete 256", [&] { return RegDeleteKeyA(key, too_long_key.c_str()); }, ERROR_INVALID_PARAMETER},
      {"set 16383", [&] { return RegSetValueExA(key, longest_value.c_str(), 0, REG_SZ, Bytes("x"), 1); }, ERROR_SUCCESS},
      {"set 16384", [&] { return RegSetValueExA(key, too_long_value.c_str(), 0, REG_SZ, Bytes("x"), 1); }, ERROR_INVALID_PARAMETER},
      {"query 16384", [&] { return RegQueryValueExA(key, too_long_value.c_str(), nullptr, nullptr, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"delete 16384", [&] { return RegDeleteValueA(key, too_long_value.c_str()); }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // A "a" key was not left behind by the refused deeper path.
  EXPECT_EQ(SubKeys(key), std::vector<std::string>{longest_key});
  EXPECT_EQ(QueryString(key, longest_value.c_str()), "x");
}

TEST_F(RegistryTest, HiveFilesAndFoldersArePrivate) {
  // Two levels of the home are missing, so the folders checked below were all made by the registry
  // calls.
  UseHome(root_ + "/nested/home");
  // With nothing masked, a file or folder created with broad permissions would keep them and fail
  // the checks. The mask applies to the whole process, so it is put back afterwards.
  mode_t old_mask = ::umask(0);  // modes must not depend on the umask
  HKEY user = Create("Software");
  SetString(user, "v", "1");
  HKEY machine = Create("Software", KEY_ALL_ACCESS, HKEY_LOCAL_MACHINE);
  SetString(machine, "v", "1");
  ::umask(old_mask);
  for (const std::string& folder : {root_ + "/nested", home_, home_ + "/registry"}) {
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
  }
  // The -wal files are there because this process still has its connections open; SQLite removes
  // them when the last connection closes.
  for (const char* file : {"user.db", "machine.db", "user.db-wal", "machine.db-wal"}) {
    EXPECT_EQ(ModeOf(home_ + "/registry/" + file), 0600u) << file;
  }
}

// The disk fills while a hive is made: each step of making its file fails in turn. The
// call reports the full disk; once there is room again the registry works, with
// nothing the failed attempt left in the way.
TEST_F(RegistryTest, FullDiskWhileTheHiveIsMade) {
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // A new home for each step, so that the hive is made from nothing every time and the fault
    // meets the same sequence of steps.
    UseHome(root_ + "/full" + std::to_string(step));
    FailFileStepForTesting(step);
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Full", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr);
    // Asked right after the call and before the fault is switched off, so the answer is about this
    // attempt.
    const bool fired = FileFaultFiredForTesting();
    FailFileStepForTesting(0);
    if (key != nullptr) open_.push_back(key);
    // No fault fired, so making the file has fewer steps than this number: the call ran
    // undisturbed and every step has had its turn.
    if (!fired) {
      EXPECT_EQ(status, ERROR_SUCCESS);
      break;
    }
    EXPECT_EQ(status, ERROR_DISK_FULL);
    // The same home is used again without cleaning up, so a half-made file left by the failed
    // attempt would be met here.
    SetString(Create("Software\\Full"), "v", "kept");
    EXPECT_EQ(QueryString(Open("Software\\Full"), "v"), "kept");
    EXPECT_EQ(ModeOf(UserHive()), 0600u);
  }
  // Steps 1 to 3 fail in turn and the fourth attempt finds nothing left to fail. A change in how
  // the file is made changes this number.
  EXPECT_EQ(step, 4);  // create, write, flush
}

TEST_F(RegistryTest, SqlInNamesIsJustText) {
  // Neither text contains a backslash, so each is a single name. Pasted into a statement, the
  // quote would end the string early and the rest would run as SQL.
  const char* evil = "x'); DROP TABLE keys;--";
  const char* evil_value = "'; DELETE FROM vals; --";
  HKEY key = Create((std::string("Software\\") + evil).c_str());
  SetString(key, evil_value, evil);
  SetString(Create("Software\\Other"), "v", "kept");
  EXPECT_EQ(SubKeys(Open("Software")), (std::vector<std::string>{"Other", evil}));
  EXPECT_EQ(QueryString(Open((std::string("SOFTWARE\\") + evil).c_str()), evil_value), evil);
  EXPECT_EQ(QueryString(Open("Software\\Other"), "v"), "kept");
}

TEST_F(RegistryTest, ProcessesSeeEachOthersWrites) {
  HKEY key = Create("Software\\Shared");
  SetString(key, "fromTest", "hello");
  std::string out;
  // The other process asks in capitals, so the case folding has to hold across processes. The
  // output has no zero at its end because SetString stored none.
  EXPECT_EQ(RunHelper({"get", "Software\\Shared", "FROMTEST"}, &out), 0) << out;
  EXPECT_EQ(out, "hello");

  // This thread keeps its connection open: it must still see the other process's
  // writes, a new value and an overwritten one.
  EXPECT_EQ(RunHelper({"set", "Software\\Shared", "fromHelper", "there"}, &out), 0) << out;
  // The helper's "set" stores the terminator with the text, so "there" comes back as 6 bytes,
  // unlike values written by SetString.
  EXPECT_EQ(QueryString(key, "fromHelper"), std::string("there\0", 6));
  EXPECT_EQ(RunHelper({"set", "Software\\Shared", "fromTest", "changed"}, &out), 0) << out;
  EXPECT_EQ(QueryString(key, "fromTest"), std::string("changed\0", 8));
}

// A key that another process deleted and made again is another key: the next open
// here finds the new one, though this thread opened the old one by the same path.
TEST_F(RegistryTest, OpenFindsAKeyThatAnotherProcessMadeAgain) {
  SetString(Create("Software\\Again"), "v", "first");
  EXPECT_EQ(QueryString(Open("Software\\Again"), "v"), "first");
  std::string out;
  ASSERT_EQ(RunHelper({"delete", "Software\\Again"}, &out), 0) << out;
  HKEY gone = nullptr;
  // The open has to consult the hive again: anything this thread remembered about the path from
  // the open above would be out of date now.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Again", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  // Setting a value through the helper also makes the missing key, so this is a new key at the old
  // path.
  ASSERT_EQ(RunHelper({"set", "Software\\Again", "v", "second"}, &out), 0) << out;
  EXPECT_EQ(QueryString(Open("Software\\Again"), "v"), std::string("second\0", 7));
}

// A hive file replaced by a rename over it is the file read from the next open on,
// though this thread still has a connection to the old one. Both files are written by
// other processes, each complete once its writer has ended (a file is replaced whole,
// not while changes of it wait in its write-ahead log).
TEST_F(RegistryTest, OpenReadsAHiveFileRenamedOverTheOldOne) {
  // Kept because UseHome replaces home_, and the test returns to this home once the other file has
  // been written.
  const std::string home = home_;
  UseHome(root_ + "/other");
  std::string out;
  ASSERT_EQ(RunHelper({"set", "Software\\Replaced", "v", "new file"}, &out), 0) << out;
  const std::string other_hive = UserHive();
  UseHome(home);
  ASSERT_EQ(RunHelper({"set", "Software\\Replaced", "v", "old file"}, &out), 0) << out;

  // Opens this thread's connection to the old file. Without it the rename would prove nothing, as
  // the next open would simply be the first.
  EXPECT_EQ(QueryString(Open("Software\\Replaced"), "v"), std::string("old file\0", 9));
  // Both homes lie below root_, so this is a plain rename that swaps the file in one step. A
  // connection that is already open still refers to the old file and does not notice by itself.
  ASSERT_EQ(::rename(other_hive.c_str(), UserHive().c_str()), 0);
  EXPECT_EQ(QueryString(Open("Software\\Replaced"), "v"), std::string("new file\0", 9));
  // A new process has no earlier connection and confirms what the path now holds.
  EXPECT_EQ(RunHelper({"get", "Software\\Replaced", "v"}, &out), 0) << out;
  EXPECT_EQ(out, std::string("new file\0", 9));
}

// Static state of a program or module may read settings while the process ends, after
// the main thread's own connections were closed.
TEST_F(RegistryTest, ReadsFromStaticDestructorsAtExit) {
  SetString(Create("Software\\Shared"), "late", "still here");
  std::string out;
  EXPECT_EQ(RunHelper({"get-at-exit", "Software\\Shared", "late"}, &out), 0) << out;
  EXPECT_EQ(out, "still herestill here");  // the value is stored without a terminator

  // A failure then is told as any failure is: the damaged hive's name, which the first
  // failure kept for this thread, is replaced once more while the process ends.
  UseHome(root_ + "/damaged-home-with-a-name-longer-than-short-strings");
  // No registry call has been made in this home yet, so the folder has to be created by hand.
  std::filesystem::create_directories(std::filesystem::path(UserHive()).parent_path());
  WriteWholeFile(UserHive(), std::string(10000, '\x17'));
  // 1009 is the number of ERROR_BADDB. The program reports it twice and still ends with its own
  // exit code 1; a crash during exit would give 128 or more.
  EXPECT_EQ(RunHelper({"get-at-exit", "Software\\Shared", "late"}, &out), 1) << out;
  EXPECT_EQ(out, "error 1009 in open\nerror 1009 in open\n");
}

TEST_F(RegistryTest, ProcessesStartingTogetherOnANewHive) {
  // All of them find no file and lay it out at once; none may fail.
  std::vector<Helper> helpers;
  helpers.reserve(12);
  // All are started before the first is waited for, so that they overlap. Each has its own key,
  // which makes a lost write show up as a count below 12.
  for (int i = 0; i < 12; ++i) {
    helpers.emplace_back(std::vector<std::string>{"set", "Software\\P" + std::to_string(i), "v", "x"});
  }
  for (Helper& helper : helpers) {
    std::string out;
    EXPECT_EQ(helper.Wait(&out), 0) << out;
  }
  EXPECT_EQ(SubKeys(Open("Software")).size(), 12u);
}

TEST_F(RegistryTest, ReaderProcessWhileWriterProcessLoops) {
  constexpr int kWrites = 200;
  // Writer and reader get the same key and count and start together, so the reader may find
  // neither the hive nor the key at first.
  Helper writer({"count", "Software\\Loop", std::to_string(kWrites)});
  Helper reader({"watch", "Software\\Loop", std::to_string(kWrites)});
  // This process reads as well, from two threads, meanwhile.
  std::vector<std::thread> threads;
  // Both threads change these counters, hence atomics. Failures are counted here and judged after
  // the join, with the last code to explain them.
  std::atomic<int> failures{0};
  std::atomic<LSTATUS> last_failure{ERROR_SUCCESS};
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        HKEY key = nullptr;
        LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Loop", 0, KEY_READ, &key);
        // The writer may not have made the key yet, so this round is no failure.
        if (status == ERROR_FILE_NOT_FOUND) continue;
        if (status != ERROR_SUCCESS) {
          ++failures;
          last_failure = status;
          continue;
        }
        DWORD n = 0;
        // Set in each round, because the call replaces it with the size of the stored data.
        DWORD size = sizeof n;
        status = RegQueryValueExA(key, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(&n), &size);
        // Making the key and setting its value are separate calls, so a reader can find the key
        // while "n" is still missing.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
          ++failures;
          last_failure = status;
        }
        RegCloseKey(key);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string writer_out;
  std::string reader_out;
  EXPECT_EQ(writer.Wait(&writer_out), 0) << writer_out;
  EXPECT_EQ(reader.Wait(&reader_out), 0) << reader_out;
  EXPECT_EQ(failures.load(), 0) << "last error " << last_failure.load();
  // Read after the writer has ended, so the value must be the last one written, 200.
  DWORD n = 0;
  DWORD size = sizeof n;
  EXPECT_EQ(RegQueryValueExA(Open("Software\\Loop"), "n", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&n), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(n, static_cast<DWORD>(kWrites));
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string& hive)> damage;
  } cases[] = {
      {"not a database",
       [](const std::string& hive) {
         std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
         WriteWholeFile(hive, std::string(10000, '\x17') + "garbage");
       }},
      {"corrupt pages",
       [](const std::string& hive) {
         // A real hive, written by another process (so no connection here holds it),
         // with everything after its first page overwritten.
         ASSERT_EQ(RunHelper({"set", "Software\\X", "v", "data"}), 0);
         // The helper's connection was the last one, and closing it moved the log into the main
         // file. Were the log still there, the data could survive outside the file that is damaged
         // next.
         ASSERT_FALSE(std::filesystem::exists(hive + "-wal"));
         std::string bytes = ReadWholeFile(hive);
         // Makes sure that something lies behind the first 4096 bytes. Those are kept, so the file
         // still begins like a real database and the damage appears only when later pages are
         // read.
         ASSERT_GT(bytes.size(), 4096u);
         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = '\xA5';
         WriteWholeFile(hive, bytes);
       }},
      {"another program's database",
       [](const std::string& hive) {
         std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
         // This database is perfectly sound but has someone else's table in it, so SQLite itself
         // reports nothing wrong and the hive has to be recognised by its content.
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A new home per case, so no connection or file from the case before plays a part.
    UseHome(root_ + "/case" + std::to_string(index++));
    const std::string hive = UserHive();
    c.damage(hive);
    // Taken after the damage and before the first registry call, so the comparison below covers
    // opening, creating and setting.
    const std::string before = ReadWholeFile(hive);

    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &out), ERROR_BADDB)
        << c.what;
    EXPECT_EQ(RegistryDamagedHiveFile(), hive) << c.what;
    // Creating is the call that lays out a new hive when there is none. Here it must refuse
    // instead of building one over the damaged file.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &out, nullptr),
              ERROR_BADDB)
        << c.what;
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, Bytes("x"), 1), ERROR_BADDB)
        << c.what;
    EXPECT_EQ(ReadWholeFile(hive), before) << c.what;

    // The other hive is unaffected, and a failure of another kind clears the report.
    HKEY machine = Create("Software", KEY_ALL_ACCESS, HKEY_LOCAL_MACHINE);
    // The calls on the other hive succeeded, and success leaves the report alone. The missing
    // value below is an ordinary failure and empties it.
    EXPECT_EQ(RegistryDamagedHiveFile(), hive);
    EXPECT_EQ(RegDeleteValueA(machine, "absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryDamagedHiveFile(), "");
  }
}

}  // namespace

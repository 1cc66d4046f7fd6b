// One hive: a SQLite file holding one or more key trees, each under a root key row.
// A Hive is one connection, used by one thread at a time; HiveForThisThread keeps one
// per file and thread. Every operation reads the file, and every write is committed
// (and on disk) before it returns; the one thing kept between calls is which key a
// path from a root led to, and only while no connection has changed the file since.
// Errors are Windows error codes; a file that is not an intact hive gives ERROR_BADDB
// and is never written.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/hresult.h"

struct sqlite3;
struct sqlite3_stmt;

using KeyId = int64_t;

// Which file a hive connection reads: a file renamed over the path is another one.
struct HiveFile {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const HiveFile&, const HiveFile&) = default;
};

// One value of a key as stored.
struct StoredValue {
  std::string name;
  DWORD type = 0;
  std::string data;
};

class Hive {
 public:
  // Opens the hive at `path`, creating its folder (0700) and file (0600) when missing;
  // a new file gets the root keys `roots`.
  static DWORD Open(const std::string& path, const std::vector<std::string>& roots,
                    std::unique_ptr<Hive>* hive);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Whether this connection is to the file now at `path` (not one replaced since).
  bool IsFile(const std::string& path) const;
  // The file this connection reads.
  const HiveFile& file() const { return file_; }

  DWORD RootKey(std::string_view root, KeyId* key);

  // The key at `path` below the root key `root`, found as RootKey and OpenKey would.
  // Found keys are remembered by path until the file changes: another connection's
  // commit (SQLite's data version) or a key created or deleted through this one.
  DWORD OpenKeyBelowRoot(std::string_view root, const std::vector<std::string>& path, KeyId* key);

  // The key at `path` below `parent`: ERROR_FILE_NOT_FOUND when missing,
  // ERROR_KEY_DELETED when `parent` itself is gone.
  DWORD OpenKey(KeyId parent, const std::vector<std::string>& path, KeyId* key);
  // Like OpenKey, creating the missing levels; `created` tells whether the last did not
  // exist.
  DWORD CreateKey(KeyId parent, const std::vector<std::string>& path, KeyId* key,
                  bool* created);
  // Deletes the key at `path` below `parent` and its values. ERROR_ACCESS_DENIED when it
  // has sub-keys or is a root.
  DWORD DeleteKey(KeyId parent, const std::vector<std::string>& path);

  DWORD QueryValue(KeyId key, std::string_view name, StoredValue* value);
  DWORD SetValue(KeyId key, std::string_view name, DWORD type, std::string_view data);
  DWORD DeleteValue(KeyId key, std::string_view name);

  // The index-th sub-key in folded-name order and its last write time (seconds since
  // the Unix epoch); ERROR_NO_MORE_ITEMS past the end.
  DWORD EnumKey(KeyId key, DWORD index, std::string* name, int64_t* written);
  // The index-th value in the order values were first set.
  DWORD EnumValue(KeyId key, DWORD index, StoredValue* value);

 private:
  enum Statement : int;
  class Query;
  class Transaction;

  Hive(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  DWORD Prepare();
  DWORD Initialise(const std::vector<std::string>& roots);
  DWORD Execute(const char* sql);
  DWORD SetWalMode();
  DWORD Error(int sqlite_code);
  DWORD KeyExists(KeyId key);
  DWORD FindChild(KeyId parent, const std::string& name, KeyId* child);
  DWORD Touch(KeyId key);
  DWORD FindPath(KeyId parent, const std::vector<std::string>& folded, KeyId* key);
  DWORD DataVersion(int64_t* version);

  sqlite3* db_;
  std::string path_;
  HiveFile file_;
  // Keys found by OpenKeyBelowRoot, by their folded names joined with "\\", valid
  // while the data version is found_version_.
  std::unordered_map<std::string, KeyId> found_;
  int64_t found_version_ = -1;
  std::vector<sqlite3_stmt*> statements_;
  // FindPath's statements by number of names, prepared on first use (null until then).
  std::vector<sqlite3_stmt*> path_statements_;
};

// This thread's connection to the hive at `path` (opened on first use). A damaged
// hive is not kept, so that each call looks at the file again.
// `roots` gives the root keys of a new file; it is called only when the file is opened.
DWORD HiveForThisThread(const std::string& path,
                        const std::function<std::vector<std::string>()>& roots, Hive** hive);
// The same for a call on an open key handle, whose file was checked when the handle was
// opened: this thread's connection to `file` is taken as it is, without looking at the
// path again. Without one, as HiveForThisThread.
DWORD HiveOfHandle(const std::string& path, const HiveFile& file,
                   const std::function<std::vector<std::string>()>& roots, Hive** hive);

#include "platform/registry/hive.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/registry/key_name.h"

namespace {

// Marks a SQLite file as a hive of ours ("TkRg"), so a foreign database is refused
// instead of being written into.
constexpr int64_t kApplicationId = 0x546B5267;
// A busy store makes a call wait this long before it gives up.
constexpr int kBusyTimeoutMs = 5000;
// Connections one thread keeps open at most (tests use a new folder each).
constexpr size_t kMaxHivesPerThread = 8;
// Paths up to this many names are looked up in one statement (one read transaction);
// longer ones a name at a time.
constexpr size_t kMaxPathStatementNames = 16;
// Found keys a connection remembers at most.
constexpr size_t kMaxFoundKeys = 256;

constexpr const char* kSchema[] = {
    // parent is 0 for a root; ids are never reused, so a handle to a deleted key never
    // finds a newer key in its place.
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL, written INTEGER NOT NULL,"
    " UNIQUE(parent, folded))",
    // Rows keep their rowid when overwritten: enumeration follows first setting.
    "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded))",
};

DWORD ErrnoError() { return Win32ErrorFromErrno(errno); }

// Creates an empty hive file (mode 0600, not through a link) unless something is there
// already; SQLite then opens it without creating anything itself. Made by the file
// layer, so a test can fill the disk under it. An empty file left by a failed attempt
// is a new hive to the next one.
DWORD EnsureFile(const std::string& path) {
  DWORD error = CreateNewFile(path, "");
  return error == ERROR_FILE_EXISTS ? ERROR_SUCCESS : error;
}

bool SameFile(const std::string& path, const HiveFile& file) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && HiveFile{st.st_dev, st.st_ino} == file;
}

}  // namespace

enum Hive::Statement : int {
  kBegin,
  kBeginImmediate,
  kCommit,
  kRollback,
  kFindChild,
  kKeyParent,
  kInsertKey,
  kHasChild,
  kDeleteKeyValues,
  kDeleteKeyRow,
  kTouch,
  kQueryValue,
  kSetValue,
  kDeleteValue,
  kEnumKey,
  kEnumValue,
  kDataVersion,
  kStatementCount,
};

namespace {

constexpr const char* kStatements[] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2",
    "SELECT parent FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, folded, written) VALUES(?1, ?2, ?3, ?4)",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "UPDATE keys SET written = ?2 WHERE id = ?1",
    "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2",
    "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND folded = ?2",
    "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2",
    "PRAGMA data_version",
};

}  // namespace

// One use of a prepared statement; resetting it at the end ends its read transaction,
// so the next use sees the file as it is then. Every use binds all its parameters.
class Hive::Query {
 public:
  Query(Hive* hive, Statement which) : stmt_(hive->statements_[which]) {}
  explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Query() { sqlite3_reset(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, int64_t number) {
    sqlite3_bind_int64(stmt_, index, number);
    return *this;
  }
  Query& Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Data as a blob; an empty one is a zero-length blob, never NULL.
  Query& BindBlob(int index, std::string_view data) {
    sqlite3_bind_blob(stmt_, index, data.empty() ? "" : data.data(),
                      static_cast<int>(data.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
  }

 private:
  sqlite3_stmt* stmt_;
};

// A transaction that rolls back unless committed.
class Hive::Transaction {
 public:
  explicit Transaction(Hive* hive) : hive_(hive) {}
  ~Transaction() {
    if (active_) Query(hive_, kRollback).Step();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  DWORD Begin(Statement begin) {
    int rc = Query(hive_, begin).Step();
    if (rc != SQLITE_DONE) return hive_->Error(rc);
    active_ = true;
    return ERROR_SUCCESS;
  }
  DWORD Commit() {
    int rc = Query(hive_, kCommit).Step();
    if (rc != SQLITE_DONE) return hive_->Error(rc);
    active_ = false;
    return ERROR_SUCCESS;
  }

 private:
  Hive* hive_;
  bool active_ = false;
};

DWORD Hive::Open(const std::string& path, const std::vector<std::string>& roots,
                 std::unique_ptr<Hive>* hive) {
  DWORD error = CreatePrivateFolders(SplitPath(path).dir);
  if (error == ERROR_SUCCESS) error = EnsureFile(path);
  if (error != ERROR_SUCCESS) return error;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrnoError();

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  std::unique_ptr<Hive> opened(new Hive(db, path));
  if (rc != SQLITE_OK) return opened->Error(rc);
  opened->file_ = HiveFile{st.st_dev, st.st_ino};
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  error = opened->Initialise(roots);
  if (error == ERROR_SUCCESS) error = opened->Prepare();
  if (error != ERROR_SUCCESS) return error;
  *hive = std::move(opened);
  return ERROR_SUCCESS;
}

Hive::~Hive() {
  for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
  for (sqlite3_stmt* stmt : path_statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

DWORD Hive::Execute(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? ERROR_SUCCESS : Error(rc);
}

namespace {

// Reads the first row's first (and second) number from `sql`.
int ReadNumber(sqlite3* db, const char* sql, int64_t* number, int64_t* second = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *number = sqlite3_column_int64(stmt, 0);
      if (second != nullptr) *second = sqlite3_column_int64(stmt, 1);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

}  // namespace

DWORD Hive::Initialise(const std::vector<std::string>& roots) {
  // These reads come first: a file that is not a database, or is someone else's, is
  // refused before anything writes to it.
  // One statement, so both come from the same moment even while another process is
  // laying out a new file.
  int64_t application = 0;
  int64_t foreign = 0;
  std::string check = "SELECT application_id, application_id <> " +
                      std::to_string(kApplicationId) +
                      " AND (application_id <> 0 OR (SELECT count(*) FROM sqlite_master) > 0)"
                      " FROM pragma_application_id";
  int rc = ReadNumber(db_, check.c_str(), &application, &foreign);
  if (rc != SQLITE_OK) return Error(rc);
  if (foreign != 0) return ERROR_BADDB;

  DWORD error = SetWalMode();
  if (error == ERROR_SUCCESS) error = Execute("PRAGMA synchronous=FULL");
  if (error != ERROR_SUCCESS || application == kApplicationId) return error;

  // A new file: the first connection to get the write lock lays out the tables.
  error = Execute("BEGIN IMMEDIATE");
  if (error != ERROR_SUCCESS) return error;
  rc = ReadNumber(db_, "PRAGMA application_id", &application);
  if (rc != SQLITE_OK) error = Error(rc);
  if (error == ERROR_SUCCESS && application == 0) {
    for (const char* sql : kSchema) {
      if (error == ERROR_SUCCESS) error = Execute(sql);
    }
    std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId);
    if (error == ERROR_SUCCESS) error = Execute(mark.c_str());
    for (const std::string& root : roots) {
      sqlite3_stmt* stmt = nullptr;
      if (error != ERROR_SUCCESS) break;
      rc = sqlite3_prepare_v2(db_, kStatements[kInsertKey], -1, &stmt, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, 0);
        sqlite3_bind_text(stmt, 2, root.c_str(), -1, SQLITE_TRANSIENT);
        std::string folded = FoldName(root);
        sqlite3_bind_text(stmt, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 4, ClockNow());
        rc = sqlite3_step(stmt);
      }
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) error = Error(rc);
    }
  }
  if (error == ERROR_SUCCESS) return Execute("COMMIT");
  Execute("ROLLBACK");
  return error;
}

// Switching a new file to WAL needs it to itself, and SQLite reports a clash at once
// rather than waiting (both sides hold a read lock), so this waits here. Once in WAL
// mode, which the file keeps, the statement changes nothing.
DWORD Hive::SetWalMode() {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
  constexpr int kPauseMs = 5;
  for (int waited = 0; rc == SQLITE_OK; waited += kPauseMs) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if ((rc & 0xFF) != SQLITE_BUSY || waited >= kBusyTimeoutMs) break;
    sqlite3_sleep(kPauseMs);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? ERROR_SUCCESS : Error(rc);
}

DWORD Hive::Prepare() {
  static_assert(std::size(kStatements) == kStatementCount);
  for (const char* sql : kStatements) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Statements fail to compile on a hive that lacks its tables: it is not intact.
    if (rc != SQLITE_OK) return (rc & 0xFF) == SQLITE_ERROR ? ERROR_BADDB : Error(rc);
    statements_.push_back(stmt);
  }
  return ERROR_SUCCESS;
}

DWORD Hive::Error(int sqlite_code) {
  switch (sqlite_code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return ERROR_BADDB;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_TOOBIG: return ERROR_INVALID_PARAMETER;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return ERROR_ACCESS_DENIED;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

bool Hive::IsFile(const std::string& path) const { return SameFile(path, file_); }

DWORD Hive::DataVersion(int64_t* version) {
  Query query(this, kDataVersion);
  int rc = query.Step();
  if (rc != SQLITE_ROW) return Error(rc);
  *version = query.Int(0);
  return ERROR_SUCCESS;
}

DWORD Hive::KeyExists(KeyId key) {
  Query query(this, kKeyParent);
  int rc = query.Bind(1, key).Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Error(rc);
}

DWORD Hive::FindChild(KeyId parent, const std::string& name, KeyId* child) {
  Query query(this, kFindChild);
  int rc = query.Bind(1, parent).Bind(2, FoldName(name)).Step();
  if (rc == SQLITE_ROW) {
    *child = query.Int(0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : Error(rc);
}

DWORD Hive::Touch(KeyId key) {
  Query query(this, kTouch);
  int rc = query.Bind(1, key).Bind(2, ClockNow()).Step();
  return rc == SQLITE_DONE ? ERROR_SUCCESS : Error(rc);
}

DWORD Hive::RootKey(std::string_view root, KeyId* key) {
  DWORD error = FindChild(0, std::string(root), key);
  // Every hive is made with its roots.
  return error == ERROR_FILE_NOT_FOUND ? ERROR_BADDB : error;
}

namespace {

// "SELECT k3.id FROM keys k1 JOIN keys k2 ON k2.parent = k1.id AND k2.folded = ?3 JOIN
// keys k3 ON ... WHERE k1.parent = ?1 AND k1.folded = ?2" for `names` = 3.
std::string PathStatement(size_t names) {
  std::string sql = "SELECT k" + std::to_string(names) + ".id FROM keys k1";
  for (size_t i = 2; i <= names; ++i) {
    std::string k = "k" + std::to_string(i);
    sql += " JOIN keys " + k + " ON " + k + ".parent = k" + std::to_string(i - 1) + ".id AND " + k +
           ".folded = ?" + std::to_string(i + 1);
  }
  return sql + " WHERE k1.parent = ?1 AND k1.folded = ?2";
}

}  // namespace

// Finds the key that the folded names lead to from `parent` in one statement. Anything
// but success (a missing key, a deleted parent, an error) gives ERROR_FILE_NOT_FOUND:
// callers then walk the path a name at a time, which tells these apart.
DWORD Hive::FindPath(KeyId parent, const std::vector<std::string>& folded, KeyId* key) {
  size_t names = folded.size();
  if (names == 0 || names > kMaxPathStatementNames) return ERROR_FILE_NOT_FOUND;
  if (path_statements_.size() < names) path_statements_.resize(names, nullptr);
  sqlite3_stmt*& stmt = path_statements_[names - 1];
  if (stmt == nullptr &&
      sqlite3_prepare_v3(db_, PathStatement(names).c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
          SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return ERROR_FILE_NOT_FOUND;
  }
  Query query(stmt);
  query.Bind(1, parent);
  for (size_t i = 0; i < names; ++i) query.Bind(static_cast<int>(i + 2), folded[i]);
  if (query.Step() != SQLITE_ROW) return ERROR_FILE_NOT_FOUND;
  *key = query.Int(0);
  return ERROR_SUCCESS;
}

DWORD Hive::OpenKeyBelowRoot(std::string_view root, const std::vector<std::string>& path, KeyId* key) {
  size_t length = root.size();
  for (const std::string& name : path) length += 1 + name.size();
  std::string joined;
  joined.reserve(length);
  AppendFoldedName(root, &joined);
  for (const std::string& name : path) {
    joined += '\\';
    AppendFoldedName(name, &joined);
  }
  // Another connection's commit changes the data version; this connection's own
  // changes of keys clear found_ as they happen.
  int64_t version = 0;
  const bool versioned = DataVersion(&version) == ERROR_SUCCESS;
  if (versioned && version != found_version_) {
    found_.clear();
    found_version_ = version;
  }
  if (versioned) {
    if (auto it = found_.find(joined); it != found_.end()) {
      *key = it->second;
      return ERROR_SUCCESS;
    }
  }
  std::vector<std::string> folded{FoldName(root)};
  for (const std::string& name : path) folded.push_back(FoldName(name));
  if (FindPath(0, folded, key) == ERROR_SUCCESS) {
    if (versioned) {
      if (found_.size() >= kMaxFoundKeys) found_.clear();
      found_.emplace(std::move(joined), *key);
    }
    return ERROR_SUCCESS;
  }
  KeyId root_key = 0;
  DWORD error = RootKey(root, &root_key);
  return error == ERROR_SUCCESS ? OpenKey(root_key, path, key) : error;
}

DWORD Hive::OpenKey(KeyId parent, const std::vector<std::string>& path, KeyId* key) {
  // A key found below `parent` proves that `parent` exists too.
  std::vector<std::string> folded;
  for (const std::string& name : path) folded.push_back(FoldName(name));
  if (FindPath(parent, folded, key) == ERROR_SUCCESS) return ERROR_SUCCESS;
  KeyId current = parent;
  for (size_t i = 0; i < path.size(); ++i) {
    DWORD error = FindChild(current, path[i], &current);
    if (error != ERROR_SUCCESS) {
      // A deleted key has no sub-keys, so only the first step can tell.
      if (error == ERROR_FILE_NOT_FOUND && i == 0) {
        DWORD exists = KeyExists(parent);
        if (exists != ERROR_SUCCESS) return exists;
      }
      return error;
    }
  }
  if (path.empty()) {
    DWORD error = KeyExists(parent);
    if (error != ERROR_SUCCESS) return error;
  }
  *key = current;
  return ERROR_SUCCESS;
}

DWORD Hive::CreateKey(KeyId parent, const std::vector<std::string>& path, KeyId* key,
                      bool* created) {
  // Opening what exists needs no write lock.
  *created = false;
  DWORD error = OpenKey(parent, path, key);
  if (error != ERROR_FILE_NOT_FOUND) return error;
  found_.clear();

  Transaction transaction(this);
  error = transaction.Begin(kBeginImmediate);
  if (error == ERROR_SUCCESS) error = KeyExists(parent);
  KeyId current = parent;
  for (const std::string& name : path) {
    if (error != ERROR_SUCCESS) return error;
    error = FindChild(current, name, &current);
    *created = error == ERROR_FILE_NOT_FOUND;
    if (*created) {
      Query insert(this, kInsertKey);
      int rc = insert.Bind(1, current).Bind(2, name).Bind(3, FoldName(name)).Bind(4, ClockNow()).Step();
      error = rc == SQLITE_DONE ? ERROR_SUCCESS : Error(rc);
      current = sqlite3_last_insert_rowid(db_);
    }
  }
  if (error == ERROR_SUCCESS) error = transaction.Commit();
  if (error != ERROR_SUCCESS) return error;
  *key = current;
  return ERROR_SUCCESS;
}

DWORD Hive::DeleteKey(KeyId parent, const std::vector<std::string>& path) {
  found_.clear();
  Transaction transaction(this);
  DWORD error = transaction.Begin(kBeginImmediate);
  KeyId target = parent;
  if (error == ERROR_SUCCESS) error = OpenKey(parent, path, &target);
  if (error != ERROR_SUCCESS) return error;
  {
    Query query(this, kKeyParent);
    int rc = query.Bind(1, target).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Error(rc);
    if (query.Int(0) == 0) return ERROR_ACCESS_DENIED;
  }
  {
    Query query(this, kHasChild);
    int rc = query.Bind(1, target).Step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return Error(rc);
  }
  for (Statement statement : {kDeleteKeyValues, kDeleteKeyRow}) {
    Query query(this, statement);
    int rc = query.Bind(1, target).Step();
    if (rc != SQLITE_DONE) return Error(rc);
  }
  return transaction.Commit();
}

DWORD Hive::QueryValue(KeyId key, std::string_view name, StoredValue* value) {
  {
    Query query(this, kQueryValue);
    int rc = query.Bind(1, key).Bind(2, FoldName(name)).Step();
    if (rc == SQLITE_ROW) {
      value->name = query.Bytes(0);
      value->type = static_cast<DWORD>(query.Int(1));
      value->data = query.Bytes(2);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return Error(rc);
  }
  DWORD error = KeyExists(key);
  return error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error;
}

DWORD Hive::SetValue(KeyId key, std::string_view name, DWORD type, std::string_view data) {
  Transaction transaction(this);
  DWORD error = transaction.Begin(kBeginImmediate);
  if (error == ERROR_SUCCESS) error = KeyExists(key);
  if (error != ERROR_SUCCESS) return error;
  {
    Query query(this, kSetValue);
    query.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, int64_t{type});
    int rc = query.BindBlob(5, data).Step();
    if (rc != SQLITE_DONE) return Error(rc);
  }
  error = Touch(key);
  return error == ERROR_SUCCESS ? transaction.Commit() : error;
}

DWORD Hive::DeleteValue(KeyId key, std::string_view name) {
  Transaction transaction(this);
  DWORD error = transaction.Begin(kBeginImmediate);
  if (error == ERROR_SUCCESS) error = KeyExists(key);
  if (error != ERROR_SUCCESS) return error;
  {
    Query query(this, kDeleteValue);
    int rc = query.Bind(1, key).Bind(2, FoldName(name)).Step();
    if (rc != SQLITE_DONE) return Error(rc);
    if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
  }
  error = Touch(key);
  return error == ERROR_SUCCESS ? transaction.Commit() : error;
}

DWORD Hive::EnumKey(KeyId key, DWORD index, std::string* name, int64_t* written) {
  {
    Query query(this, kEnumKey);
    int rc = query.Bind(1, key).Bind(2, int64_t{index}).Step();
    if (rc == SQLITE_ROW) {
      *name = query.Bytes(0);
      *written = query.Int(1);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return Error(rc);
  }
  DWORD error = KeyExists(key);
  return error == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : error;
}

DWORD Hive::EnumValue(KeyId key, DWORD index, StoredValue* value) {
  {
    Query query(this, kEnumValue);
    int rc = query.Bind(1, key).Bind(2, int64_t{index}).Step();
    if (rc == SQLITE_ROW) {
      value->name = query.Bytes(0);
      value->type = static_cast<DWORD>(query.Int(1));
      value->data = query.Bytes(2);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return Error(rc);
  }
  DWORD error = KeyExists(key);
  return error == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : error;
}

namespace {

using HiveMap = std::map<std::string, std::unique_ptr<Hive>>;

// Set when this thread's connections have been closed at its end. A flag without a
// destructor stays readable after that, so code that runs later on the same thread
// (the main thread's static destructors, after its thread-local ones) is noticed.
thread_local bool t_thread_hives_closed = false;

struct ThreadHives {
  HiveMap hives;
  ~ThreadHives() { t_thread_hives_closed = true; }
};

// The connections of a thread whose own have been closed. They are never closed: such
// code runs while the process ends.
HiveMap& LateHives() {
  static std::mutex mutex;
  static auto* late = new std::map<std::thread::id, HiveMap>;
  std::lock_guard<std::mutex> lock(mutex);
  return (*late)[std::this_thread::get_id()];
}

// This thread's connections by file path.
HiveMap& HivesOfThisThread() {
  thread_local ThreadHives thread_hives;
  return t_thread_hives_closed ? LateHives() : thread_hives.hives;
}

}  // namespace

DWORD HiveOfHandle(const std::string& path, const HiveFile& file,
                   const std::function<std::vector<std::string>()>& roots, Hive** hive) {
  HiveMap& hives = HivesOfThisThread();
  auto it = hives.find(path);
  if (it != hives.end() && it->second->file() == file) {
    *hive = it->second.get();
    return ERROR_SUCCESS;
  }
  return HiveForThisThread(path, roots, hive);
}

DWORD HiveForThisThread(const std::string& path,
                        const std::function<std::vector<std::string>()>& roots, Hive** hive) {
  HiveMap& hives = HivesOfThisThread();
  auto it = hives.find(path);
  // A file replaced or removed since (by another process) is opened again.
  if (it != hives.end() && !it->second->IsFile(path)) {
    hives.erase(it);
    it = hives.end();
  }
  if (it == hives.end()) {
    if (hives.size() >= kMaxHivesPerThread) hives.clear();
    std::unique_ptr<Hive> opened;
    DWORD error = Hive::Open(path, roots(), &opened);
    if (error != ERROR_SUCCESS) return error;
    it = hives.emplace(path, std::move(opened)).first;
  }
  *hive = it->second.get();
  return ERROR_SUCCESS;
}

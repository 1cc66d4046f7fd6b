// Benchmarks of reading a setting the way every component does: open the settings
// key, read one value, close it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/goals.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"

extern char** environ;

namespace {

constexpr DWORD kWalkDepth = 3;

// A private TAVISKO_HOME for the whole run, set before the first registry call and
// removed at exit, with the setting the benchmarks read.
class SettingsHome {
 public:
  static SettingsHome& Get() {
    static SettingsHome home;
    return home;
  }
  ~SettingsHome() { std::filesystem::remove_all(folder_); }

  const std::string& folder() const { return folder_; }
  bool ok() const { return ok_; }

 private:
  SettingsHome() {
    char pattern[] = "/tmp/tkbench-settings.XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("TAVISKO_HOME", folder_.c_str(), 1);
    RegistryKey key;
    RegistryValue depth{std::string(kContentWalkDepth)};
    depth.SetNumber(kWalkDepth);
    ok_ = key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true) && key.Write(depth);
  }

  std::string folder_;
  bool ok_ = false;
};

// What every benchmark iteration does; false when the setting could not be read.
bool ReadSetting() {
  RegistryKey key;
  RegistryValue depth{std::string(kContentWalkDepth)};
  bool read = key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false) && key.Read(depth);
  key.Close();
  return read && depth.number() == kWalkDepth;
}

void ReadSettings(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReadSetting()) {
      state.SkipWithError("setting not read");
      break;
    }
  }
}

void BM_SettingsOpenReadClose(benchmark::State& state) {
  if (!SettingsHome::Get().ok()) return state.SkipWithError("no settings key");
  ReadSettings(state);
}
BENCHMARK(BM_SettingsOpenReadClose);

// The baseline: the same value from a file of our own, (key path, name, data), in WAL
// mode like the store, read with a statement prepared once.
void BM_SqlitePreparedRead(benchmark::State& state) {
  std::string path = SettingsHome::Get().folder() + "/baseline.db";
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string fill =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS settings(path TEXT NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY(path, name));"
      "INSERT OR REPLACE INTO settings VALUES('" + std::string(kSettingsKeyPath) + "', '" +
      std::string(kContentWalkDepth) + "', x'03000000');";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "SELECT data FROM settings WHERE path = ?1 AND name = ?2", -1, &stmt, nullptr) !=
          SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, kSettingsKeyPath.data(), static_cast<int>(kSettingsKeyPath.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, kContentWalkDepth.data(), static_cast<int>(kContentWalkDepth.size()), SQLITE_STATIC);
    DWORD number = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_bytes(stmt, 0) == sizeof number) {
      std::memcpy(&number, sqlite3_column_blob(stmt, 0), sizeof number);
    }
    sqlite3_reset(stmt);
    if (number != kWalkDepth) {
      state.SkipWithError("baseline value not read");
      break;
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_SqlitePreparedRead);
TAVISKO_GOAL("settings_read_vs_prepared_sqlite", "BM_SettingsOpenReadClose", "BM_SqlitePreparedRead", 3.0);

// The writer's write count so far (0 before its first write).
DWORD WriterCount() {
  RegistryKey key;
  RegistryValue count("WriterCount");
  return key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false) && key.Read(count) ? count.number() : 0;
}

// tksettings_writer running on the same hive for as long as this object lives.
class Writer {
 public:
  Writer() {
    char* argv[] = {const_cast<char*>(TKSETTINGS_WRITER), nullptr};
    if (posix_spawn(&pid_, TKSETTINGS_WRITER, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~Writer() {
    if (pid_ == 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Waits until the writer has written once; false when it does not within seconds.
  bool Started() {
    if (pid_ == 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    DWORD first = WriterCount();
    while (WriterCount() == first) {
      if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  pid_t pid_ = 0;
};

void BM_SettingsOpenReadCloseWhileWriting(benchmark::State& state) {
  if (!SettingsHome::Get().ok()) return state.SkipWithError("no settings key");
  Writer writer;
  if (!writer.Started()) return state.SkipWithError("writer did not start");
  DWORD before = WriterCount();
  ReadSettings(state);
  // Shows that the writer kept writing while the reads were measured.
  state.counters["writes"] = WriterCount() - before;
}
BENCHMARK(BM_SettingsOpenReadCloseWhileWriting);
TAVISKO_GOAL("settings_read_while_writing", "BM_SettingsOpenReadCloseWhileWriting", "BM_SettingsOpenReadClose", 2.0);

}  // namespace

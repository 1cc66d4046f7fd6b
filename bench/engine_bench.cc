// Benchmarks of the database engine, each against a baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/goals.h"
#include "dbserver/engine/db_connection.h"
#include "platform/com/safearray.h"
#include "shared/cipher/value_cipher.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kMaster[] = u"bench master key";
constexpr int kBigFolder = 100000;
constexpr int kSmallFolder = 10;
constexpr int kListed = 10000;

// Pads to six digits, so 5 gives K000005. Exactly seven characters are copied, so i must stay
// within 0 to 999999; 1000000 would be cut to K100000 and collide with another key.
std::u16string KeyName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "K%06d", i);
  return std::u16string(name, name + 7);
}

// Databases made once per run in a private folder:
//   big.xml   - Userdata/Big with 100,000 keys, Userdata/Small with 10, Userdata/List
//               with 10,000 (about 13 MB)
class BenchData {
 public:
  static BenchData& Get() {
    static BenchData data;
    return data;
  }
  ~BenchData() { fs::remove_all(folder_); }

  const std::string& big() const { return big_; }
  // Only builds a path; what is written there goes with the folder at exit.
  std::string Scratch(const std::string& name) const { return folder_ + "/" + name; }

 private:
  BenchData() {
    char pattern[] = "/tmp/tkbench.XXXXXX";
    folder_ = mkdtemp(pattern);
    big_ = folder_ + "/big.xml";
    CDBConnection db;
    DWORD error_info = 0;
    BStr location = BStr::FromUtf8(big_), master(kMaster);
    db.Create(location.Get(), master.Get(), &error_info);
    db.Connect(location.Get(), master.Get());
    // Small with a count of 10 gets Userdata/Small/K000000 to K000009, each holding "value of "
    // and its own name.
    auto fill = [&](const std::u16string& folder, int count) {
      for (int i = 0; i < count; ++i) {
        BStr key(folder + u"/" + KeyName(i)), value(u"value of " + KeyName(i));
        db.CreateKey(master.Get(), key.Get(), value.Get());
      }
    };
    fill(u"Userdata/Big", kBigFolder);
    fill(u"Userdata/Small", kSmallFolder);
    fill(u"Userdata/List", kListed);
    // Comes after all 110,010 keys, because the benchmarks open, parse and copy the file, not this
    // connection.
    db.Commit();
  }

  std::string folder_;
  std::string big_;
};

// One connection on the big database, shared by the lookup benchmarks.
CDBConnection& OpenBig() {
  // Connected once by the first caller. BenchData::Get() finishes inside this initialiser, so at
  // exit the connection is destroyed before the folder is removed.
  static std::unique_ptr<CDBConnection> db = [] {
    auto connection = std::make_unique<CDBConnection>();
    connection->Connect(BStr::FromUtf8(BenchData::Get().big()).Get(), BStr(kMaster).Get());
    return connection;
  }();
  return *db;
}

// The key strings are built before the loop; the result is a fresh BStr each time, so the timing
// covers the lookup and the freeing of its value.
void LookupIn(benchmark::State& state, const std::u16string& key) {
  CDBConnection& db = OpenBig();
  BStr master(kMaster), path(key);
  for (auto _ : state) {
    BStr value;
    if (FAILED(db.LookupKey(master.Get(), path.Get(), value.Receive()))) state.SkipWithError("lookup failed");
    benchmark::DoNotOptimize(value.Get());
  }
}

void BM_LookupKeyInFolderOf10(benchmark::State& state) { LookupIn(state, u"Userdata/Small/" + KeyName(5)); }
// Takes K050000, the middle of the folder, as K000005 is in the folder of 10, so a linear scan
// would show up as a much larger time.
void BM_LookupKeyInFolderOf100000(benchmark::State& state) {
  LookupIn(state, u"Userdata/Big/" + KeyName(kBigFolder / 2));
}
void BM_LookupKeyWithoutCipherCache(benchmark::State& state) {
  SetCipherCacheEnabled(false);
  LookupIn(state, u"Userdata/Small/" + KeyName(5));
  // Switched on again because the benchmarks that run later expect the cache.
  SetCipherCacheEnabled(true);
}
BENCHMARK(BM_LookupKeyInFolderOf10);
BENCHMARK(BM_LookupKeyInFolderOf100000);
BENCHMARK(BM_LookupKeyWithoutCipherCache);
// The cached lookup may take at most a fifth of the uncached time: 1 µs passes against 5 µs, but
// not against 4 µs.
TAVISKO_GOAL("lookup_cache_vs_no_cache", "BM_LookupKeyInFolderOf10", "BM_LookupKeyWithoutCipherCache", 0.2);
TAVISKO_GOAL("lookup_100000_vs_10", "BM_LookupKeyInFolderOf100000", "BM_LookupKeyInFolderOf10", 1.5);

void BM_ListKeyValuesOf10000(benchmark::State& state) {
  CDBConnection& db = OpenBig();
  BStr master(kMaster), path(u"Userdata/List");
  for (auto _ : state) {
    Variant listing;
    if (FAILED(db.ListKeyValues(master.Get(), path.Get(), listing.Receive()))) state.SkipWithError("listing failed");
  }
}

// The baseline: deciphering the same 10,000 names with a cipher set up once.
void BM_DecipherNamesOf10000(benchmark::State& state) {
  const ValueCipher cipher = ValueCipher::ForKey(kMaster);
  std::vector<std::string> names;
  // Enciphered before the loop, so only the deciphering is timed.
  for (int i = 0; i < kListed; ++i) names.push_back(cipher.EncipherToHex(KeyName(i)));
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(cipher.DecipherFromHex(name));
  }
}
BENCHMARK(BM_ListKeyValuesOf10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherNamesOf10000)->Unit(benchmark::kMillisecond);
TAVISKO_GOAL("list_10000_vs_decipher", "BM_ListKeyValuesOf10000", "BM_DecipherNamesOf10000", 2.0);

void BM_Connect(benchmark::State& state) {
  BStr location = BStr::FromUtf8(BenchData::Get().big()), master(kMaster);
  for (auto _ : state) {
    // Made and destroyed in each iteration, so the teardown is timed too, as it is for the
    // document in the parsing baseline.
    CDBConnection db;
    if (FAILED(db.Connect(location.Get(), master.Get()))) state.SkipWithError("connect failed");
  }
}

void BM_PugixmlParse(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(BenchData::Get().big().c_str())) state.SkipWithError("parse failed");
  }
}
BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
TAVISKO_GOAL("connect_vs_parse", "BM_Connect", "BM_PugixmlParse", 1.5);

void BM_Commit(benchmark::State& state) {
  // Works on a copy, so big.xml stays as generated for the other benchmarks. No key changes
  // between commits, so the goal compares like with like only while Commit writes the whole file
  // even when nothing changed.
  const std::string copy = BenchData::Get().Scratch("commit.xml");
  fs::copy_file(BenchData::Get().big(), copy, fs::copy_options::overwrite_existing);
  CDBConnection db;
  db.Connect(BStr::FromUtf8(copy).Get(), BStr(kMaster).Get());
  for (auto _ : state) {
    if (FAILED(db.Commit())) state.SkipWithError("commit failed");
  }
}

// The baseline: pugixml writing the same document to a file, then a flush to disk.
void BM_PugixmlSaveAndFlush(benchmark::State& state) {
  pugi::xml_document document;
  // The default parse drops the declaration and comments; both are kept here so that the baseline
  // writes them out again.
  document.load_file(BenchData::Get().big().c_str(), pugi::parse_default | pugi::parse_declaration |
                                                         pugi::parse_comments);
  const std::string path = BenchData::Get().Scratch("pugixml.xml");
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    pugi::xml_writer_file writer(file);
    // Raw format adds no indentation or line breaks. The other flag only stops pugixml from adding
    // a declaration of its own; one loaded from the file is still written.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    // fflush must come first: it hands the stdio buffer to the kernel, and fsync can only flush to
    // disk what the kernel already has.
    std::fflush(file);
    ::fsync(fileno(file));
    std::fclose(file);
  }
}
BENCHMARK(BM_Commit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSaveAndFlush)->Unit(benchmark::kMillisecond);
TAVISKO_GOAL("commit_vs_save", "BM_Commit", "BM_PugixmlSaveAndFlush", 1.5);

// The old master key must open the database in every iteration, so each starts from a fresh copy
// and a new connection, made while the timer is paused. The connection is destroyed after the
// timer resumes, so its teardown counts, as in the baseline.
void BM_ChangePassword(benchmark::State& state) {
  const std::string copy = BenchData::Get().Scratch("rekey.xml");
  BStr location = BStr::FromUtf8(copy), master(kMaster), new_master(u"another key");
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(BenchData::Get().big(), copy, fs::copy_options::overwrite_existing);
    CDBConnection db;
    db.Connect(location.Get(), master.Get());
    state.ResumeTiming();
    if (FAILED(db.ChangePassword(master.Get(), new_master.Get()))) state.SkipWithError("change failed");
  }
}

// The baseline: opening and saving the same database once.
void BM_ConnectAndCommit(benchmark::State& state) {
  const std::string copy = BenchData::Get().Scratch("open-save.xml");
  // One copy serves all iterations, since committing does not change the master key.
  fs::copy_file(BenchData::Get().big(), copy, fs::copy_options::overwrite_existing);
  BStr location = BStr::FromUtf8(copy), master(kMaster);
  for (auto _ : state) {
    CDBConnection db;
    db.Connect(location.Get(), master.Get());
    if (FAILED(db.Commit())) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_ChangePassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectAndCommit)->Unit(benchmark::kMillisecond);
// If opening and saving take 100 ms, changing the password may take up to 400 ms.
TAVISKO_GOAL("change_password_vs_connect_commit", "BM_ChangePassword", "BM_ConnectAndCommit", 4.0);

// Heap taken by an open database, as a multiple of its file size.
void BM_OpenDatabaseMemory(benchmark::State& state) {
  BStr location = BStr::FromUtf8(BenchData::Get().big()), master(kMaster);
  const double file_size = static_cast<double>(fs::file_size(BenchData::Get().big()));
  double ratio = 0;
  for (auto _ : state) {
    // Read before the connection object exists and again while it is still open, so the difference
    // includes the object itself. Growth of 39 MB for a 13 MB file gives a ratio of 3. The counter
    // keeps the last iteration's ratio.
    size_t before = mallinfo2().uordblks;
    auto db = std::make_unique<CDBConnection>();
    db->Connect(location.Get(), master.Get());
    size_t after = mallinfo2().uordblks;
    ratio = static_cast<double>(after - before) / file_size;
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_OpenDatabaseMemory)->Iterations(3);
// Fixing the iteration count adds "/iterations:3" to the reported name, so the two must change
// together. With no baseline, 4.0 limits the "ratio" counter and not a time.
TAVISKO_GOAL("memory_vs_file_size", "BM_OpenDatabaseMemory/iterations:3", "", 4.0);

}  // namespace

// Benchmarks of the side panel's tree over the real TKDBSvr: the build that a login
// starts (timer 1 on the tree's window, handled in the thread's message loop) of a
// database of 10,000 personal items, each against the ListKeyValues calls of that
// build (and its LookupKey calls, with display values on) made directly by one client
// of the same server, in the same run:
//  - 100 folders of 100 items, display values off;
//  - one folder of 10,000 items (sorted insertion into one large folder);
//  - 100 folders of 100 items, display values on.
// Items are created in a shuffled order, so that their document order (the order in
// which ListKeyValues lists them) is not the order the tree sorts them in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "bench/home_scope.h"
#include "bench/server_home.h"
#include "extension/dbclient/login_state.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/sidepanel/side_panel_tree.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/win/window.h"
#include "testing/test_window.h"

namespace {

constexpr char kPassword[] = "bench password";
constexpr int kItems = 10000;
// Steps through 0 .. kItems-1 in a scattered order (coprime with kItems).
constexpr int kScatter = 7919;
// The nodes of a build besides the folders and items: the database, "Database
// Information" with its four lines, and the two branches.
constexpr size_t kFixedNodes = 8;
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(uintptr_t{0x7B20000});
constexpr auto kBuildTimeout = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

std::string Numbered(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

std::string ItemValue(int item) { return "the value of item " + std::to_string(item); }

// A database of kItems personal items spread over `folders` folders, created once per
// run, with this process's connection to it held until tkbench exits (so the server
// keeps it open, as the browser's other windows do), and the calls its build makes.
struct BenchDatabase {
  std::string path;
  size_t folders = 0;
  ComPtr<IDBConnection> db;
  std::vector<BStr> listed;  // the keys the build lists, in the order it lists them
  std::vector<BStr> items;   // the keys it looks up with display values on
};

// The run's server in a home of its own, with a database per shape.
class PanelSite {
 public:
  static PanelSite& Get() {
    static PanelSite site;
    return site;
  }

  bool ok() const { return ok_; }
  const std::string& home() const { return home_.folder(); }
  // The database of `folders` folders; made on first use. Null when it could not be.
  BenchDatabase* Database(size_t folders) {
    auto found = databases_.find(folders);
    if (found != databases_.end()) return found->second.get();
    auto made = std::make_unique<BenchDatabase>();
    if (!Fill(folders, *made)) made.reset();
    return (databases_[folders] = std::move(made)).get();
  }
  const BStr& master() const { return master_; }

 private:
  PanelSite() {
    PrepareActivation();
    if (!home_.ok()) return;
    HomeScope scope(home_.folder());
    ok_ = SUCCEEDED(ActivateManager(&manager_));
  }

  bool Fill(size_t folders, BenchDatabase& data) {
    HomeScope scope(home_.folder());
    data.path = home_.folder() + "/folders" + std::to_string(folders) + ".tkdb";
    data.folders = folders;
    uint32_t error_info = 0, cookie = 0;
    if (FAILED(manager_->CreateDatabase(BStr::FromUtf8(data.path).Get(), master_.Get(), &error_info, &cookie,
                                        data.db.Receive())))
      return false;
    data.listed.push_back(BStr::FromUtf8("Webforms"));
    data.listed.push_back(BStr::FromUtf8("Userdata"));
    // Folders are made in order, so the build lists them in that order.
    for (size_t f = 0; f < folders; ++f) {
      const std::string folder = "Userdata/" + Numbered("Folder %03d", static_cast<int>(f));
      if (FAILED(data.db->CreateKey(master_.Get(), BStr::FromUtf8(folder).Get(), BStr().Get()))) return false;
      data.listed.push_back(BStr::FromUtf8(folder));
    }
    for (int i = 0, item = 0; i < kItems; ++i, item = (item + kScatter) % kItems) {
      const std::string key = "Userdata/" + Numbered("Folder %03d", item % static_cast<int>(folders)) + "/" +
                              Numbered("Item %05d", item);
      if (FAILED(data.db->CreateKey(master_.Get(), BStr::FromUtf8(key).Get(), BStr::FromUtf8(ItemValue(item)).Get())))
        return false;
      data.items.push_back(BStr::FromUtf8(key));
    }
    return true;
  }

  // Destroyed in reverse: the connections go before the home stops the server.
  ServerHome home_;
  const BStr master_ = BStr::FromUtf8(kPassword);
  ComPtr<IDBObjMgr> manager_;
  std::map<size_t, std::unique_ptr<BenchDatabase>> databases_;
  bool ok_ = false;
};

bool WriteDisplayValues(bool display) {
  RegistryKey key;
  RegistryValue value{std::string(kDBEnableDisplayValues)};
  value.SetNumber(display ? 1 : 0);
  return key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true) && key.Write(value);
}

// Handles the thread's messages, without waiting, until `done` holds; false when it
// still does not after kBuildTimeout.
bool HandleMessagesUntil(const std::function<bool()>& done) {
  const Clock::time_point deadline = Clock::now() + kBuildTimeout;
  while (!done()) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (Clock::now() > deadline) return false;
  }
  return true;
}

// Handles the thread's messages until the build timer of `tree` comes due, and times
// the handling of its WM_TIMER, which is the whole build. The timer's delay (the
// window system's shortest, though the panel asks for none) is waiting, not work, and
// is not timed. Nothing when the timer does not come within kBuildTimeout.
std::optional<double> TimeBuild(HWND tree) {
  const Clock::time_point deadline = Clock::now() + kBuildTimeout;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == tree && msg.message == WM_TIMER && msg.wParam == SidePanelTree::kBuildTimer) {
        const Clock::time_point start = Clock::now();
        DispatchMessageA(&msg);
        return std::chrono::duration<double>(Clock::now() - start).count();
      }
      DispatchMessageA(&msg);
    }
    if (Clock::now() > deadline) return std::nullopt;
  }
}

// The label of the first item of the first folder of "My Personal Data"; empty when
// there is none.
std::string FirstItemLabel(HWND tree) {
  auto next = [tree](HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  };
  HTREEITEM item = next(nullptr, TVGN_ROOT);  // the database
  for (UINT how : {TVGN_CHILD, TVGN_NEXT, TVGN_CHILD, TVGN_CHILD}) {
    // Database Information, My Personal Data, its first folder, that folder's first item.
    if (item == nullptr) return {};
    item = next(item, how);
  }
  if (item == nullptr) return {};
  char text[256] = {};
  TVITEMA read{};
  read.mask = TVIF_TEXT | TVIF_HANDLE;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
  return text;
}

// range(0) folders, display values off (range(1) 0) or on (1). Each iteration logs the
// process in and times the build that the login arms on the tree (TimeBuild); the
// logout between iterations (the tree emptied to the logged-out line, the session
// closed) is not timed.
void BM_SidePanelBuild(benchmark::State& state) {
  PanelSite& site = PanelSite::Get();
  if (!site.ok()) return state.SkipWithError("the server did not start");
  BenchDatabase* data = site.Database(static_cast<size_t>(state.range(0)));
  if (data == nullptr) return state.SkipWithError("the database could not be made");
  const bool display = state.range(1) != 0;
  HomeScope scope(site.home());
  // The setting goes first: it makes the settings key, where the login is remembered.
  if (!WriteDisplayValues(display)) return state.SkipWithError("the display setting could not be written");
  SaveRememberedLogin(data->path, kPassword);

  LoginState login;
  HWND parent = CreatePlainWindow("", WS_OVERLAPPED | WS_VISIBLE, {0, 0, 250, 400});
  auto panel = std::make_unique<SidePanelTree>(login, kModule);
  if (parent == nullptr || panel->Create(parent) == nullptr) return state.SkipWithError("no panel");
  const size_t built = kFixedNodes + data->folders + data->items.size();
  for (auto _ : state) {
    login.SetLoggedIn(true);
    login.Broadcast();
    const std::optional<double> took = TimeBuild(panel->window());
    if (!took || panel->node_count() != built) {
      state.SkipWithError("the tree was not built");
      break;
    }
    // The labels show the values exactly when display values are on: the lookups ran.
    const bool shows_value = FirstItemLabel(panel->window()).find(" - the value of item ") != std::string::npos;
    if (shows_value != display) {
      state.SkipWithError("the item labels do not match the display setting");
      break;
    }
    state.SetIterationTime(*took);
    login.SetLoggedIn(false);
    login.Broadcast();
    if (!HandleMessagesUntil([&] { return panel->node_count() == 1; })) {
      state.SkipWithError("the tree was not emptied");
      break;
    }
  }
  panel.reset();
  DestroyWindow(parent);
}

// The baseline: the build's ListKeyValues calls (with range(1), its LookupKey calls
// too) made directly on this process's connection, each result received whole.
void BM_DirectCalls(benchmark::State& state) {
  PanelSite& site = PanelSite::Get();
  if (!site.ok()) return state.SkipWithError("the server did not start");
  BenchDatabase* data = site.Database(static_cast<size_t>(state.range(0)));
  if (data == nullptr) return state.SkipWithError("the database could not be made");
  const bool lookups = state.range(1) != 0;
  HomeScope scope(site.home());
  for (auto _ : state) {
    bool ok = true;
    for (const BStr& key : data->listed) {
      Variant list;
      ok = SUCCEEDED(data->db->ListKeyValues(site.master().Get(), key.Get(), list.Receive())) && ok;
    }
    if (lookups) {
      for (const BStr& key : data->items) {
        BStr value;
        ok = SUCCEEDED(data->db->LookupKey(site.master().Get(), key.Get(), value.Receive())) && ok;
      }
    }
    if (!ok) {
      state.SkipWithError("a call failed");
      break;
    }
  }
}

void Shapes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"folders", "values"})->Args({100, 0})->Args({1, 0})->Args({100, 1});
  bench->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SidePanelBuild)->Apply(Shapes)->UseManualTime();
BENCHMARK(BM_DirectCalls)->Apply(Shapes)->UseRealTime();

}  // namespace

TAVISKO_GOAL("sidepanel_build_100_folders_vs_list_calls", "BM_SidePanelBuild/folders:100/values:0/manual_time",
             "BM_DirectCalls/folders:100/values:0/real_time", 2.0);
TAVISKO_GOAL("sidepanel_build_one_folder_vs_list_calls", "BM_SidePanelBuild/folders:1/values:0/manual_time",
             "BM_DirectCalls/folders:1/values:0/real_time", 2.0);
TAVISKO_GOAL("sidepanel_build_values_vs_list_and_lookup_calls", "BM_SidePanelBuild/folders:100/values:1/manual_time",
             "BM_DirectCalls/folders:100/values:1/real_time", 2.0);

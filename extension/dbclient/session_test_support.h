// Shared pieces of the database client's tests: a private TAVISKO_HOME with the
// settings key, and settings written and read with the Reg* functions directly
// (testing/registry_values.h) so that what the code stores is seen as stored.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/server/db_interfaces.h"
#include "extension/dbclient/login_state.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/registry/registry.h"
#include "platform/win/window.h"
#include "testing/registry_values.h"
#include "testing/test_eventually.h"
#include "testing/test_home.h"

inline constexpr const char* kSettingsSubKey = "Software\\Orvane\\Tavisko";

using RawValue = RawRegistryValue;

inline void RawSet(std::string_view name, DWORD type, const std::string& data) {
  SetRawValue(HKEY_CURRENT_USER, kSettingsSubKey, std::string(name).c_str(), type, data);
}

inline void RawSetNumber(std::string_view name, DWORD number) {
  SetNumberValue(HKEY_CURRENT_USER, kSettingsSubKey, std::string(name).c_str(), number);
}

inline void RawDelete(std::string_view name) {
  DeleteValue(HKEY_CURRENT_USER, kSettingsSubKey, std::string(name).c_str());
}

inline std::optional<RawValue> RawQuery(std::string_view name) {
  return RawValueOf(HKEY_CURRENT_USER, kSettingsSubKey, std::string(name).c_str());
}

inline std::optional<DWORD> RawNumber(std::string_view name) {
  return NumberValueOf(HKEY_CURRENT_USER, kSettingsSubKey, std::string(name).c_str());
}

// Handles the calling thread's messages, the login calls handed to its observers among
// them, until `done` holds; false when it still does not after ten seconds.
inline bool PumpMessagesUntil(const std::function<bool()>& done) {
  return Eventually(
      [&] {
        if (done()) return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        return false;
      },
      std::chrono::seconds(10));
}

// The same without moving a manual clock (it waits in real time, so that a test that
// advances the clock decides alone when timers come due): `done` is checked after each
// round of the messages that are waiting, the first round included.
inline bool ServeMessagesUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Creates the database at `path` with the password `password` in the registered
// TKDBSvr (which the activation starts where none runs), lets `fill` write into it, and
// frees it again with saving; a failure fails the test.
inline void CreateDatabaseInServer(const std::string& path, const std::string& password,
                                   const std::function<void(IDBConnection*)>& fill = {}) {
  ComPtr<IDBObjMgr> manager;
  ASSERT_EQ(CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(), manager.ReceiveVoid()),
            S_OK);
  ASSERT_TRUE(manager);
  uint32_t error_info = 0, cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(manager->CreateDatabase(BStr::FromUtf8(path).Get(), BStr::FromUtf8(password).Get(), &error_info, &cookie,
                                    db.Receive()),
            S_OK);
  if (fill) fill(db.Get());
  db.Reset();
  ASSERT_EQ(manager->FreeDatabase(cookie, 1), S_OK);
}

// A test with its own per-user state and an existing (empty) settings key.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateKey(HKEY_CURRENT_USER, kSettingsSubKey); }

  TestHome home_;
};

// An observer that appends "login" or "logout" (after its name, when given) to a log,
// and runs `then` after that when set.
class RecordingObserver : public LoginObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log, std::string name = "")
      : log_(log), name_(std::move(name)) {}
  void OnLogin() override { Record("login"); }
  void OnLogout() override { Record("logout"); }

  std::function<void()> then;

 private:
  void Record(const std::string& what) {
    log_->push_back(name_.empty() ? what : name_ + " " + what);
    if (then) then();
  }
  std::vector<std::string>* log_;
  std::string name_;
};

// Shared pieces of the database client's tests: a private TAVISKO_HOME with the
// settings key, and settings written and read with the Reg* functions directly so
// that what the code stores is seen as stored.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extension/dbclient/login_state.h"
#include "platform/base/test_home.h"
#include "platform/registry/registry.h"
#include "platform/win/window.h"

inline constexpr const char* kSettingsSubKey = "Software\\Orvane\\Tavisko";

struct RawValue {
  DWORD type;
  std::string data;
};

inline void RawSet(std::string_view name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, std::string(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

inline void RawSetNumber(std::string_view name, DWORD number) {
  RawSet(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

inline void RawDelete(std::string_view name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegDeleteValueA(key, std::string(name).c_str());
  RegCloseKey(key);
}

inline std::optional<RawValue> RawQuery(std::string_view name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RawValue value{};
  DWORD size = 4096;
  value.data.resize(size);
  std::optional<RawValue> result;
  if (RegQueryValueExA(key, std::string(name).c_str(), nullptr, &value.type,
                       reinterpret_cast<BYTE*>(value.data.data()), &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    result = value;
  }
  RegCloseKey(key);
  return result;
}

inline std::optional<DWORD> RawNumber(std::string_view name) {
  std::optional<RawValue> value = RawQuery(name);
  if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

// Handles the calling thread's messages, the login calls handed to its observers among
// them, until `done` holds; false when it still does not after ten seconds.
inline bool PumpMessagesUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(1);
  }
  return true;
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

// A test with its own per-user state and an existing (empty) settings key.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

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

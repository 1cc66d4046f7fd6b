/*
 * Runs the login duration rules against real stored settings and a manually advanced clock. Each
 * case writes its rule, saves a login, moves time on and then compares the login flag, the
 * observers' log and what is still remembered. The rule for browsing sessions is exercised by
 * destroying a LoginState, not by calling its function directly. Settings outlive a loop pass, so
 * each pass deletes or rewrites those it depends on.
 */
#include "extension/dbclient/login_expiry.h"

#include <optional>

#include <gtest/gtest.h>

#include "extension/dbclient/login_state.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/session_test_support.h"
#include "extension/settings/settings_table.h"
#include "platform/base/clock.h"

namespace {

using LoginExpiryTest = SettingsTest;
using Log = std::vector<std::string>;

// Fits a signed 32-bit number even after the longest advance of 100,000 seconds, so no case wraps.
constexpr int64_t kLoginTime = 1'700'000'000;

TEST_F(LoginExpiryTest, TheTimedRuleLogsOutOnlyAfterTheWholeTimeHasPassed) {
  const struct {
    const char* what;
    std::optional<DWORD> rule;
    std::optional<DWORD> minutes;  // nothing: DBPersistTime missing
    bool minutes_as_text;
    bool login_time_missing;
    int64_t elapsed;
    bool expires;
  } cases[] = {
      {"10 minutes and a second", 2, 10, false, false, 601, true},
      {"exactly 10 minutes", 2, 10, false, false, 600, false},
      {"1 minute and a second", 2, 1, false, false, 61, true},
      {"no login time: long ago", 2, 10, false, true, 0, true},
      {"no persist time", 2, std::nullopt, false, false, 100'000, false},
      {"persist time as text", 2, 10, true, false, 100'000, false},
      {"until logout", 1, 10, false, false, 100'000, false},
      {"each browsing session", 3, 10, false, false, 100'000, false},
      {"no rule", std::nullopt, 10, false, false, 100'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Must be in place before the login is saved, because saving stamps the login time that the
    // elapsed seconds count from.
    ScopedManualClock clock(kLoginTime);
    RawDelete(kDBPersistLoginInfo);
    if (c.rule) RawSetNumber(kDBPersistLoginInfo, *c.rule);
    RawDelete(kDBPersistTime);
    if (c.minutes) {
      if (c.minutes_as_text) {
        // A value of the wrong type reads as no number, so the check returns early although
        // 100,000 seconds far exceed 600.
        RawSet(kDBPersistTime, REG_SZ, std::to_string(*c.minutes));
      } else {
        RawSetNumber(kDBPersistTime, *c.minutes);
      }
    }
    SaveRememberedLogin("/home/ann/db.tkdb", "secret!");
    // Has to follow the save, which writes this value. Read as 0, it gives 0 + 600, far before the
    // clock's time, so the login expires with no time elapsed.
    if (c.login_time_missing) RawDelete(kDBLastLoginTime);
    clock->Advance(c.elapsed);

    Log log;
    RecordingObserver first(&log, "first"), second(&log, "second");
    // Declared after the observers and so destroyed before them, while the pointers it holds are
    // still valid.
    LoginState state;
    state.Register(&first);
    state.Register(&second);
    state.SetLoggedIn(true);
    CheckLoginExpiry(state);
    EXPECT_EQ(state.IsLoggedIn(), !c.expires);
    EXPECT_EQ(log, c.expires ? (Log{"first logout", "second logout"}) : Log{});
    EXPECT_EQ(ReadRememberedPassword(), c.expires ? "" : "secret!");
    EXPECT_EQ(ReadRememberedPath(), "/home/ann/db.tkdb");
    RawDelete(kDBPersistLoginInfo);  // nothing for the state's end of session to do
  }
}

// The end of a browsing session is the end of the process's LoginState.
TEST_F(LoginExpiryTest, OnlyTheSessionRuleForgetsThePasswordWhenTheExtensionUnloads) {
  const struct {
    std::optional<DWORD> rule;
    bool forgotten;
  } cases[] = {{1, false}, {2, false}, {3, true}, {std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule.value_or(0));
    RawDelete(kDBPersistLoginInfo);
    if (c.rule) RawSetNumber(kDBPersistLoginInfo, *c.rule);
    SaveRememberedLogin("/home/ann/db.tkdb", "secret!");
    { LoginState process_state; }
    EXPECT_EQ(ReadRememberedPassword(), c.forgotten ? "" : "secret!");
    EXPECT_EQ(ReadRememberedPath(), "/home/ann/db.tkdb");
  }
}

}  // namespace

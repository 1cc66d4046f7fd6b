// The hub's login commands and its login-expiry timer, for a helper object made by
// the library itself with a login state of the test's own: the browser's helper-object
// class is served from this process, so the browser attaches that object.
#include <atomic>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/dbclient/login_expiry.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/session_test_support.h"
#include "extension/hub/helper_object.h"
#include "extension/hub/hub_test_support.h"

namespace {

using namespace hub_test;

constexpr int64_t kStart = 1'700'000'000;

class CountingObserver final : public LoginObserver {
 public:
  void OnLogin() override { ++logins; }
  void OnLogout() override { ++logouts; }
  std::atomic<int> logins = 0;
  std::atomic<int> logouts = 0;
};

// Makes helper objects that follow `login`.
class HelperFactory final : public ComObject<IClassFactory> {
 public:
  explicit HelperFactory(LoginState& login) : login_(login) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    static char module;
    return CreateHelperObject(login_, reinterpret_cast<HINSTANCE>(&module), riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  LoginState& login_;
};

class HubLoginTest : public HubBrowserTest {
 protected:
  void SetUp() override {
    HubBrowserTest::SetUp();
    ASSERT_EQ(CoRegisterClassObject(CLSID_BHOTavisko, MakeComObject<HelperFactory>(login_).Get(),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    login_.Register(&observer_);
  }
  void TearDown() override {
    HubBrowserTest::TearDown();  // the windows close while the login state lives
    login_.Unregister(&observer_);
    CoRevokeClassObject(cookie_);
  }

  // A remembered login under "log out after DBPersistTime minutes", last stamped
  // `age_at_first_check` seconds before the first expiry check.
  static void RememberLogin(int64_t age_at_first_check) {
    WriteNumberSetting(kDBPersistLoginInfo, kLoginUntilInactive);
    WriteNumberSetting(kDBPersistTime, 10);
    SaveRememberedLogin("/data/Tavisko/mine.tdb", "pw");
    const int64_t first_check = kStart + kLoginExpiryInterval / 1000;
    WriteNumberSetting(kDBLastLoginTime, static_cast<DWORD>(first_check - age_at_first_check));
  }

  LoginState login_;
  CountingObserver observer_;
  DWORD cookie_ = 0;
};

// It also logs out a login that another process ended by erasing the password.
TEST_F(HubLoginTest, TheExpiryTimerLogsOutOnlyALoggedInUserWhoseLoginIsOverTenMinutesOld) {
  const struct {
    const char* what;
    bool logged_in;
    int64_t age_at_first_check;
    int checks;
    bool still_logged_in;
    bool erased_elsewhere = false;  // another process's logout erased the password
  } cases[] = {
      {"601 seconds", true, 601, 1, false},
      {"exactly 600 seconds", true, 600, 1, true},
      {"600 seconds, then 610 at the next check", true, 600, 2, false},
      {"logged out already", false, 601, 1, false},
      {"a fresh login whose password another process erased", true, 0, 1, false, true},
  };
  for (const auto& c : cases) {
    ScopedManualClock clock(kStart);
    RememberLogin(c.age_at_first_check);
    if (c.erased_elsewhere) ForgetRememberedPassword();
    login_.SetLoggedIn(c.logged_in);
    observer_.logouts = 0;
    BrowserWindow& window = OpenLogged();
    TimerBarrier barrier(window.frame);
    for (int check = 0; check < c.checks; ++check) {
      // Just after the hub's own check is due.
      barrier.Arm(kLoginExpiryInterval + 1);
      clock->AdvanceMilliseconds(kLoginExpiryInterval + 1);
      ASSERT_TRUE(barrier.Wait()) << c.what;
    }
    const bool expired = c.logged_in && !c.still_logged_in;
    EXPECT_EQ(login_.IsLoggedIn(), c.still_logged_in) << c.what;
    // The window's thread hands the logout to this thread's observer.
    EXPECT_TRUE(PumpMessagesUntil([&] { return observer_.logouts == (expired ? 1 : 0); })) << c.what;
    EXPECT_EQ(ReadRememberedPassword(), expired || c.erased_elsewhere ? "" : "pw") << c.what;
    EXPECT_EQ(ReadSetting(kDBLastDBPath).text(), "/data/Tavisko/mine.tdb") << c.what;
    Close(window);
  }
}

TEST_F(HubLoginTest, LoginToggleLogsOutALoggedInUser) {
  BrowserWindow& window = OpenLogged();
  const HWND hub = HubWindows(window.frame).at(0);
  RememberLogin(0);
  login_.SetLoggedIn(true);
  EXPECT_EQ(SendMessageA(hub, HUB_LOGIN_TOGGLE, 0, 0), 0);
  EXPECT_FALSE(login_.IsLoggedIn());
  EXPECT_TRUE(PumpMessagesUntil([&] { return observer_.logouts == 1; }));
  EXPECT_EQ(ReadSetting(kDBLastDBPassword).text(), "");
  EXPECT_EQ(ReadSetting(kDBLastDBPath).text(), "/data/Tavisko/mine.tdb") << "the path stays remembered";
}

}  // namespace

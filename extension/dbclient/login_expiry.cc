/*
 * Reads the settings afresh on each call, so a changed rule applies at the next check.
 */
#include "extension/dbclient/login_expiry.h"

#include "extension/dbclient/login_state.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/setting_values.h"
#include "extension/settings/settings_table.h"
#include "platform/base/clock.h"

namespace {

// A stored number read as the signed 32-bit number it was written from.
int64_t Signed(uint32_t number) { return static_cast<int32_t>(number); }

}  // namespace

void CheckLoginExpiry(LoginState& state) {
  if (ReadNumberSetting(kDBPersistLoginInfo).value_or(0) != kLoginUntilInactive) return;
  const std::optional<DWORD> minutes = ReadNumberSetting(kDBPersistTime);
  if (!minutes) return;
  const int64_t last_login = Signed(ReadNumberSetting(kDBLastLoginTime).value_or(0));
  const int64_t now = Signed(static_cast<uint32_t>(ClockNow()));
  // Sums in 64 bits: a login at 1000 with 10 minutes gives 1600, so 1600 stays and 1601 expires.
  if (last_login + 60 * Signed(*minutes) >= now) return;
  // The password goes first, or the next login could succeed silently; the flag precedes the
  // broadcast, which reports it.
  ForgetRememberedPassword();
  state.SetLoggedIn(false);
  state.Broadcast();
}

void EndBrowsingSession() {
  if (ReadNumberSetting(kDBPersistLoginInfo).value_or(0) == kLoginPerBrowsingSession) ForgetRememberedPassword();
}

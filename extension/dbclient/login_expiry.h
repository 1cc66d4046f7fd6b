// How long a login lasts, after DBPersistLoginInfo: 1 (and any value other than 2
// and 3) until the user logs out; 2 until DBPersistTime minutes have passed since the
// last login or connection of any component of any process; 3 until the browsing
// session ends.
#pragma once

#include <cstdint>

class LoginState;

inline constexpr uint32_t kLoginUntilInactive = 2;
inline constexpr uint32_t kLoginPerBrowsingSession = 3;

// The inactivity rule, run from the browser helper object's timer while logged in:
// under rule 2, when DBPersistTime can be read and DBLastLoginTime (missing reads as
// 0) plus 60 times DBPersistTime is earlier than now, forgets the remembered password,
// clears the flag and broadcasts. The three times are compared as signed 32-bit
// numbers (the sum does not wrap). Exactly DBPersistTime minutes is not yet expired.
void CheckLoginExpiry(LoginState& state);

// The end of a browsing session (the extension unloads): under rule 3 forgets the
// remembered password; the path stays remembered.
void EndBrowsingSession();

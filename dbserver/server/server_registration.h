// The server's registration below HKEY_CLASSES_ROOT: the AppID entries, the type
// library and the class entries of DBObjMgr and DBConnection with the executable as
// their local server.
#pragma once

#include <string_view>

#include "platform/base/hresult.h"

// Writes every entry; each class key is first removed whole, so nothing of an older
// registration stays below it. `executable` is the server's full path (this file
// system has no short form of names). Stops at the first failure with its status.
HRESULT RegisterServer(std::string_view executable);
// Removes what RegisterServer(executable) writes; the "AppID" and "CLSID" parents stay.
HRESULT UnregisterServer(std::string_view executable);

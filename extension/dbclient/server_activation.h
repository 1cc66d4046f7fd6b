// Reaching the database server for the procedures that tell the user what went wrong:
// the login and the create-database wizard.
#pragma once

#include <string>

#include "dbserver/server/db_interfaces.h"
#include "platform/com/unknown.h"

// Activates the server's object manager (starting TKDBSvr where none runs). On failure
// the user is told with "An error has occured while creating the database server. Error
// code 0x%X. Please contact support." (caption "Tavisko Error", error icon, owned by the
// desktop window), and the result is null.
ComPtr<IDBObjMgr> ActivateObjectManager();

// `format` with the status code printed in place of its "%X".
std::string WithStatus(const char* format, HRESULT status);

/*
 * Activates the database server's object manager through COM and, when that fails, shows an error
 * box with the status code before returning null.
 */
#include "extension/dbclient/server_activation.h"

#include <cstdio>

#include "dbserver/server/db_proxies.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"

ComPtr<IDBObjMgr> ActivateObjectManager() {
  // CLSCTX_LOCAL_SERVER asks for an object in another process, so the activator and proxies are
  // set up before the call.
  InstallLocalServerActivator();
  RegisterDatabaseProxies();
  ComPtr<IDBObjMgr> manager;
  HRESULT hr =
      CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(), manager.ReceiveVoid());
  if (FAILED(hr)) {
    const std::string text = WithStatus(
        "An error has occured while creating the database server. Error code 0x%X. Please contact support.", hr);
    MessageBoxA(GetDesktopWindow(), text.c_str(), "Tavisko Error", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  return manager;
}

std::string WithStatus(const char* format, HRESULT status) {
  // Longer results are cut to 255 characters.
  char text[256];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(status));
  return text;
}

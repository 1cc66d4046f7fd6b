// Shared pieces of the login and password dialog tests: a registered TKDBSvr in the
// test's own home with one database ("db.tkdb", password "secret"), a user who answers
// the dialogs and message boxes through TestModalHandlers, and a transcript of what
// the user saw.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/dialog_user_test_support.h"
#include "extension/dbclient/registered_server_test.h"
#include "extension/dbclient/session_test_support.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"
#include "testing/server_processes.h"

class DatabaseDialogTest : public RegisteredServerTest {
 protected:
  void SetUp() override {
    RegisteredServerTest::SetUp();
    db_path_ = home_.path() + "/db.tkdb";
    ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(db_path_, "secret"));
  }

  // The extension's module handle, as the dialogs see it.
  static HINSTANCE Module() {
    static char anchor;
    return reinterpret_cast<HINSTANCE>(&anchor);
  }

  static ComPtr<IDBObjMgr> Manager() {
    ComPtr<IDBObjMgr> manager;
    CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(), manager.ReceiveVoid());
    return manager;
  }

  // The server's answer to opening `path` with `password`; the open is ended again.
  static HRESULT OpenStatus(const std::string& path, const std::string& password) {
    ComPtr<IDBObjMgr> manager = Manager();
    uint32_t error_info = 0, cookie = 0;
    ComPtr<IDBConnection> db;
    HRESULT hr = manager->ConnectToDatabase(BStr::FromUtf8(path).Get(), BStr::FromUtf8(password).Get(), &error_info,
                                            &cookie, db.Receive());
    if (SUCCEEDED(hr)) {
      db.Reset();
      manager->FreeDatabase(cookie, 0);
    }
    return hr;
  }

  // Whether anyone holds an open of the existing database at `path`: creating it anew
  // is refused as already open, and otherwise fails on the existing file.
  static bool IsOpenInServer(const std::string& path) {
    uint32_t error_info = 0, cookie = 0;
    ComPtr<IDBConnection> db;
    return Manager()->CreateDatabase(BStr::FromUtf8(path).Get(), BStr(u"other").Get(), &error_info, &cookie,
                                     db.Receive()) == DBE_ALREADY_OPEN;
  }

  void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  // The user answers the next message box with OK, noting its icon and text.
  void AnswerMessage() { AnswerMessageBox(handlers_, transcript_, "Tavisko Error", IDOK); }

  Transcript transcript_;
  TestModalHandlers handlers_;
  std::string db_path_;
};

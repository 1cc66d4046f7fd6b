// Shared pieces of the side panel's tests over a real TKDBSvr, registered in the test's
// own home: a database with personal items, folder notes and a saved form, remembered
// as the login; a parent window that reflects notifications, as the band's reflector
// does; and another client that changes the database from a thread of its own.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/registered_server_test.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/sidepanel/side_panel_tree.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"
#include "platform/win/automation/automation.h"
#include "platform/win/window.h"
#include "testing/server_processes.h"

inline constexpr char kPassword[] = "secret";
inline const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(uintptr_t{0x7A10000});

// A parent that sends its children's notifications back to them, as the band's
// reflector window and the browser's explorer-bar area do.
inline HWND CreateReflectingParent() {
  static const ATOM atom = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      BOOL handled = FALSE;
      LRESULT answer = ReflectNotification(hwnd, message, wParam, lParam, &handled);
      return handled ? answer : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = "SidePanelTestParent";
    return RegisterClassExA(&wc);
  }();
  return CreateWindowExA(0, MAKEINTATOM(atom), "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 250, 400, nullptr, nullptr,
                         nullptr, nullptr);
}

// The keys of the test database and their values.
inline const std::map<std::string, std::string> kKeys = {
    {"Userdata/Top", "a value at the top"},          // top level: a folder all the same
    {"Userdata/~DETAILS~", "top notes"},             // top level: a folder named so
    {"Userdata/My Bank/Account", "12345"},           // a personal item
    {"Userdata/My Bank/~DETAILS~", "line one\nline two"},
    {"Userdata/My Bank/Cards", "a folder's own value"},  // children and a value: a folder
    {"Userdata/My Bank/Cards/Visa", "4111"},
    {"Webforms/shop.example/order.html/order/email", "ann@example.invalid"},
};

class SidePanelTreeTest : public RegisteredServerTest {
 protected:
  void SetUp() override {
    RegisteredServerTest::SetUp();
    db_path_ = home_.path() + "/db.tkdb";
    ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(db_path_, kPassword, [](IDBConnection* db) {
      for (const auto& [key, value] : kKeys) {
        ASSERT_EQ(
            db->CreateKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8(key).Get(), BStr::FromUtf8(value).Get()),
            S_OK);
      }
      db->UpdateDBInfo(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8("Family").Get(), BStr::FromUtf8("Ann").Get());
    }));
    SaveRememberedLogin(db_path_, kPassword);
    parent_ = CreateReflectingParent();
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    panel_.reset();
    DestroyWindow(parent_);
    RegisteredServerTest::TearDown();
  }

  void LogIn(bool logged_in) {
    login_.SetLoggedIn(logged_in);
    login_.Broadcast();
  }
  HWND MakePanel() {
    panel_ = std::make_unique<SidePanelTree>(login_, kModule);
    return panel_->Create(parent_);
  }
  HWND tree() const { return panel_->window(); }

  // One line per item: indentation by depth, the label, the image and the node's kind.
  std::string Shown() const {
    std::string shown;
    for (const TreeItemState& item : automation_.TreeItems(tree())) {
      const TreeNode* node = panel_->NodeOf(item.item);
      shown += std::string(2 * item.depth, ' ') + item.label + " [" + std::to_string(item.image) + "] " +
               (node ? std::to_string(static_cast<int>(node->kind)) : "no node") + (item.expanded ? " open" : "") +
               "\n";
    }
    return shown;
  }
  HTREEITEM Item(const std::vector<std::string>& path) const { return automation_.FindTreeItem(tree(), path); }
  HTREEITEM DatabaseItem() const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  }

  // Another client does `act` with the database on a thread of its own, while this
  // thread serves the change notification that the server sends the panel before the
  // call returns. The result of `act`, or the failure to connect.
  HRESULT Elsewhere(const std::function<HRESULT(IDBConnection*)>& act) {
    std::future<HRESULT> done = std::async(std::launch::async, [&] {
      ComPtr<IDBObjMgr> manager;
      HRESULT hr = CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(),
                                    manager.ReceiveVoid());
      if (FAILED(hr)) return hr;
      uint32_t error_info = 0, cookie = 0;
      ComPtr<IDBConnection> db;
      hr = manager->ConnectToDatabase(BStr::FromUtf8(db_path_).Get(), BStr::FromUtf8(kPassword).Get(), &error_info,
                                      &cookie, db.Receive());
      if (FAILED(hr)) return hr;
      hr = act(db.Get());
      db.Reset();
      manager->FreeDatabase(cookie, 1);
      return hr;
    });
    EXPECT_TRUE(ServeMessagesUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return done.get();
  }
  void ChangeElsewhere(const std::string& key, const std::string& value) {
    ASSERT_EQ(Elsewhere([&](IDBConnection* db) {
                return db->CreateKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8(key).Get(),
                                     BStr::FromUtf8(value).Get());
              }),
              S_OK);
  }
  // The value stored at `key` as another client reads it; nothing when there is no key.
  std::optional<std::string> StoredValue(const std::string& key) {
    BStr value;
    HRESULT hr = Elsewhere([&](IDBConnection* db) {
      return db->LookupKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8(key).Get(), value.Receive());
    });
    if (FAILED(hr)) return std::nullopt;
    return Utf16ToUtf8(value.View());
  }

  std::string db_path_;
  LoginState login_;
  HWND parent_ = nullptr;
  std::unique_ptr<SidePanelTree> panel_;
  Automation automation_;
};


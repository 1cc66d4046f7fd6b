// A client of TKDBSvr in a process of its own, for the cross-process tests. It reads
// one command a line on standard input and answers each with one line:
//   create PATH | open PATH    -> "HR COOKIE"   (master key "secret")
//   key NAME VALUE             -> "HR"          CreateKey on the last opened database
//   lookup NAME                -> "HR VALUE"
//   free COOKIE SAVE           -> "HR"
// HR is the call's HRESULT in hex. At the end of input it lets go of everything.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/base/text.h"
#include "platform/rpc/local_server.h"

namespace {

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

int main() {
  InstallLocalServerActivator();
  RegisterDatabaseProxies();
  ComPtr<IDBObjMgr> manager;
  HRESULT hr = CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IDBObjMgr::kIid,
                                manager.ReceiveVoid());
  std::cout << Hex(hr) << std::endl;
  if (FAILED(hr)) return 1;
  const BStr master = BStr::FromUtf8("secret");
  ComPtr<IDBConnection> db;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command, a, b;
    in >> command >> a >> b;
    if (command == "create" || command == "open") {
      uint32_t error_info = 0, cookie = 0;
      db.Reset();
      BStr path = BStr::FromUtf8(a);
      hr = command == "create"
               ? manager->CreateDatabase(path.Get(), master.Get(), &error_info, &cookie, db.Receive())
               : manager->ConnectToDatabase(path.Get(), master.Get(), &error_info, &cookie, db.Receive());
      std::cout << Hex(hr) << ' ' << cookie << std::endl;
    } else if (command == "key") {
      hr = db ? db->CreateKey(master.Get(), BStr::FromUtf8(a).Get(), BStr::FromUtf8(b).Get()) : E_POINTER;
      std::cout << Hex(hr) << std::endl;
    } else if (command == "lookup") {
      BStr value;
      hr = db ? db->LookupKey(master.Get(), BStr::FromUtf8(a).Get(), value.Receive()) : E_POINTER;
      std::cout << Hex(hr) << ' ' << Utf16ToUtf8(value.View()) << std::endl;
    } else if (command == "free") {
      hr = manager->FreeDatabase(static_cast<uint32_t>(std::stoul(a)), std::stoi(b));
      std::cout << Hex(hr) << std::endl;
    } else {
      std::cout << "unknown" << std::endl;
    }
  }
  return 0;
}

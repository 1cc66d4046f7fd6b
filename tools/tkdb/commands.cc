#include "tools/tkdb/commands.h"

#include <signal.h>

#include <functional>
#include <iostream>
#include <map>

#include "platform/rpc/channel.h"
#include "platform/rpc/object_proxy.h"
#include "tools/tkdb/db_client.h"
#include "tools/tkdb/error_names.h"
#include "tools/tkdb/event_sink.h"
#include "tools/tkdb/password_input.h"

namespace {

// An open database: the connection and the master key that opened it.
struct OpenDatabase {
  ComPtr<IDBConnection> connection;
  BStr master_key;
};

using Work = std::function<HRESULT(OpenDatabase&)>;

int Fail(HRESULT hr) {
  std::cerr << "tkdb: " << DescribeError(hr) << '\n';
  return kExitFailed;
}

int NoPassword() {
  std::cerr << "tkdb: no password given\n";
  return kExitFailed;
}

// Opens (or creates) the database at `path` with a password from the user, runs
// `work`, and saves and frees the database whatever `work` returned.
int WithDatabase(const std::string& path, bool create, const Work& work) {
  std::optional<std::string> password = ReadPassword("Password: ");
  if (!password) return NoPassword();
  ComPtr<IDBObjMgr> manager;
  HRESULT hr = ConnectToServer(&manager);
  if (FAILED(hr)) return Fail(hr);
  OpenDatabase db;
  db.master_key = Utf8Bstr(*password);
  BStr location = Utf8Bstr(AbsoluteDbPath(path));
  uint32_t error_info = 0, cookie = 0;
  hr = create ? manager->CreateDatabase(location.Get(), db.master_key.Get(), &error_info, &cookie,
                                        db.connection.Receive())
              : manager->ConnectToDatabase(location.Get(), db.master_key.Get(), &error_info, &cookie,
                                           db.connection.Receive());
  if (FAILED(hr)) return Fail(hr);
  HRESULT work_hr = work(db);
  // Saved while the open is held, so that a failed save is told as one; the free then
  // has nothing left to write.
  HRESULT saved = db.connection->Commit();
  db.connection.Reset();
  hr = manager->FreeDatabase(cookie, 0);
  int status = FAILED(work_hr) ? Fail(work_hr) : kExitOk;
  if (FAILED(saved)) {
    std::cerr << "tkdb: could not save DB: " << DescribeCause(saved) << '\n';
    return kExitFailed;
  }
  if (FAILED(hr) && status == kExitOk) return Fail(hr);
  return status;
}

void PrintLine(const std::optional<std::string>& text) {
  if (text) std::cout << *text << '\n';
}

// A getter of one of the connection's strings, printed when it is present.
HRESULT PrintString(IDBConnection* connection, HRESULT (IDBConnection::*get)(BSTR*)) {
  BStr text;
  HRESULT hr = (connection->*get)(text.Receive());
  if (SUCCEEDED(hr)) PrintLine(BstrUtf8(text));
  return hr;
}

// "owner" and "name": show the value without NAME, set it with one.
int GetOrSet(const std::vector<std::string>& args, HRESULT (IDBConnection::*get)(BSTR*),
             HRESULT (IDBConnection::*set)(BSTR)) {
  return WithDatabase(args[1], false, [&](OpenDatabase& db) {
    if (args.size() == 2) return PrintString(db.connection.Get(), get);
    BStr value = Utf8Bstr(args[2]);
    return (db.connection.Get()->*set)(value.Get());
  });
}

HRESULT PrintTree(OpenDatabase& db, const std::string& key, int depth) {
  std::vector<KeyChild> children;
  HRESULT hr = ListChildren(db.connection.Get(), db.master_key, key, &children);
  for (const KeyChild& child : children) {
    if (FAILED(hr)) break;
    std::cout << std::string(2 * depth, ' ') << child.name << '\n';
    if (HasSubKeys(child)) hr = PrintTree(db, key + "/" + child.name, depth + 1);
  }
  return hr;
}

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Prints events until SIGINT or SIGTERM, serving the server's calls meanwhile, or
// until the connection is lost: the server drops a watcher that stops answering (one
// stopped, or blocked on output nobody reads) as if it had died.
HRESULT Watch(OpenDatabase& db) {
  EventSubscription events;
  HRESULT hr = events.Start(db.connection.Get(), [](std::string_view name) { std::cout << name << std::endl; });
  if (FAILED(hr)) return hr;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  std::shared_ptr<Channel> channel = ChannelOf(db.connection.Get());
  if (!channel) return E_UNEXPECTED;
  std::cerr << "tkdb: watching; interrupt to stop" << std::endl;
  while (!interrupted) {
    hr = channel->ServeIncoming(200);
    if (hr == RPC_E_DISCONNECTED) {
      std::cerr << "tkdb: lost the connection to the server\n";
      return hr;
    }
  }
  return S_OK;
}

struct Command {
  size_t min_args, max_args;  // after the command's name
  std::function<int(const std::vector<std::string>&)> run;
};

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"create", {1, 1, [](const auto& a) { return WithDatabase(a[1], true, [](OpenDatabase&) { return S_OK; }); }}},
      {"info",
       {1, 1,
        [](const auto& a) {
          return WithDatabase(a[1], false, [](OpenDatabase& db) {
            struct Field {
              const char* label;
              HRESULT (IDBConnection::*get)(BSTR*);
            };
            static constexpr Field kFields[] = {{"Name", &IDBConnection::GetDBName},
                                                {"Owner", &IDBConnection::GetOwner},
                                                {"Last modified", &IDBConnection::GetLastModifiedStr},
                                                {"Last accessed", &IDBConnection::GetLastAccessedDateStr}};
            for (const Field& field : kFields) {
              BStr text;
              HRESULT hr = (db.connection.Get()->*field.get)(text.Receive());
              if (FAILED(hr)) return hr;
              std::cout << field.label << ": " << BstrUtf8(text).value_or("") << '\n';
            }
            return S_OK;
          });
        }}},
      {"ls",
       {1, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            std::vector<KeyChild> children;
            HRESULT hr = ListChildren(db.connection.Get(), db.master_key, a.size() > 2 ? a[2] : "Userdata", &children);
            for (const KeyChild& child : children) std::cout << child.flags << '\t' << child.name << '\n';
            return hr;
          });
        }}},
      {"tree",
       {1, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false,
                              [&](OpenDatabase& db) { return PrintTree(db, a.size() > 2 ? a[2] : "Userdata", 0); });
        }}},
      {"get",
       {2, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]), value;
            HRESULT hr = db.connection->LookupKey(db.master_key.Get(), key.Get(), value.Receive());
            if (SUCCEEDED(hr)) PrintLine(BstrUtf8(value));
            return hr;
          });
        }}},
      {"set",
       {2, 3,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            std::string text = a.size() > 3 && a[3] != "-" ? a[3] : ReadRestOfInput();
            BStr key = Utf8Bstr(a[2]), value = Utf8Bstr(text);
            return db.connection->CreateKey(db.master_key.Get(), key.Get(), value.Get());
          });
        }}},
      {"link",
       {3, 3,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]), target = Utf8Bstr(a[3]);
            return db.connection->CreateLink(db.master_key.Get(), key.Get(), target.Get());
          });
        }}},
      {"rm",
       {2, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]);
            return db.connection->DeleteKey(db.master_key.Get(), key.Get());
          });
        }}},
      {"owner", {1, 2, [](const auto& a) { return GetOrSet(a, &IDBConnection::GetOwner, &IDBConnection::SetOwner); }}},
      {"name", {1, 2, [](const auto& a) { return GetOrSet(a, &IDBConnection::GetDBName, &IDBConnection::SetDBName); }}},
      {"passwd",
       {1, 1,
        [](const auto& a) {
          // The old password opens the database; the new one is asked for after it.
          return WithDatabase(a[1], false, [](OpenDatabase& db) {
            std::optional<std::string> new_password = ReadPassword("New password: ");
            if (!new_password) return E_INVALIDARG;
            BStr new_key = Utf8Bstr(*new_password);
            return db.connection->ChangePassword(db.master_key.Get(), new_key.Get());
          });
        }}},
      {"watch", {1, 1, [](const auto& a) { return WithDatabase(a[1], false, Watch); }}},
  };
  return commands;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args) {
  auto found = Commands().find(args[0]);
  if (found == Commands().end()) {
    std::cerr << "tkdb: unknown command '" << args[0] << "' (see tkdb --help)\n";
    return kExitUsage;
  }
  size_t count = args.size() - 1;
  if (count < found->second.min_args || count > found->second.max_args) {
    std::cerr << "tkdb: wrong number of arguments for '" << args[0] << "' (see tkdb --help)\n";
    return kExitUsage;
  }
  return found->second.run(args);
}

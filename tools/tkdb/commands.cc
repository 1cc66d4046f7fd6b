#include "tools/tkdb/commands.h"

#include <signal.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

#include "dbserver/engine/db_errors.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/object_proxy.h"
#include "tools/tkdb/db_client.h"
#include "tools/tkdb/error_names.h"
#include "tools/tkdb/event_sink.h"
#include "tools/tkdb/failure_causes.h"
#include "tools/tkdb/password_input.h"

namespace {

// A failure as tkdb prints it: its cause in words when there is one, then the code.
std::string Told(const std::string& cause, HRESULT hr) {
  return cause.empty() ? DescribeError(hr) : cause + ": " + DescribeError(hr);
}

// An open database: the connection, the master key that opened it, and what the
// command tells about a failure of its work.
struct OpenDatabase {
  ComPtr<IDBConnection> connection;
  BStr master_key;
  std::string path;  // absolute
  // The words for a failure of the work, in place of the code's name alone.
  std::string failure;

  // `hr`, with its cause in words when it is a failure on the key path `key`.
  HRESULT OnKey(std::string_view key, HRESULT hr) {
    if (FAILED(hr)) failure = Told(KeyCause(hr, key), hr);
    return hr;
  }
};

using Work = std::function<HRESULT(OpenDatabase&)>;

int Fail(const std::string& words) {
  std::cerr << "tkdb: " << words << '\n';
  return kExitFailed;
}

int Fail(HRESULT hr, const std::string& cause = "") { return Fail(Told(cause, hr)); }

// The password that opens the database, or a new one for `create`; nothing (after
// the failure is told) when none was given.
std::optional<std::string> PasswordFor(bool create) {
  if (!create) {
    std::optional<std::string> password = ReadPassword("Password: ");
    if (!password) Fail("no password given");
    return password;
  }
  std::string password;
  switch (ReadNewPassword("Password: ", &password)) {
    case NewPassword::kRead: return password;
    case NewPassword::kEndOfInput: Fail("no password given"); break;
    case NewPassword::kMismatch: Fail("the passwords do not match"); break;
  }
  return std::nullopt;
}

// Opens (or creates) the database at `path` with a password from the user, runs
// `work`, and saves and frees the database whatever `work` returned.
int WithDatabase(const std::string& path, bool create, const Work& work) {
  std::optional<std::string> password = PasswordFor(create);
  if (!password) return kExitFailed;
  ComPtr<IDBObjMgr> manager;
  HRESULT hr = ConnectToServer(&manager);
  if (FAILED(hr)) return Fail(hr, ServerCause(hr));
  OpenDatabase db;
  db.master_key = Utf8Bstr(*password);
  db.path = AbsoluteDbPath(path);
  BStr location = Utf8Bstr(db.path);
  uint32_t error_info = 0, cookie = 0;
  hr = create ? manager->CreateDatabase(location.Get(), db.master_key.Get(), &error_info, &cookie,
                                        db.connection.Receive())
              : manager->ConnectToDatabase(location.Get(), db.master_key.Get(), &error_info, &cookie,
                                           db.connection.Receive());
  if (FAILED(hr)) return Fail(hr, OpenCause(hr, db.path, create, error_info, password->empty()));
  HRESULT work_hr = work(db);
  // Saved while the open is held, so that a failed save is told as one; the free then
  // has nothing left to write.
  HRESULT saved = db.connection->Commit();
  db.connection.Reset();
  hr = manager->FreeDatabase(cookie, 0);
  int status = FAILED(work_hr) ? Fail(db.failure.empty() ? DescribeError(work_hr) : db.failure) : kExitOk;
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
  HRESULT hr = db.OnKey(key, ListChildren(db.connection.Get(), db.master_key, key, &children));
  for (const KeyChild& child : children) {
    if (FAILED(hr)) break;
    const std::string path = key + "/" + child.name;
    std::cout << std::string(2 * depth, ' ') << child.name << (HasValue(child) ? " (value)" : "");
    if (IsLink(child)) {
      BStr link_key = Utf8Bstr(path), target;
      hr = db.OnKey(path, db.connection->LookupLink(db.master_key.Get(), link_key.Get(), target.Receive()));
      std::cout << " -> " << BstrUtf8(target).value_or("");
    }
    std::cout << '\n';
    if (SUCCEEDED(hr) && HasSubKeys(child)) hr = PrintTree(db, path, depth + 1);
  }
  return hr;
}

// The command line's key path, refused when it has an empty component ("Userdata//x"),
// which the server would take for a key of its own.
bool UsableKeyPath(const std::string& key) {
  if (!HasEmptyComponent(key)) return true;
  Fail("the key path " + key + " has an empty component");
  return false;
}

// The backup that a password change just made: the newest in the database's Backups
// folder; "" when there is none.
std::string NewestBackup(const std::string& db_path) {
  std::error_code error;
  std::filesystem::directory_iterator entries(std::filesystem::path(db_path).parent_path() / "Backups", error);
  std::filesystem::path newest;
  std::filesystem::file_time_type newest_time{};
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("backup-") || !name.ends_with(".xml")) continue;
    const auto time = entry.last_write_time(error);
    if (!error && (newest.empty() || time > newest_time)) {
      newest = entry.path();
      newest_time = time;
    }
  }
  return newest.string();
}

HRESULT ChangePassword(OpenDatabase& db) {
  std::string new_password;
  switch (ReadNewPassword("New password: ", &new_password)) {
    case NewPassword::kRead: break;
    case NewPassword::kEndOfInput: db.failure = "no new password given"; return E_INVALIDARG;
    case NewPassword::kMismatch: db.failure = "the passwords do not match"; return E_INVALIDARG;
  }
  BStr new_key = Utf8Bstr(new_password);
  HRESULT hr = db.connection->ChangePassword(db.master_key.Get(), new_key.Get());
  if (SUCCEEDED(hr)) std::cout << "Password changed; the old database is kept as " << NewestBackup(db.path) << '\n';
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
      {"create",
       {1, 1,
        [](const auto& a) {
          return WithDatabase(a[1], true, [](OpenDatabase& db) {
            std::cout << "Created the database " << db.path << '\n';
            return S_OK;
          });
        }}},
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
            const std::string key = a.size() > 2 ? a[2] : "Userdata";
            std::vector<KeyChild> children;
            HRESULT hr = db.OnKey(key, ListChildren(db.connection.Get(), db.master_key, key, &children));
            for (const KeyChild& child : children) std::cout << child.flags << '\t' << child.name << '\n';
            return hr;
          });
        }}},
      {"tree",
       {1, 2,
        [](const auto& a) {
          std::string key = a.size() > 2 ? a[2] : "Userdata";
          // The paths below are joined with "/": one the key ends with would make an
          // empty component of them.
          if (key.size() > 2 && key.ends_with('/')) key.pop_back();
          return WithDatabase(a[1], false, [&](OpenDatabase& db) { return PrintTree(db, key, 0); });
        }}},
      {"get",
       {2, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]), value;
            HRESULT hr = db.OnKey(a[2], db.connection->LookupKey(db.master_key.Get(), key.Get(), value.Receive()));
            if (SUCCEEDED(hr)) PrintLine(BstrUtf8(value));
            return hr;
          });
        }}},
      {"set",
       {2, 3,
        [](const auto& a) {
          if (!UsableKeyPath(a[2])) return kExitFailed;
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            std::string text = a.size() > 3 && a[3] != "-" ? a[3] : ReadRestOfInput();
            BStr key = Utf8Bstr(a[2]), value = Utf8Bstr(text);
            return db.OnKey(a[2], db.connection->CreateKey(db.master_key.Get(), key.Get(), value.Get()));
          });
        }}},
      {"link",
       {3, 3,
        [](const auto& a) {
          if (!UsableKeyPath(a[2])) return kExitFailed;
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]), target = Utf8Bstr(a[3]);
            HRESULT hr = db.OnKey(a[2], db.connection->CreateLink(db.master_key.Get(), key.Get(), target.Get()));
            std::vector<KeyChild> below_target;
            if (SUCCEEDED(hr) &&
                ListChildren(db.connection.Get(), db.master_key, a[3], &below_target) == DBE_KEY_NOT_FOUND) {
              std::cerr << "tkdb: warning: the target " << a[3] << " does not exist\n";
            }
            return hr;
          });
        }}},
      {"rm",
       {2, 2,
        [](const auto& a) {
          return WithDatabase(a[1], false, [&](OpenDatabase& db) {
            BStr key = Utf8Bstr(a[2]);
            return db.OnKey(a[2], db.connection->DeleteKey(db.master_key.Get(), key.Get()));
          });
        }}},
      {"owner", {1, 2, [](const auto& a) { return GetOrSet(a, &IDBConnection::GetOwner, &IDBConnection::SetOwner); }}},
      {"name", {1, 2, [](const auto& a) { return GetOrSet(a, &IDBConnection::GetDBName, &IDBConnection::SetDBName); }}},
      {"passwd",
       {1, 1,
        [](const auto& a) {
          // The old password opens the database; the new one is asked for after it.
          return WithDatabase(a[1], false, ChangePassword);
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

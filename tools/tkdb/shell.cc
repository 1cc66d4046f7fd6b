/*
 * Runs a line protocol in which each non-blank input line gets one reply. RunShell splits input
 * into lines and, while idle, also serves calls coming from the server; Shell parses a line,
 * dispatches it and writes the result. Connections live in a map under the numbers given out by
 * open and create, and later commands name them by these numbers. Events are written to the same
 * stream as replies, from within the server's calls to the sink.
 */
#include "tools/tkdb/shell.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rpc/channel.h"
#include "platform/rpc/object_proxy.h"
#include "tools/tkdb/db_client.h"
#include "tools/tkdb/error_names.h"
#include "tools/tkdb/event_sink.h"
#include "tools/common/words.h"

namespace {

using Words = std::vector<std::string>;

std::string ErrorReply(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return std::string("error ") + code + " " + std::string(ErrorName(hr));
}

// A missing value prints as the bare word absent, while an empty one prints as a quoted empty
// string, so a script can tell them apart.
std::string ValueText(const BStr& value) {
  std::optional<std::string> text = BstrUtf8(value);
  return text ? QuoteValue(*text) : "absent";
}

// A connection object this shell holds, under the number it was given.
struct Connection {
  // Members are destroyed in reverse order, so the subscription is unadvised before the connection
  // reference goes.
  ComPtr<IDBConnection> connection;
  BStr master_key;  // set by "H key"
  std::unique_ptr<EventSubscription> events;
};

// One run of the protocol. A reply is the result of one method: an HRESULT and, on
// success, the text that follows "ok".
class Shell {
 public:
  explicit Shell(std::ostream& out) : out_(out) {}

  // The channel to the server, once the shell has reached it.
  std::shared_ptr<Channel> ServerChannel() const { return ChannelOf(manager_.Get()); }

  void Serve(const std::string& line) {
    std::optional<Words> words = SplitWords(line);
    if (!words) return Reply(E_INVALIDARG);
    // A line without words gets no reply at all, so a script must not wait for one.
    if (words->empty()) return;
    std::string text;
    HRESULT hr = Dispatch(*words, &text);
    Reply(hr, text);
  }

 private:
  void Reply(HRESULT hr, const std::string& text = "") {
    if (FAILED(hr)) {
      // std::endl flushes, which a script needs when it waits for the reply through a pipe.
      out_ << ErrorReply(hr) << std::endl;
    } else {
      out_ << "ok" << (text.empty() ? "" : " ") << text << std::endl;
    }
  }

  HRESULT Dispatch(const Words& w, std::string* text) {
    const std::string& verb = w[0];
    if (verb == "open" || verb == "create") {
      if (w.size() != 3) return E_INVALIDARG;
      return Open(verb == "create", w[1], w[2], text);
    }
    if (verb == "free") {
      if (w.size() != 3) return E_INVALIDARG;
      HRESULT hr = Manager();
      if (FAILED(hr)) return hr;
      // The cookie ends an open on the server; entries in handles_ stay until "release" drops
      // them.
      return manager_->FreeDatabase(static_cast<uint32_t>(std::strtoul(w[1].c_str(), nullptr, 10)),
                                    static_cast<int32_t>(std::strtol(w[2].c_str(), nullptr, 10)));
    }
    if (verb == "release") {
      if (w.size() != 2) return E_INVALIDARG;
      // Erasing the entry also ends its watch. An unknown number is an invalid argument.
      return handles_.erase(w[1]) ? S_OK : E_INVALIDARG;
    }
    // Any other first word must be a connection number. After "conn=1", the line `1 get
    // Userdata/x` finds entry "1" and OnHandle takes "get" as its verb.
    auto found = handles_.find(verb);
    if (found == handles_.end() || w.size() < 2) return E_INVALIDARG;
    return OnHandle(verb, found->second, w, text);
  }

  // Connects on first need, so a shell that has not yet opened, created or freed anything holds no
  // server connection. Later calls reuse the manager.
  HRESULT Manager() {
    if (manager_) return S_OK;
    return ConnectToServer(&manager_);
  }

  HRESULT Open(bool create, const std::string& path, const std::string& password, std::string* text) {
    HRESULT hr = Manager();
    if (FAILED(hr)) return hr;
    BStr location = Utf8Bstr(AbsoluteDbPath(path)), key = Utf8Bstr(password);
    uint32_t error_info = 0, cookie = 0;
    ComPtr<IDBConnection> connection;
    hr = create ? manager_->CreateDatabase(location.Get(), key.Get(), &error_info, &cookie, connection.Receive())
                : manager_->ConnectToDatabase(location.Get(), key.Get(), &error_info, &cookie, connection.Receive());
    if (FAILED(hr)) return hr;
    // Numbers are used up by successful opens alone and are not given out again after a release,
    // so an old number cannot come to mean a newer connection.
    std::string name = std::to_string(next_handle_++);
    handles_[name].connection = std::move(connection);
    *text = "cookie=" + std::to_string(cookie) + " conn=" + name;
    return S_OK;
  }

  // A getter of one string, or with one more word its setter.
  static HRESULT GetOrSet(IDBConnection* c, const Words& w, HRESULT (IDBConnection::*get)(BSTR*),
                          HRESULT (IDBConnection::*set)(BSTR), std::string* text) {
    if (w.size() == 2) {
      BStr value;
      HRESULT hr = (c->*get)(value.Receive());
      if (SUCCEEDED(hr)) *text = ValueText(value);
      return hr;
    }
    // A null setter marks a property that can only be read.
    if (w.size() != 3 || set == nullptr) return E_INVALIDARG;
    BStr value = Utf8Bstr(w[2]);
    return (c->*set)(value.Get());
  }

  HRESULT OnHandle(const std::string& name, Connection& h, const Words& w, std::string* text) {
    const std::string& verb = w[1];
    IDBConnection* c = h.connection.Get();
    BSTR key = h.master_key.Get();
    // The word after the verb, as a BSTR, for the commands of one or two arguments.
    auto arg = [&](size_t i) { return Utf8Bstr(w[i]); };
    // The count leaves out the connection number and the verb: `1 set K V` has four words and
    // satisfies needs(2). A wrong count falls through to E_INVALIDARG at the end.
    auto needs = [&](size_t count) { return w.size() == count + 2; };

    if (verb == "key" && needs(1)) {
      h.master_key = arg(2);
      return S_OK;
    }
    if (verb == "get" && needs(1)) {
      BStr value;
      // The temporary BStr from arg lives until the call has returned, so the raw pointer from Get
      // stays valid for its duration.
      HRESULT hr = c->LookupKey(key, arg(2).Get(), value.Receive());
      if (SUCCEEDED(hr)) *text = ValueText(value);
      return hr;
    }
    if (verb == "set" && needs(2)) return c->CreateKey(key, arg(2).Get(), arg(3).Get());
    if (verb == "link" && needs(2)) return c->CreateLink(key, arg(2).Get(), arg(3).Get());
    if (verb == "rm" && needs(1)) return c->DeleteKey(key, arg(2).Get());
    if (verb == "ls" && needs(1)) {
      std::vector<KeyChild> children;
      HRESULT hr = ListChildren(c, h.master_key, w[2], &children);
      if (FAILED(hr)) return hr;
      *text = std::to_string(children.size());
      // With children a (flags 3) and b (flags 10) the reply reads: ok 2 "a":3 "b":10.
      for (const KeyChild& child : children) *text += " " + QuoteValue(child.name) + ":" + child.flags;
      return S_OK;
    }
    if (verb == "commit" && needs(0)) return c->Commit();
    if (verb == "auth" && needs(1)) return c->Authenticate(arg(2).Get());
    if (verb == "owner") return GetOrSet(c, w, &IDBConnection::GetOwner, &IDBConnection::SetOwner, text);
    if (verb == "name") return GetOrSet(c, w, &IDBConnection::GetDBName, &IDBConnection::SetDBName, text);
    if (verb == "modified" && needs(0)) return GetOrSet(c, w, &IDBConnection::GetLastModifiedStr, nullptr, text);
    if (verb == "accessed" && needs(0)) return GetOrSet(c, w, &IDBConnection::GetLastAccessedDateStr, nullptr, text);
    if (verb == "passwd" && needs(2)) return c->ChangePassword(arg(2).Get(), arg(3).Get());
    if (verb == "watch" && needs(0)) {
      // Watching twice succeeds without a second sink, which would print each event twice.
      if (h.events) return S_OK;
      auto events = std::make_unique<EventSubscription>();
      std::ostream& out = out_;
      // The name is captured by value, since the words of this line are gone when later events
      // arrive. The stream is captured by reference and must outlive the subscription.
      HRESULT hr = events->Start(c, [&out, name](std::string_view event) {
        out << "event " << name << " " << event << std::endl;
      });
      if (SUCCEEDED(hr)) h.events = std::move(events);
      return hr;
    }
    if (verb == "unwatch" && needs(0)) {
      h.events.reset();
      return S_OK;
    }
    return E_INVALIDARG;
  }

  std::ostream& out_;
  ComPtr<IDBObjMgr> manager_;
  // Declared after manager_, so the connections are released before the manager.
  std::map<std::string, Connection> handles_;
  int next_handle_ = 1;
};

}  // namespace

int RunShell(int in, std::ostream& out) {
  Shell shell(out);
  std::string pending;  // input read and not yet served: at most part of a line
  char buffer[4096];
  for (;;) {
    // While the shell waits for input it serves the server's calls, so that events
    // caused by other clients reach it and the server never waits on this shell.
    std::shared_ptr<Channel> channel = shell.ServerChannel();
    if (channel && channel->connection().HasBufferedResult()) {
      channel->ServeIncoming(0);  // poll cannot see what was read already
      continue;
    }
    // Before the first contact with the server there is no channel, and poll watches the input
    // alone.
    pollfd fds[2] = {{in, POLLIN, 0}, {channel ? channel->connection().fd() : -1, POLLIN, 0}};
    if (::poll(fds, channel ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Pending server calls are served before new input is read, so events that have already
    // arrived come out ahead of the next reply.
    if (channel && fds[1].revents != 0) channel->ServeIncoming(0);
    if (fds[0].revents == 0) continue;
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End of input and read errors both end the loop.
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    // One read may bring several lines or part of one: from "1 commit\n1 ge" the first line is
    // served and "1 ge" waits for the rest.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      shell.Serve(pending.substr(0, end));
    }
  }
  // A last line without a newline is still served.
  if (!pending.empty()) shell.Serve(pending);
  return 0;
}

// Benchmarks of the database server TKDBSvr called from other processes, activated the
// way every client reaches it (the registry, then the server started on demand), each
// against a baseline measured in the same run:
//  - one LookupKey round trip, against a bare Unix-socket ping-pong of the same sizes;
//  - LookupKey from eight client processes at once, against one client;
//  - reaching a running server, against one LookupKey; and starting one (no goal).
// Every server started here is terminated before tkbench exits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/goals.h"
#include "bench/home_scope.h"
#include "bench/server_home.h"
#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/wire_message.h"

extern char** environ;

namespace {

constexpr char kMaster[] = "bench master key";
constexpr char kKey[] = "Userdata/Bench";
constexpr char kValue[] = "the value of the benchmark key";
// LookupKey calls per round of the client benchmark, shared out among the clients, so
// that rounds with one client and with eight do the same work.
constexpr int kCallsPerRound = 1600;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// The server of the run: TKDBSvr started on demand in a home of its own, with a small
// database created and one key set. This process holds the manager and the database
// on the main thread, which keeps the server running until tkbench exits.
class RunningServer {
 public:
  static RunningServer& Get() {
    static RunningServer server;
    return server;
  }

  bool ok() const { return ok_; }
  const std::string& home() const { return home_.folder(); }
  const std::string& database() const { return database_; }

  // One LookupKey round trip into `value`; false unless it gave the key's value.
  bool Lookup(BStr* value) {
    return SUCCEEDED(db_->LookupKey(master_.Get(), key_.Get(), value->Receive())) && value->View() == value_.View();
  }

 private:
  RunningServer() {
    PrepareActivation();
    if (!home_.ok()) return;
    HomeScope scope(home_.folder());
    database_ = home_.folder() + "/bench.tkdb";
    uint32_t error_info = 0, cookie = 0;
    BStr value;
    ok_ = SUCCEEDED(ActivateManager(&manager_)) &&
          SUCCEEDED(manager_->CreateDatabase(BStr::FromUtf8(database_).Get(), master_.Get(), &error_info, &cookie,
                                             db_.Receive())) &&
          SUCCEEDED(db_->CreateKey(master_.Get(), key_.Get(), value_.Get())) && Lookup(&value);
  }

  // Destroyed in reverse: the proxies go before the home stops the server.
  ServerHome home_;
  std::string database_;
  const BStr master_ = BStr::FromUtf8(kMaster);
  const BStr key_ = BStr::FromUtf8(kKey);
  const BStr value_ = BStr::FromUtf8(kValue);
  ComPtr<IDBObjMgr> manager_;
  ComPtr<IDBConnection> db_;
  bool ok_ = false;
};

void BM_RpcLookupKey(benchmark::State& state) {
  RunningServer& server = RunningServer::Get();
  if (!server.ok()) return state.SkipWithError("the server did not start");
  BStr value;
  for (auto _ : state) {
    if (!server.Lookup(&value)) {
      state.SkipWithError("LookupKey failed");
      break;
    }
  }
}
BENCHMARK(BM_RpcLookupKey)->UseRealTime();

// The frames of one LookupKey round trip as the channel encodes them: the call (the
// arguments last first: the null [out] string, the key, the master key) and the reply
// (S_OK and the value). Ids take the same bytes whatever their values.
struct RoundTripSizes {
  size_t request;
  size_t reply;
};

RoundTripSizes LookupKeySizes() {
  auto text = [](std::string_view ascii) {
    WireValue value;
    value.vt = VT_BSTR;
    value.text = std::u16string(ascii.begin(), ascii.end());
    return value;
  };
  WireValue out;
  out.vt = VT_BYREF | VT_BSTR;
  WireValue answer = text(kValue);
  answer.vt |= VT_BYREF;
  DISPID lookup = 0;
  for (const MethodDescription& method : kDBConnectionDescription.methods) {
    if (method.name == "LookupKey") lookup = method.dispid;
  }
  const CallMessage call{1, 1, lookup, DISPATCH_METHOD, {out, text(kKey), text(kMaster)}};
  const ReplyMessage reply{1, S_OK, {}, {answer}};
  return {EncodeFrame(EncodeMessage(call)).size(), EncodeFrame(EncodeMessage(reply)).size()};
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveAll(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A forked child that answers each `request`-byte message with a `reply`-byte one over
// a socketpair, until this end closes.
class EchoChild {
 public:
  EchoChild(size_t request, size_t reply) : request_(request, 'q'), reply_(reply, '\0') {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only reads and writes after fork in a process that may have threads.
      close(ends[0]);
      std::string in(request, '\0'), out(reply, 'r');
      while (ReceiveAll(ends[1], in.data(), in.size()) && SendAll(ends[1], out.data(), out.size())) {
      }
      _exit(0);
    }
    close(ends[1]);
    if (pid_ < 0) {
      close(ends[0]);
      return;
    }
    fd_ = ends[0];
  }
  ~EchoChild() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  EchoChild(const EchoChild&) = delete;
  EchoChild& operator=(const EchoChild&) = delete;

  bool ok() const { return fd_ >= 0; }
  // One round trip; false when the child has gone.
  bool RoundTrip() {
    return SendAll(fd_, request_.data(), request_.size()) && ReceiveAll(fd_, reply_.data(), reply_.size());
  }

 private:
  std::string request_;
  std::string reply_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

void BM_UnixSocketPingPong(benchmark::State& state) {
  const RoundTripSizes sizes = LookupKeySizes();
  EchoChild child(sizes.request, sizes.reply);
  if (!child.ok()) return state.SkipWithError("no echo child");
  for (auto _ : state) {
    if (!child.RoundTrip()) {
      state.SkipWithError("the echo child went away");
      break;
    }
  }
  state.counters["request_bytes"] = static_cast<double>(sizes.request);
  state.counters["reply_bytes"] = static_cast<double>(sizes.reply);
}
BENCHMARK(BM_UnixSocketPingPong)->UseRealTime();
TAVISKO_GOAL("rpc_lookup_vs_socket_ping_pong", "BM_RpcLookupKey/real_time", "BM_UnixSocketPingPong/real_time", 2.0);

// A tkrpc_bench_client process on the run's database, spoken to over pipes.
class ClientProcess {
 public:
  explicit ClientProcess(const std::string& database) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
      close(to_child[0]);
      close(to_child[1]);
      return;
    }
    // The pipes are close-on-exec, so no client holds another's ends; dup2 makes the
    // child's standard input and output inheritable.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    std::vector<std::string> words = {RPC_BENCH_CLIENT, database, kMaster, kKey, kValue};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, RPC_BENCH_CLIENT, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    to_ = fdopen(to_child[1], "w");
    from_ = fdopen(from_child[0], "r");
  }
  // Closing its input ends the client.
  ~ClientProcess() {
    if (to_ != nullptr) fclose(to_);
    if (from_ != nullptr) fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  bool Say(const std::string& line) {
    return pid_ > 0 && to_ != nullptr && fputs(line.c_str(), to_) >= 0 && fflush(to_) == 0;
  }
  // The next line it wrote, without the newline; "" when it wrote none.
  std::string ReadLine() {
    char line[128];
    if (pid_ <= 0 || from_ == nullptr || fgets(line, sizeof line, from_) == nullptr) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// range(0) client processes, each with the database open, make kCallsPerRound
// LookupKey calls between them; an iteration is the wall time of one round, from the
// "go" to the last client's "done".
void BM_RpcLookupKeyFromClients(benchmark::State& state) {
  RunningServer& server = RunningServer::Get();
  if (!server.ok()) return state.SkipWithError("the server did not start");
  HomeScope scope(server.home());
  const int count = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<ClientProcess>> clients;
  for (int i = 0; i < count; ++i) clients.push_back(std::make_unique<ClientProcess>(server.database()));
  for (auto& client : clients) {
    const std::string line = client->ReadLine();
    if (line != "ready") return state.SkipWithError(("a client did not start: " + line).c_str());
  }
  const std::string go = "go " + std::to_string(kCallsPerRound / count) + "\n";
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    bool said = true;
    for (auto& client : clients) said = client->Say(go) && said;
    bool done = said;
    for (auto& client : clients) done = client->ReadLine() == "done" && done;
    const double seconds = Seconds(start, Clock::now());
    if (!done) {
      state.SkipWithError("a client failed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double calls = static_cast<double>(state.iterations()) * kCallsPerRound;
  if (calls > 0) state.counters["us_per_call"] = total / calls * 1e6;
}
BENCHMARK(BM_RpcLookupKeyFromClients)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
// Wall time per call with eight clients at most a quarter of one client's: at least
// four times the calls per second.
TAVISKO_GOAL("rpc_lookup_8_clients_vs_1", "BM_RpcLookupKeyFromClients/8/manual_time",
             "BM_RpcLookupKeyFromClients/1/manual_time", 0.25);

// The activator keeps one connection per server per thread while any object of it is
// alive, and the main thread holds the run's server objects. So the activation
// benchmarks run their loop on a thread of their own, which holds no connection
// between iterations.
template <class Loop>
void OnThreadOfItsOwn(Loop loop) {
  std::thread(loop).join();
}

// CoCreateInstance of the manager while the server runs: connecting to its socket and
// the activation call. The manager is released after the timing, which closes the
// connection.
void BM_RpcActivateRunningServer(benchmark::State& state) {
  RunningServer& server = RunningServer::Get();
  if (!server.ok()) return state.SkipWithError("the server did not start");
  HomeScope scope(server.home());
  OnThreadOfItsOwn([&state] {
    // The thread's first registry read opens the hive, which a client does once.
    ComPtr<IDBObjMgr> manager;
    if (FAILED(ActivateManager(&manager))) return state.SkipWithError("activation failed");
    manager.Reset();
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      const HRESULT hr = ActivateManager(&manager);
      const Clock::time_point end = Clock::now();
      if (FAILED(hr)) {
        state.SkipWithError("activation failed");
        break;
      }
      state.SetIterationTime(Seconds(start, end));
      manager.Reset();
    }
  });
}
BENCHMARK(BM_RpcActivateRunningServer)->UseManualTime()->Unit(benchmark::kMicrosecond);
TAVISKO_GOAL("rpc_reach_running_server_vs_lookup", "BM_RpcActivateRunningServer/manual_time",
             "BM_RpcLookupKey/real_time", 5.0);

// CoCreateInstance of the manager when no server runs: each iteration has a fresh home
// (registered before the timing), so the activation starts a new server; that server
// is terminated after the timing.
void BM_RpcActivateStartingServer(benchmark::State& state) {
  PrepareActivation();
  OnThreadOfItsOwn([&state] {
    for (auto _ : state) {
      ServerHome home;
      if (!home.ok()) {
        state.SkipWithError("TKDBSvr -RegServer failed");
        break;
      }
      HomeScope scope(home.folder());
      ComPtr<IDBObjMgr> manager;
      const Clock::time_point start = Clock::now();
      const HRESULT hr = ActivateManager(&manager);
      const Clock::time_point end = Clock::now();
      if (FAILED(hr)) {
        state.SkipWithError("activation failed");
        break;
      }
      state.SetIterationTime(Seconds(start, end));
    }
  });
}
BENCHMARK(BM_RpcActivateStartingServer)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

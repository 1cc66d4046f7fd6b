// A second process for the tests.
//   server NAME IDLE_MS [-Embedding]  appends its pid to $TAVISKO_HOME/servers, prints
//       "listening" once it serves NAME, answers "ping" with "pong" and echoes any other
//       frame; exits after IDLE_MS without any activity. Exit code 3 when Listen fails.
//   client NAME EXE IDLE_MS  ConnectOrStart(NAME) with EXE as the server (started as
//       "EXE server NAME IDLE_MS -Embedding"), sends "ping" and prints the reply.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/path.h"
#include "platform/base/user_state.h"
#include "platform/rpc/activity.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/start_on_demand.h"

namespace {

constexpr int kClientTimeoutMs = 120000;

void RecordStart() {
  std::string path = JoinPath(std::getenv("TAVISKO_HOME"), "servers");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  std::string line = std::to_string(::getpid()) + "\n";
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(4);
  ::close(fd);
}

int Serve(const char* name, int idle_ms) {
  RecordStart();
  Listener listener;
  HRESULT hr = listener.Listen(name);
  if (FAILED(hr)) {
    std::fprintf(stderr, "Listen(%s): 0x%08x\n", name, static_cast<unsigned>(hr));
    return 3;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  std::vector<std::unique_ptr<Connection>> clients;
  while (true) {
    std::vector<const Connection*> open;
    for (const auto& client : clients) open.push_back(client.get());
    Activity activity;
    hr = WaitForActivity(&listener, open, idle_ms, &activity);
    if (hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) return 0;
    if (FAILED(hr)) return 5;
    for (size_t i : activity.connections) {
      std::string request;
      if (FAILED(clients[i]->Receive(&request, 0))) continue;  // closed, or only part of a frame
      clients[i]->Send(request == "ping" ? "pong" : request);
    }
    std::erase_if(clients, [](const auto& client) { return !client->is_open(); });
    if (activity.accept) {
      auto client = std::make_unique<Connection>();
      if (SUCCEEDED(listener.Accept(client.get(), 0))) clients.push_back(std::move(client));
    }
  }
}

int Client(const char* name, const char* executable, const char* idle_ms) {
  Connection connection;
  HRESULT hr = ConnectOrStart(name, executable, {"server", name, idle_ms}, kClientTimeoutMs, &connection);
  if (SUCCEEDED(hr)) hr = connection.Send("ping");
  std::string reply;
  if (SUCCEEDED(hr)) hr = connection.Receive(&reply, kClientTimeoutMs);
  if (FAILED(hr)) {
    std::fprintf(stderr, "client %s: 0x%08x\n", name, static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("%s\n", reply.c_str());
  return reply == "pong" ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "server") == 0) return Serve(argv[2], std::atoi(argv[3]));
  if (argc >= 5 && std::strcmp(argv[1], "client") == 0) return Client(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: tkrpc_test_helper server NAME IDLE_MS | client NAME EXE IDLE_MS\n");
  return 2;
}

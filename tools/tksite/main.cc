// tksite FOLDER [--port-file FILE]: serves FOLDER on 127.0.0.1 at an ephemeral port
// until SIGTERM or SIGINT, for the demo and for scripts. The port is printed and, with
// --port-file, written to FILE (replaced whole, so a reader never sees half of it).
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/base/file.h"
#include "tools/tksite/site_server.h"

namespace {

constexpr char kUsage[] = "usage: tksite FOLDER [--port-file FILE]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Help() {
  std::fputs("tksite serves the files of FOLDER over HTTP on 127.0.0.1 at a free port, which it\n"
             "prints (and writes to FILE with --port-file), for the demo and for tests; it\n"
             "serves until it is stopped with Ctrl-C (SIGINT) or SIGTERM.\n",
             stdout);
  std::fputs(kUsage, stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, port_file;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Help();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port-file") == 0 && i + 1 < argc) {
      port_file = argv[++i];
    } else if (folder.empty() && argv[i][0] != '-') {
      folder = argv[i];
    } else {
      return Usage();
    }
  }
  if (folder.empty()) return Usage();

  // Blocked before the server thread starts, so that it inherits the mask and the
  // signals reach sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    SiteServer server(folder);
    if (!port_file.empty()) {
      DWORD error = ReplaceFileAtomically(port_file, std::to_string(server.port()) + "\n");
      if (error != ERROR_SUCCESS) {
        std::fprintf(stderr, "tksite: cannot write %s (error %u)\n", port_file.c_str(), error);
        return 1;
      }
    }
    std::printf("tksite: serving %s at %s\n", folder.c_str(), server.Url("/").c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tksite: %s\n", error.what());
    return 1;
  }
  return 0;
}

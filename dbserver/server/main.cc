// TKDBSvr: the database server, a local automation server without a window.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/server/server_module.h"
#include "platform/base/path.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  switch (CheckServerArguments(words)) {
    case ServerArguments::kHelp:
      std::fputs(kServerUsage, stdout);
      return 0;
    case ServerArguments::kInvalid:
      std::fputs(kServerUsage, stderr);
      return 2;
    case ServerArguments::kValid:
      break;
  }
  // One command line, as the system hands it to a server.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  // The full path is what registration writes as the local server.
  return ServerMain(command_line, ExecutablePath());
}

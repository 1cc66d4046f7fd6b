// TKDBSvr: the database server, a local automation server without a window.
#include <string>

#include "dbserver/server/server_module.h"
#include "platform/base/path.h"

int main(int argc, char** argv) {
  // One command line, as the system hands it to a server.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  // The full path is what registration writes as the local server.
  return ServerMain(command_line, ExecutablePath());
}

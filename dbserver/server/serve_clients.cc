#include "dbserver/server/serve_clients.h"

void ServeClients(ServerModule& module) { module.lifetime().WaitForQuit(); }

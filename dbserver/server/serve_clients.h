// Where the cross-process layer plugs into the server: ServeClients runs the main
// thread's loop from the moment the class objects are visible until the lifetime
// asks it to quit.
#pragma once

#include "dbserver/server/server_module.h"

// Serves calls from other processes on the calling (main) thread, under the server
// name of this executable, until the lifetime's quit. When a client's connection
// closes, its references are released and every open it never freed is freed with
// saving; a client that keeps the server waiting too long (a sink that does not answer
// an event) is dropped in the same way (object_server.h). A server that cannot listen
// only waits for the quit.
void ServeClients(ServerModule& module);

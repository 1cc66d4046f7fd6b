// Where the cross-process layer plugs into the server: ServeClients runs the main
// thread's loop from the moment the class objects are visible until the lifetime
// asks it to quit.
#pragma once

#include "dbserver/server/server_module.h"

// Serves incoming calls on the calling (main) thread until the lifetime's quit. For
// now nothing reaches the server from other processes, so it only waits for the quit.
void ServeClients(ServerModule& module);

// Test support: TKDBSvr processes seen from a test process. Both work on the server
// executable at `server_path`.
#pragma once

#include <sys/types.h>

#include <vector>

// Runs the server with `argument` to its end; its exit status, or -1.
int RunServerToEnd(const char* server_path, const char* argument);

// The server processes this process started and has not reaped: its children (the
// activator starts them as such) running the server's executable.
std::vector<pid_t> ServerChildren(const char* server_path);

// Kills and reaps every one of them.
void KillServerChildren(const char* server_path);

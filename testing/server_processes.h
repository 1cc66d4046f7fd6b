// Test support: TKDBSvr processes seen from a test process. Both work on the server
// executable at `server_path`.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <vector>

// Runs the server with `argument` to its end; its exit status, or -1.
int RunServerToEnd(const char* server_path, const char* argument);

// Starts the server as a child serving clients (-Embedding) whose files cannot grow
// past `max_file_bytes` (RLIMIT_FSIZE, with SIGXFSZ ignored: a write beyond the limit
// fails with EFBIG), and waits until it listens. Clients that activate the server
// reach this one, as long as no other serves the per-user state. False when it did not
// listen within a minute.
bool StartServerWithFileSizeLimit(const char* server_path, rlim_t max_file_bytes);

// The server processes this process started and has not reaped: its children (the
// activator starts them as such) running the server's executable.
std::vector<pid_t> ServerChildren(const char* server_path);

// Kills and reaps every one of them.
void KillServerChildren(const char* server_path);

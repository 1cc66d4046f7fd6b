// The client side of a local server started on demand: connect to the server, and
// when none is running start it, so that any number of clients arriving together start
// exactly one.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/rpc/connection.h"

// Connects to the server serving `name`. When there is none:
//  1. takes the start lock "<name>.lock" in the run folder (waiting while another
//     client holds it; a lock left by a killed process is no longer held);
//  2. connects again, since the client that held the lock may have started it;
//  3. starts `executable` with `args` followed by "-Embedding", in a session of its
//     own so that it outlives this process, with standard input and output on
//     /dev/null, standard error appended to "<name>.log" in the run folder (none of
//     this process's streams stays open in it), and the environment inherited;
//  4. connects with a back-off of 1 ms doubling to 50 ms until the server answers,
//     then releases the lock.
// All of it within `timeout_ms` (kInfinite). Errors: ERROR_TIMEOUT as an HRESULT;
// CO_E_SERVER_EXEC_FAILURE when the executable cannot be started or exits without
// serving; E_ACCESSDENIED when the run folder is not private; another error of Connect
// as it was.
//
// The started server is a child of this process, reaped by a thread that waits for it,
// so that it never lingers as a zombie however long this process lives.
HRESULT ConnectOrStart(std::string_view name, const std::string& executable,
                       const std::vector<std::string>& args, int timeout_ms, Connection* connection);

// True once the server `pid`, started by ConnectOrStart in this process, has exited and
// been reaped, with its wait status in *status (when not null). False while it runs, and
// for a process this process did not start so.
bool StartedServerExited(pid_t pid, int* status);

// `tkdb shell`: a line protocol for scripts and tests. Each command line read from the
// file descriptor `in` gets one reply line on `out`, "ok ..." or "error 0x%08X NAME";
// event lines ("event H DatabaseChanged") of watched connections come before the reply
// of the command whose call caused them, and between commands when another client
// caused them.
#pragma once

#include <ostream>

// Serves commands until the end of `in`; then drops every reference it holds. The
// databases it opened and did not free are freed, with saving, by the server when
// this process's connection to it closes.
int RunShell(int in, std::ostream& out);

// Runs commands a line each: from a script, from a pipe, or typed at a terminal. Words
// are split as a shell splits them; empty lines and lines starting with '#' are skipped.
#pragma once

#include <iostream>
#include <string>

class BrowserSession;

enum class CommandInput {
  kScript,    // stops at the first failure: "NAME:LINE: message", status 1
  kStream,    // reports each failure ("error: message") and goes on; status 1 if any
  kTerminal,  // as kStream, with the prompt "tkbrowser> " before each line
};

// Runs every line of `in` through `session`, printing replies to `out` and failures to
// `err`, then fails ("NAME: answer ... was never used") when an answer is left queued.
// `name` names the input in a script's messages. Returns the exit status.
int RunCommands(BrowserSession& session, std::istream& in, const std::string& name, CommandInput kind,
                std::ostream& out, std::ostream& err);

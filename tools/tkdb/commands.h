// The one-shot commands of tkdb (`tkdb create DB`, `tkdb get DB KEY`, ...). Each opens
// the database, does its work and frees it with saving.
#pragma once

#include <string>
#include <vector>

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Runs the command named by args[0] with the rest as its arguments. kExitUsage (after a
// line on stderr) for an unknown command or wrong arguments.
int RunCommand(const std::vector<std::string>& args);

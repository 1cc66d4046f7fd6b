// The program's command line:
// tkbrowser [--script FILE] [--manual-clock] [--quiet] [--screenshots DIR] [URL].
#pragma once

#include <optional>
#include <string>

struct Options {
  std::string script;  // empty: commands come from standard input
  bool manual_clock = false;
  bool quiet = false;
  std::string screenshots;  // not empty: a numbered picture there after each change
  std::string url;  // opened first when not empty
  bool help = false;
};

// Nullopt, with the reason in *error, for arguments that make no command line.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
// The text of --help: the usage, the modes and every command.
std::string HelpText();

/*
 * Turns the argument list into an Options value and builds the help text. Parsing is one pass from
 * left to right that stops at the first argument it cannot accept, with the reason in *error.
 * Nothing is opened or checked here: file, directory and URL are passed on as plain strings.
 */
#include "tools/tkbrowser/options.h"

#include "tools/tkbrowser/commands.h"

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Help does not end the pass, so "--help --bogus" is still an error and not a request for
    // help.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--manual-clock") {
      options.manual_clock = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--script") {
      // With the option as the last argument there is no value to take, and the ++i below would
      // step to argc.
      if (i + 1 == argc) {
        *error = "--script needs a FILE";
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like: "--script --quiet" names a file
      // "--quiet" and leaves quiet off. When the option is repeated, the last value wins.
      options.script = argv[++i];
    } else if (arg == "--screenshots") {
      if (i + 1 == argc) {
        *error = "--screenshots needs a DIR";
        return std::nullopt;
      }
      options.screenshots = argv[++i];
    } else if (arg.starts_with("-")) {
      *error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.url.empty()) {
      // An empty argument lands here too and leaves the URL empty, so a later argument can still
      // fill it.
      options.url = arg;
    } else {
      *error = "only one URL may be given";
      return std::nullopt;
    }
  }
  return options;
}

std::string HelpText() {
  // The literals join into one string, and CommandHelp appends the command list, so a new command
  // needs no edit here.
  return "usage: tkbrowser [--script FILE] [--manual-clock] [--quiet] [--screenshots DIR] [URL]\n"
         "\n"
         "Opens browser windows and plays their user. With URL, a first window opens on it.\n"
         "Without --script, commands are read a line each from standard input (with the\n"
         "prompt \"tkbrowser> \" at a terminal); commands that change something print the\n"
         "current window as text afterwards. --script FILE runs the commands of FILE,\n"
         "skipping lines that start with '#', and stops with status 1 and FILE:LINE: at\n"
         "the first command or expectation that fails.\n"
         "\n"
         "--manual-clock  run on a clock that moves only by the command advance, from the\n"
         "                time at start (timers of the windows follow it)\n"
         "--quiet         commands print their replies only, not the window after them\n"
         "                (render still shows it)\n"
         "--screenshots DIR  after each command that changes something, write the current\n"
         "                window as a picture DIR/001-COMMAND.png, 002-..., and print its\n"
         "                path (DIR must exist)\n"
         "\n"
         "Words are split as a shell splits them (quotes keep spaces). A modal window that\n"
         "no queued answer takes within 5 seconds is reported with its text, closed, and\n"
         "fails the command. Expectations are checked again for up to 2 seconds.\n"
         "\n"
         "Each queued answer is used by one window, so a window that opens again needs\n"
         "one more: after a refused login the Database Login dialog opens again for\n"
         "another try, and a script queues a second answer for it (Cancel, or another\n"
         "login). An answer still queued when the commands end fails the run (\"answer\n"
         "... was never used\").\n"
         "\n"
         "Commands:\n" +
         CommandHelp();
}

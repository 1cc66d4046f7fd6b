// tkbrowser: the browser host program, driven by commands typed at a prompt, piped in,
// or read from a script.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "platform/base/clock.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/command_runner.h"
#include "tools/tkbrowser/options.h"

// Returns 2 for a bad command line or an unreadable script, 1 when the URL given at start fails to
// open or load, and otherwise the status from RunCommands.
int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "tkbrowser: " << error << "\n" << HelpText();
    return 2;
  }
  if (options->help) {
    std::cout << HelpText();
    return 0;
  }
  // Opened before the session exists, so an unreadable script ends the program before a window is
  // made.
  std::ifstream script;
  if (!options->script.empty()) {
    script.open(options->script);
    if (!script) {
      std::cerr << "tkbrowser: cannot read " << options->script << "\n";
      return 2;
    }
  }

  // The manual clock starts at the real time, so dates shown stay plausible.
  std::optional<ScopedManualClock> clock;
  if (options->manual_clock) clock.emplace(ClockNow());
  int status = 0;
  {
    // The session gets a pointer into `clock`, or null for real time. The inner block destroys the
    // session first, while the clock still lives.
    BrowserSession session(clock ? clock->operator->() : nullptr, options->quiet);
    if (!options->screenshots.empty()) session.TakeScreenshotsInto(options->screenshots);
    if (!options->url.empty()) {
      try {
        // The reply to open is dropped; what is printed is the reply to wait-loaded, once the page
        // is there.
        session.Execute({"open", options->url});
        std::cout << session.Execute({"wait-loaded"}) << std::flush;
      } catch (const CommandError& failure) {
        std::cerr << "tkbrowser: " << failure.what() << "\n";
        return 1;
      }
    }
    if (!options->script.empty()) {
      status = RunCommands(session, script, options->script, CommandInput::kScript, std::cout, std::cerr);
    } else {
      CommandInput kind = isatty(STDIN_FILENO) ? CommandInput::kTerminal : CommandInput::kStream;
      status = RunCommands(session, std::cin, "standard input", kind, std::cout, std::cerr);
    }
  }
  return status;
}

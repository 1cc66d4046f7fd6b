/*
 * Reads a line, splits it into words and has the session execute them, printing the reply before
 * the next line is read. Only CommandError is handled here, so another exception ends the run.
 * Once the input is used up, Finish can still fail the run.
 */
#include "tools/tkbrowser/command_runner.h"

#include <optional>
#include <vector>

#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/common/words.h"

namespace {

// The reply to one line; throws CommandError.
std::string RunLine(BrowserSession& session, const std::string& line) {
  std::optional<std::vector<std::string>> words = SplitWords(line);
  if (!words) throw CommandError("the line has an unclosed quote or ends in a backslash");
  return session.Execute(*words);
}

// "\r" counts as blank because getline leaves it at the end of a CRLF line.
bool IsSkipped(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  return first == std::string::npos || line[first] == '#';
}

}  // namespace

int RunCommands(BrowserSession& session, std::istream& in, const std::string& name, CommandInput kind,
                std::ostream& out, std::ostream& err) {
  int status = 0;
  std::string line;
  for (int number = 1;; ++number) {
    if (kind == CommandInput::kTerminal) out << "tkbrowser> " << std::flush;
    if (!std::getline(in, line)) break;
    // `continue` still advances `number`, so messages give the line's place in the file.
    if (IsSkipped(line)) continue;
    try {
      out << RunLine(session, line) << std::flush;
    } catch (const CommandError& error) {
      if (kind == CommandInput::kScript) {
        err << name << ":" << number << ": " << error.what() << "\n";
        // Finish is not reached from here, so only the first failure is reported.
        return 1;
      }
      err << "error: " << error.what() << "\n";
      status = 1;
    }
  }
  // Ends the line of the last prompt, which got no input.
  if (kind == CommandInput::kTerminal) out << "\n";
  try {
    session.Finish();
  } catch (const CommandError& error) {
    err << (kind == CommandInput::kScript ? name + ": " : "error: ") << error.what() << "\n";
    status = 1;
  }
  return status;
}

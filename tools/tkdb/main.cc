// tkdb: a command-line client of the Tavisko database server, for people and scripts.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/tkdb/commands.h"
#include "tools/tkdb/shell.h"

namespace {

// A raw string with its own delimiter, because the text contains quotes, backslashes and, in "
// (value)", the sequence that would end a plain raw string. Escapes such as \n in the shell
// section are therefore printed as written. The text starts right after the opening parenthesis
// and ends with a newline, so it is printed without additions. The exit statuses it lists have to
// agree with the kExit constants, and its command and reply descriptions with the code that
// carries them out.
constexpr char kHelp[] = R"HELP(Usage: tkdb COMMAND DB [ARGS]
       tkdb shell
       tkdb --help

A client of the Tavisko database server (TKDBSvr, started when needed). Each command
opens the database file DB, does its work, saves it and frees it. DB is made absolute
against the current folder. Passwords are never taken from the command line: they are
read from the terminal without echo (a new password twice, and refused when the two
differ), or, when standard input is not a terminal, one line each from standard input.

Commands:
  create DB              create a new database (asks for its password) and say so
  info DB                print its name, owner, last modified and last accessed times
  ls DB [KEY]            list the children of KEY (default Userdata), one a line:
                         their flags in hexadecimal (1 sub-keys, 2 value, 10 link),
                         a tab, their name
  tree DB [KEY]          print the names below KEY (default Userdata), indented by depth,
                         each followed by " (value)" when it has a value and by
                         " -> TARGET" when it is a link
  get DB KEY             print the value of KEY (nothing when it has none)
  set DB KEY [VALUE]     create KEY and the folders above it, with VALUE; without VALUE
                         or with -, the rest of standard input after the password
                         (less one final newline) is the value
  link DB KEY TARGET     create KEY as a link to the key path TARGET; a warning on
                         standard error when TARGET does not exist
                         (set and link refuse a KEY with an empty component, as in
                         Userdata//x)
  rm DB KEY              remove KEY and everything below it
  owner DB [NAME]        print the owner, or set it to NAME
  name DB [NAME]         print the database's name, or set it to NAME
  passwd DB              change the password (asks for the old one, then the new one)
                         and print where the backup of the old database went
  watch DB               print DatabaseChanged or DatabaseLogoutNow for each event of
                         the database, one a line, until interrupted; once it
                         watches it says so on standard error. A watcher that stops
                         answering for a few seconds (stopped, or its output not
                         read) is dropped by the server; it then says that it lost
                         the connection and fails

  shell                  a line protocol on standard input and output, for scripts.
    Words are split like a shell's: '...' is literal, "..." takes the escapes
    \n \t \r \\ \" \xHH, a backslash outside quotes makes the next character literal.
    Each command gets one reply line: "ok ..." or "error 0x%08X NAME". Values are
    printed in double quotes with the same escapes, or as absent (no value).
      open PATH PASSWORD      ok cookie=N conn=H   (open or share a database)
      create PATH PASSWORD    ok cookie=N conn=H   (create one)
      free COOKIE SAVE        end one open; SAVE 1 saves first (its failure is the reply)
      release H               drop this shell's reference to connection H
      H key PASSWORD          the master key that later calls on H pass
      H get KEY               ok "VALUE" | ok absent
      H set KEY VALUE         H link KEY PATH      H rm KEY
      H ls KEY                ok COUNT "NAME":FLAGS ...
      H commit                H auth PASSWORD      H passwd OLD NEW
      H owner [NAME]          H name [NAME]        (print, or set with NAME)
      H modified              H accessed           ok "TIME"
      H watch                 H unwatch
    While H is watched, each of its events is a line "event H DatabaseChanged" (or
    DatabaseLogoutNow), written before the reply of the command that caused it.

Exit status: 0 success; 1 failure, with a line "tkdb: CAUSE: NAME (0xCODE)" on
standard error (CAUSE in words where tkdb can tell it: the server not registered or
its program missing, no such file, a folder, not a database, a file already there, a
wrong password, a missing key; otherwise "tkdb: NAME (0xCODE)"), or "tkdb: could not
save DB: CAUSE" when the database could not be saved; 2 wrong usage.
)HELP";

}  // namespace

// Settles help and shell mode here and leaves every other first word to RunCommand. The order
// matters: args[0] is read freely after the check for an empty list, and the help test guards
// itself by comparing the size first. The returned value becomes the exit status of the process.
int main(int argc, char** argv) {
  // Starting at argv + 1 drops the program name, so `tkdb get a.db Userdata/x` gives {"get",
  // "a.db", "Userdata/x"} and args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised when it is the sole argument. With further words, "--help" goes on to
  // RunCommand like any command name.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kHelp;
    return kExitOk;
  }
  // Without arguments the same text goes to standard error with the usage status, so a script that
  // captures standard output does not take it for a result.
  if (args.empty()) {
    std::cerr << kHelp;
    return kExitUsage;
  }
  if (args[0] == "shell") {
    if (args.size() != 1) {
      std::cerr << "tkdb: shell takes no arguments\n";
      return kExitUsage;
    }
    // The shell gets the raw descriptor instead of std::cin because it polls its input together
    // with the server's channel; bytes held in a stream buffer would be invisible to poll. Failed
    // shell commands are reported in their reply lines and do not change the exit status.
    return RunShell(STDIN_FILENO, std::cout);
  }
  // The command name stays in the list, as RunCommand picks the command by args[0].
  return RunCommand(args);
}

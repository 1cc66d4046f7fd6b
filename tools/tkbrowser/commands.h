// The commands of the prompt and of scripts, one table: name, usage, what it does, how
// many arguments it takes, whether its reply shows the window afterwards, and its
// implementation.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

class Automation;
class BrowserSession;

using Args = std::vector<std::string>;

struct CommandSpec {
  const char* name;
  const char* usage;
  const char* help;
  size_t min_args;
  size_t max_args;
  bool shows_window;
  // Gives the reply's text before the window's rendering; throws CommandError.
  std::string (*run)(BrowserSession& session, const Args& args);
};

// Null for a name that is no command.
const CommandSpec* FindCommand(const std::string& name);
// Every command's usage and description, a line each.
std::string CommandHelp();

// A non-negative number given as an argument; throws CommandError naming `what` when the
// word is none.
double ParseNumber(const std::string& word, const std::string& what);
// The parts of a path of labels ("Logout/Close Database", "Tavisko/Web Forms") split at
// each "/".
std::vector<std::string> SplitPath(const std::string& path);

// The implementations, by group.
namespace window_commands {
std::string Open(BrowserSession& session, const Args& args);
std::string Navigate(BrowserSession& session, const Args& args);
std::string Windows(BrowserSession& session, const Args& args);
std::string Window(BrowserSession& session, const Args& args);
std::string Close(BrowserSession& session, const Args& args);
std::string WaitLoaded(BrowserSession& session, const Args& args);
std::string WaitReady(BrowserSession& session, const Args& args);
std::string WaitContent(BrowserSession& session, const Args& args);
std::string Render(BrowserSession& session, const Args& args);
std::string Advance(BrowserSession& session, const Args& args);
std::string SleepFor(BrowserSession& session, const Args& args);
std::string Bars(BrowserSession& session, const Args& args);
}  // namespace window_commands

namespace screenshot_commands {
std::string Screenshot(BrowserSession& session, const Args& args);
}  // namespace screenshot_commands

namespace page_commands {
std::string Type(BrowserSession& session, const Args& args);
std::string Check(BrowserSession& session, const Args& args);
std::string Select(BrowserSession& session, const Args& args);
std::string SelectText(BrowserSession& session, const Args& args);
std::string ClickLink(BrowserSession& session, const Args& args);
}  // namespace page_commands

namespace control_commands {
// The control of class `class_name` (and with `text`, when given) that a label names:
// the `nth` such control (from 1) after the label among its siblings, as a dialog lays a
// label out before its fields. Null when there is none.
HWND ControlLabelled(const Automation& automation, HWND dialog, const std::string& label,
                     const std::string& class_name, const std::string& text = "", int nth = 1);
std::string ClickButton(BrowserSession& session, const Args& args);
std::string ClickArrow(BrowserSession& session, const Args& args);
std::string Menu(BrowserSession& session, const Args& args);
std::string ShowMenu(BrowserSession& session, const Args& args);
std::string Opened(BrowserSession& session, const Args& args);
std::string Answer(BrowserSession& session, const Args& args);
std::string ChooseFolder(BrowserSession& session, const Args& args);
std::string ChooseFile(BrowserSession& session, const Args& args);
std::string ShowBar(BrowserSession& session, const Args& args);
std::string HideBar(BrowserSession& session, const Args& args);
std::string Tree(BrowserSession& session, const Args& args);
std::string Clipboard(BrowserSession& session, const Args& args);
}  // namespace control_commands

namespace sheet_commands {
std::string Sheet(BrowserSession& session, const Args& args);
}  // namespace sheet_commands

namespace tree_commands {
std::string Click(BrowserSession& session, const Args& args);
std::string DoubleClick(BrowserSession& session, const Args& args);
std::string RightClick(BrowserSession& session, const Args& args);
std::string Menu(BrowserSession& session, const Args& args);
std::string EditLabel(BrowserSession& session, const Args& args);
std::string PressKey(BrowserSession& session, const Args& args);
std::string Drag(BrowserSession& session, const Args& args);
}  // namespace tree_commands

namespace expectations {
std::string Text(BrowserSession& session, const Args& args);
std::string Clipboard(BrowserSession& session, const Args& args);
std::string Opened(BrowserSession& session, const Args& args);
std::string TreeItem(BrowserSession& session, const Args& args);
std::string NoTreeItem(BrowserSession& session, const Args& args);
std::string Title(BrowserSession& session, const Args& args);
std::string Url(BrowserSession& session, const Args& args);
std::string Field(BrowserSession& session, const Args& args);
std::string NoDialog(BrowserSession& session, const Args& args);
std::string Windows(BrowserSession& session, const Args& args);
std::string File(BrowserSession& session, const Args& args);
std::string NoFile(BrowserSession& session, const Args& args);
std::string ShowFile(BrowserSession& session, const Args& args);
}  // namespace expectations

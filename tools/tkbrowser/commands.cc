/*
 * Holds the command table and the helpers that work on its text. A command is looked up by name
 * with FindCommand, and the row found supplies the argument limits and the function to call;
 * CommandHelp prints the same rows, so a row added to the table is both runnable and documented.
 * SplitPath and ParseNumber turn argument words into label paths and numbers for the command
 * implementations. The table is constant, so nothing here changes between calls.
 */
#include "tools/tkbrowser/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/tkbrowser/command_error.h"

namespace {

// Stands above the table because the table's last row points to it. It reaches the rows through
// CommandHelp, which is declared in the header and defined below them.
std::string Help(BrowserSession&, const Args&) { return CommandHelp(); }

// Joins the words with single spaces, so the spacing between words in the typed line is lost while
// spaces inside a quoted word stay: the words `a` and `b c` give "a b c". Without arguments the
// reply is just a line break.
std::string Echo(BrowserSession&, const Args& args) {
  std::string line;
  for (const std::string& word : args) line += (line.empty() ? "" : " ") + word;
  return line + "\n";
}

// Each row follows the field order of CommandSpec: name, usage, help, fewest arguments, most
// arguments, whether the window is shown afterwards, function. The counts leave out the command's
// own name: `answer` takes 2 to 12, which is TITLE, BUTTON and up to ten LABEL=TEXT words. Keep
// the minimum in step with the implementation, since functions such as ClickButton read args[0]
// without checking; one with a minimum of 0, such as Tree, has to test for an empty list. Row
// order is also the order of the help text.
const CommandSpec kCommands[] = {
    {"open", "open URL", "open a new window on URL and make it current", 1, 1, true, window_commands::Open},
    {"navigate", "navigate URL", "load URL in the current window", 1, 1, true, window_commands::Navigate},
    {"wait-loaded", "wait-loaded", "wait until the current window's page has loaded (loading is asynchronous)", 0, 0,
     true, window_commands::WaitLoaded},
    {"wait-ready", "wait-ready",
     "wait-loaded, then wait until the extension's first run has finished and its toolbar is shown", 0, 0, true,
     window_commands::WaitReady},
    {"wait-content", "wait-content",
     "wait until the Content button's walk has ended (the button is no longer pressed)", 0, 0, true,
     window_commands::WaitContent},
    {"windows", "windows", "list the windows (* marks the current one) with their places, sizes and states", 0, 0, false, window_commands::Windows},
    {"window", "window N", "make window N (from 1, as windows lists them) current", 1, 1, true,
     window_commands::Window},
    {"close", "close [N]", "close window N, or the current one", 0, 1, true, window_commands::Close},
    {"type", "type FORM FIELD TEXT",
     "set the text of a field (FORM: name or index from 0, FRAME/FORM in a frame's page, FRAME its name, address or "
     "index, outer/inner/FORM deeper; FIELD: name, NAME#N the N-th field of that name)",
     3, 3, true, page_commands::Type},
    {"check", "check FORM FIELD on|off", "check or uncheck a check box or radio", 3, 3, true, page_commands::Check},
    {"select", "select FORM FIELD OPTION-TEXT", "pick an option of a select, or the radio of a group by its value", 3,
     3, true, page_commands::Select},
    {"select-text", "select-text TEXT", "select the first place in the page where TEXT appears", 1, 1, true,
     page_commands::SelectText},
    {"click-link", "click-link TEXT [FRAME]",
     "follow the link whose text is TEXT, in the page or its frames (or only in FRAME's page), into its target", 1, 2,
     true, page_commands::ClickLink},
    {"click-button", "click-button LABEL", "click a toolbar button (the bands' first, then the frame's bars)", 1, 1,
     true, control_commands::ClickButton},
    {"click-arrow", "click-arrow LABEL", "click the drop-down arrow of a toolbar button", 1, 1, true,
     control_commands::ClickArrow},
    {"menu", "menu BUTTON/ITEM[/ITEM...]", "open the menu of a toolbar button and pick an item (\"Save/Page as text\")",
     1, 1, true, control_commands::Menu},
    {"show-menu", "show-menu BUTTON", "open the menu of a toolbar button, show it ([x] marks a checked item) and close it",
     1, 1, false, control_commands::ShowMenu},
    {"opened", "opened", "list the addresses the extension had the shell open, oldest first", 0, 0, false,
     control_commands::Opened},
    {"answer", "answer TITLE BUTTON [LABEL=TEXT...]",
     "queue: when a dialog or message box titled TITLE opens, type each TEXT into the field after LABEL (LABEL#2: "
     "the second field after it; a masked field too) or set the check box labelled LABEL on or off, then press "
     "BUTTON (by its text; Back and Next for a wizard's \"< Back\" and \"Next >\"); a window that stays open "
     "afterwards (an entry it refused, a chooser it opened) takes the next queued answer",
     2, 12,
     false, control_commands::Answer},
    {"sheet", "sheet TITLE STEP... BUTTON",
     "queue: when the dialog or property sheet TITLE opens, play its STEPs in order, then press BUTTON (OK, "
     "Cancel); steps: tab=TAB, check=LABEL, uncheck=LABEL (check boxes and radios), pick=LABEL|LINE (the list after "
     "LABEL), type=LABEL|TEXT (the edit after LABEL, its text replaced), up=LABEL, down=LABEL (the arrows after "
     "LABEL), browse=LABEL (the Browse button after LABEL; queue choose-folder first), show (print the dialog with "
     "its current page), expect=TEXT (the dialog as text contains TEXT)",
     2, 64, false, sheet_commands::Sheet},
    {"choose-folder", "choose-folder PATH", "queue: choose PATH in the next folder chooser", 1, 1, false,
     control_commands::ChooseFolder},
    {"choose-file", "choose-file PATH", "queue: choose PATH in the next open-file dialog", 1, 1, false,
     control_commands::ChooseFile},
    {"show-bar", "show-bar CLSID", "show a toolbar band or explorer bar by its class id {...}", 1, 1, true,
     control_commands::ShowBar},
    {"hide-bar", "hide-bar CLSID", "hide a toolbar band or explorer bar", 1, 1, true, control_commands::HideBar},
    {"tree", "tree [all]",
     "show the tree of the explorer bar as it is shown (with all: also the items inside collapsed ones): each "
     "item's label and [image=N], its image index",
     0, 1, false, control_commands::Tree},
    {"tree-click", "tree-click PATH",
     "click the tree's item PATH (labels from the top level down), opening the items above it", 1, 1, true,
     tree_commands::Click},
    {"tree-double-click", "tree-double-click PATH", "double-click the tree's item PATH", 1, 1, true,
     tree_commands::DoubleClick},
    {"tree-right-click", "tree-right-click PATH",
     "right-click the tree's item PATH (a menu that opens needs a queued answer)", 1, 1, true,
     tree_commands::RightClick},
    {"tree-menu", "tree-menu PATH ITEM",
     "right-click the tree's item PATH and pick ITEM of its context menu (\"New Item\"); queue the answers of "
     "the dialogs the command opens first",
     2, 2, true, tree_commands::Menu},
    {"tree-edit", "tree-edit PATH TEXT",
     "edit the label of the tree's item PATH to TEXT and press Enter (typed into the edit already open on it, as "
     "after New Folder or Rename Database)",
     2, 2, true, tree_commands::EditLabel},
    {"tree-key", "tree-key PATH KEY", "select the tree's item PATH and press KEY in the tree (a letter, ctrl+c)", 2,
     2, true, tree_commands::PressKey},
    {"tree-drag", "tree-drag PATH",
     "drag the tree's item PATH onto a window that takes text, and show what was dropped (or that no drag started)",
     1, 1, false, tree_commands::Drag},
    {"clipboard", "clipboard", "show the text on the clipboard", 0, 0, false, control_commands::Clipboard},
    {"advance", "advance SECONDS", "move the manual clock on (needs --manual-clock)", 1, 1, true,
     window_commands::Advance},
    {"sleep", "sleep MS", "wait MS milliseconds of real time", 1, 1, false, window_commands::SleepFor},
    {"bars", "bars on|off",
     "show or hide the current window's menu bar, tool bar, address bar and status bar, and let it be resized or "
     "not, as a page opening a bare window does",
     1, 1, true, window_commands::Bars},
    {"render", "render", "show the current window as text", 0, 0, false, window_commands::Render},
    {"screenshot", "screenshot [--window TITLE] FILE.png",
     "write the current window as a PNG picture, or the dialog, message box, menu or popup titled TITLE that is "
     "open (\"\" for an untitled menu)",
     1, 3, false, screenshot_commands::Screenshot},
    {"expect-text", "expect-text TEXT", "the window as text contains TEXT", 1, 1, false, expectations::Text},
    {"expect-clipboard", "expect-clipboard TEXT", "the clipboard's text is TEXT", 1, 1, false, expectations::Clipboard},
    {"expect-opened", "expect-opened ADDRESS", "the shell has been asked to open ADDRESS (a page the extension opens)",
     1, 1, false, expectations::Opened},
    {"expect-title", "expect-title TEXT", "the page's title is TEXT", 1, 1, false, expectations::Title},
    {"expect-url", "expect-url TEXT", "the current window's address is TEXT", 1, 1, false, expectations::Url},
    {"expect-field", "expect-field FORM FIELD VALUE",
     "the field's value is VALUE (on/off for check boxes, the option text for selects)", 3, 3, false,
     expectations::Field},
    {"expect-tree", "expect-tree PATH [IMAGE]",
     "the explorer bar's tree has the item PATH (labels from the top level down, \"Tavisko/Web Forms\"), with "
     "image index IMAGE when given",
     1, 2, false, expectations::TreeItem},
    {"expect-no-tree", "expect-no-tree PATH", "the explorer bar's tree has no item PATH", 1, 1, false,
     expectations::NoTreeItem},
    {"expect-windows", "expect-windows COUNT", "COUNT windows are open (closing ones have gone)", 1, 1, false,
     expectations::Windows},
    {"expect-file", "expect-file PATH TEXT", "the file PATH holds exactly TEXT", 2, 2, false, expectations::File},
    {"expect-no-file", "expect-no-file PATH",
     "there is no file PATH (checked at once: wait for what comes after the save first)", 1, 1, false,
     expectations::NoFile},
    {"show-file", "show-file PATH [LINES]",
     "show the text of the file PATH, or its first LINES lines (waiting a moment for it to appear)", 1, 2, false,
     expectations::ShowFile},
    {"expect-no-dialog", "expect-no-dialog", "no dialog, message box or menu is open", 0, 0, false,
     expectations::NoDialog},
    {"echo", "echo TEXT...", "print TEXT (a script telling what it does)", 0, 16, false, Echo},
    {"help", "help", "list the commands", 0, 0, false, Help},
};

}  // namespace

// Compares the whole name, case included, so an abbreviation finds nothing. The rows are searched
// from the top, so a second row with the same name would never be reached. The pointer leads into
// the static table: it stays valid for the whole run and the caller must not free it.
const CommandSpec* FindCommand(const std::string& name) {
  for (const CommandSpec& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Goes through the table twice: the first pass finds the longest usage, and the second pads each
// usage to that width so that the descriptions start in one column. A longer usage added to the
// table moves the column for every row.
std::string CommandHelp() {
  size_t width = 0;
  for (const CommandSpec& command : kCommands) width = std::max(width, std::string(command.usage).size());
  std::string text;
  for (const CommandSpec& command : kCommands) {
    std::string usage = command.usage;
    // `width` is the maximum over the same rows, so the unsigned subtraction cannot wrap, and the
    // longest usage still gets two spaces after it. With a longest usage of 36 characters, "open
    // URL" (8) is followed by 36 - 8 + 2 = 30 spaces.
    text += "  " + usage + std::string(width - usage.size() + 2, ' ') + command.help + "\n";
  }
  return text;
}

// The result has at least one part: an empty path gives one empty string, so callers may read the
// first part without a check. Empty parts are kept, so "a//b" gives "a", "" and "b", and "a/"
// gives "a" and "". There is no escape for "/", so a label that contains one cannot be named.
// Parts are copied unchanged, which Menu in control_commands relies on when it uses the first
// part's length to cut the item path out of its argument.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // For "Save/Page as text" the first search finds the slash at 4, stores "Save" and moves `start`
  // to 5; the next search finds none and ends the loop.
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(path.substr(start, slash - start));
  // The part after the last slash has no slash to end it, so it is added here. When the path ends
  // in "/", `start` equals the path's length, for which substr gives an empty string and does not
  // throw.
  parts.push_back(path.substr(start));
  return parts;
}

// Fractions are accepted, so "2.5" gives 2.5, and a caller that needs a whole number has to deal
// with that itself. Zero passes too, so a count that starts from 1 needs its own lower check.
double ParseNumber(const std::string& word, const std::string& what) {
  char* end = nullptr;
  // strtod is not called for an empty word, which leaves `end` null; the -1 is only a placeholder,
  // as the next test rejects the word anyway.
  double value = word.empty() ? -1 : std::strtod(word.c_str(), &end);
  // The empty test has to come first, because it keeps `*end` from reading through a null pointer.
  // `end` must have reached the end of the word: "5s" stops at "s" and "abc" stops at its first
  // letter, so both are refused. isfinite turns away "inf" and "nan", which strtod accepts, and
  // values too large for a double, such as "1e999", which it returns as infinity.
  if (word.empty() || *end != '\0' || !std::isfinite(value) || value < 0)
    throw CommandError(what + " must be a number of at least 0, not \"" + word + "\"");
  return value;
}

// The commands on the window's controls and on the modal windows they open.
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/file_dialog.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/menus/menu.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/frame_controls.h"
#include "tools/tkbrowser/html_access.h"
#include "tools/common/words.h"

namespace control_commands {
namespace {

bool IsMenu(HWND window) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof(name));
  return std::string(name) == kMenuWindowClass;
}

// Queues an answer for the next modal window that `is_chooser` accepts: choosing `path`
// with `choose`; `command` names it while it waits. A chooser that refuses the path is
// cancelled and fails the script.
void QueueChooser(BrowserSession& session, const std::string& command, const std::string& kind, const std::string& path,
                  bool (*is_chooser)(HWND), bool (Automation::*choose)(HWND, const std::string&) const) {
  session.handlers().When(
      command + " " + QuoteValue(path), [is_chooser](HWND modal) { return is_chooser(modal); },
      [&session, kind, path, choose](const Automation& automation, HWND modal) {
        if ((automation.*choose)(modal, path)) return;
        session.ReportDialogFailure("expected the " + kind + " to accept " + QuoteValue(path) + " but it did not:\n" +
                                    RenderWindow(modal));
        automation.Cancel(modal);
      });
}

// Clicks what opens the button's menu: the arrow of a drop-down button, or the button.
bool ClickForMenu(const Automation& automation, const ToolbarButtonRef& button) {
  bool arrow = (button.style & BTNS_DROPDOWN) && !(button.style & BTNS_WHOLEDROPDOWN);
  return arrow ? automation.ClickToolbarDropDown(button.toolbar, button.command)
               : automation.ClickToolbarButton(button.toolbar, button.command);
}

std::string ShowBrowserBar(BrowserSession& session, const std::string& clsid, bool show) {
  Variant id(clsid), shown(show);
  HRESULT hr = session.windows().browser()->ShowBrowserBar(id.Pointer(), shown.Pointer(), nullptr);
  if (FAILED(hr))
    throw CommandError((show ? "showing the bar " : "hiding the bar ") + clsid + " failed (" + HresultText(hr) + ")");
  return "";
}

}  // namespace

std::string ClickButton(BrowserSession& session, const Args& args) {
  HWND frame = session.windows().frame();
  ToolbarButtonRef button = FindToolbarButton(session.automation(), frame, args[0]);
  if (!session.automation().ClickToolbarButton(button.toolbar, button.command))
    throw CommandError("the button \"" + args[0] + "\" did not take the click");
  return "";
}

std::string ClickArrow(BrowserSession& session, const Args& args) {
  HWND frame = session.windows().frame();
  ToolbarButtonRef button = FindToolbarButton(session.automation(), frame, args[0]);
  if (!session.automation().ClickToolbarDropDown(button.toolbar, button.command))
    throw CommandError("the button \"" + args[0] + "\" has no drop-down arrow that takes a click");
  return "";
}

// The first part names the toolbar button whose menu it is: the arrow of a drop-down
// button, or the button itself. The menu handler is queued before the click, since the
// menu runs modally inside it.
std::string Menu(BrowserSession& session, const Args& args) {
  std::vector<std::string> path = SplitPath(args[0]);
  if (path.size() < 2) throw CommandError("a menu path names a toolbar button and an item, as in Save/Page as text");
  HWND frame = session.windows().frame();
  ToolbarButtonRef button = FindToolbarButton(session.automation(), frame, path[0]);
  std::vector<std::string> items(path.begin() + 1, path.end());
  static std::atomic<int> serial{0};
  std::string description = "menu " + args[0] + " #" + std::to_string(++serial);
  session.handlers().When(
      description, [](HWND modal) { return IsMenu(modal); },
      [&session, items, label = path[0], item_path = args[0].substr(path[0].size() + 1)](
          const Automation& automation, HWND modal) {
        if (automation.PickMenuItem(modal, items)) return;
        session.ReportDialogFailure("expected the menu of " + QuoteValue(label) + " to have " + QuoteValue(item_path) +
                                    " but it has not:\n" + RenderWindow(modal));
        automation.DismissMenu(modal);
      });
  bool clicked = ClickForMenu(session.automation(), button);
  // A handler that no menu took is withdrawn, so it cannot answer a later menu.
  if (!session.handlers().Withdraw(description) && clicked) return "";
  throw CommandError("expected a menu to open from the button \"" + path[0] + "\" but none did");
}

// Opens the menu as Menu does and closes it again without a choice, giving what it showed.
std::string ShowMenu(BrowserSession& session, const Args& args) {
  HWND frame = session.windows().frame();
  ToolbarButtonRef button = FindToolbarButton(session.automation(), frame, args[0]);
  static std::atomic<int> serial{0};
  std::string description = "show-menu " + args[0] + " #" + std::to_string(++serial);
  auto shown = std::make_shared<std::string>();
  session.handlers().When(
      description, [](HWND modal) { return IsMenu(modal); },
      [shown](const Automation& automation, HWND modal) {
        *shown = RenderWindow(modal);
        automation.DismissMenu(modal);
      });
  bool clicked = ClickForMenu(session.automation(), button);
  if (!session.handlers().Withdraw(description) && clicked) return *shown;
  throw CommandError("expected a menu to open from the button \"" + args[0] + "\" but none did");
}

std::string Opened(BrowserSession&, const Args&) {
  std::string text;
  for (const std::string& address : RecordedShellOpens()) text += address + "\n";
  return text.empty() ? "nothing was opened\n" : text;
}

HWND ControlLabelled(const Automation& automation, HWND dialog, const std::string& label,
                     const std::string& class_name, const std::string& text, int nth) {
  HWND control = automation.FindControlByText(dialog, label);
  while (control != nullptr && (control = GetWindow(control, GW_HWNDNEXT)) != nullptr) {
    if (automation.ClassName(control) == class_name && (text.empty() || automation.Text(control) == text) &&
        --nth == 0)
      return control;
  }
  return nullptr;
}

// A check box whose own text is `label`; null when the label is no check box's.
HWND CheckBoxLabelled(const Automation& automation, HWND dialog, const std::string& label) {
  HWND control = automation.FindControlByText(dialog, label);
  if (control == nullptr || automation.ClassName(control) != WC_BUTTONA) return nullptr;
  const LONG_PTR kind = GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ? control
                                                                                                      : nullptr;
}

// A button's text without the arrows of a wizard's "< Back" and "Next >".
std::string WithoutArrows(std::string text) {
  if (text.starts_with("< ")) text.erase(0, 2);
  if (text.ends_with(" >")) text.erase(text.size() - 2);
  return text;
}

// Clicks the button whose text is `name`, or is `name` once the arrows are left off.
bool PressButtonNamed(const Automation& automation, HWND dialog, const std::string& name) {
  if (automation.AnswerDialog(dialog, name)) return true;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (automation.ClassName(child) != WC_BUTTONA) continue;
    const std::string text = automation.Text(child);
    if (text != name && WithoutArrows(text) == name) return automation.Click(child);
  }
  return false;
}

// One LABEL=TEXT of an answer: LABEL#N names the N-th field after the label.
struct FieldAnswer {
  std::string label;
  int nth = 1;
  std::string text;
};

FieldAnswer ParseFieldAnswer(const std::string& arg) {
  size_t equals = arg.find('=');
  if (equals == std::string::npos) throw CommandError("expected LABEL=TEXT but got " + QuoteValue(arg));
  FieldAnswer field{arg.substr(0, equals), 1, arg.substr(equals + 1)};
  size_t hash = field.label.rfind('#');
  if (hash != std::string::npos && hash + 1 < field.label.size() &&
      field.label.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    field.nth = std::stoi(field.label.substr(hash + 1));
    field.label.erase(hash);
    if (field.nth < 1) throw CommandError("a field's number counts from 1: " + QuoteValue(arg));
  }
  return field;
}

// Fills one field of `modal` as the answer says: types into an edit, or sets a check
// box "on" or "off". False when the window has no such field.
bool FillField(const Automation& automation, HWND modal, const FieldAnswer& field) {
  if (HWND box = field.nth == 1 ? CheckBoxLabelled(automation, modal, field.label) : nullptr) {
    return (field.text == "on" || field.text == "off") && automation.SetChecked(box, field.text == "on");
  }
  HWND edit = ControlLabelled(automation, modal, field.label, WC_EDITA, "", field.nth);
  if (edit == nullptr) return false;
  automation.SetText(edit, "");
  automation.Type(edit, field.text);
  return true;
}

std::string Answer(BrowserSession& session, const Args& args) {
  std::vector<FieldAnswer> fields;
  for (size_t i = 2; i < args.size(); ++i) fields.push_back(ParseFieldAnswer(args[i]));
  session.handlers().When(
      "answer \"" + args[0] + "\" with \"" + args[1] + "\"",
      [&session, title = args[0]](HWND modal) { return session.automation().Text(modal) == title; },
      [&session, title = args[0], button = args[1], fields](const Automation& automation, HWND modal) {
        for (const FieldAnswer& field : fields) {
          if (FillField(automation, modal, field)) continue;
          session.ReportDialogFailure("expected the window \"" + title + "\" to have a field labelled \"" +
                                      field.label + (field.nth > 1 ? "\" #" + std::to_string(field.nth) : "\"") +
                                      " that takes " + QuoteValue(field.text) + " but it has not:\n" +
                                      RenderWindow(modal));
          automation.Dismiss(modal);
          return;
        }
        if (!PressButtonNamed(automation, modal, button)) {
          session.ReportDialogFailure("expected the window \"" + title + "\" to have a button \"" + button +
                                      "\" but it has not:\n" + RenderWindow(modal));
          automation.Dismiss(modal);
          return;
        }
        // A window that stays open (it refused the entry, or the button opened a
        // chooser and came back) is for the next queued answer.
        if (automation.StaysOpen(modal)) session.handlers().Offer(modal);
      });
  return "queued: answer \"" + args[0] + "\" with \"" + args[1] + "\"\n";
}

std::string ChooseFolder(BrowserSession& session, const Args& args) {
  QueueChooser(
      session, "choose-folder", "folder chooser", args[0],
      [](HWND modal) { return GetDlgItem(modal, kFolderChooserFolderId) != nullptr; }, &Automation::ChooseFolder);
  return "queued: choose folder " + args[0] + "\n";
}

std::string ChooseFile(BrowserSession& session, const Args& args) {
  QueueChooser(
      session, "choose-file", "open-file dialog", args[0],
      [](HWND modal) {
        return GetDlgItem(modal, kFileDialogNameId) != nullptr && GetDlgItem(modal, kFileDialogFilterId) != nullptr;
      },
      &Automation::ChooseFile);
  return "queued: choose file " + args[0] + "\n";
}

std::string ShowBar(BrowserSession& session, const Args& args) { return ShowBrowserBar(session, args[0], true); }

std::string HideBar(BrowserSession& session, const Args& args) { return ShowBrowserBar(session, args[0], false); }

std::string Tree(BrowserSession& session, const Args& args) {
  if (args.empty()) return RenderExplorerTree(session.automation(), session.windows().frame());
  if (args[0] != "all") throw CommandError("tree takes nothing or \"all\", not \"" + args[0] + "\"");
  return RenderWholeExplorerTree(session.automation(), session.windows().frame());
}

std::string Clipboard(BrowserSession& session, const Args&) {
  std::optional<std::string> text = session.automation().ClipboardText();
  return text ? QuoteValue(*text) + "\n" : "the clipboard holds no text\n";
}

}  // namespace control_commands

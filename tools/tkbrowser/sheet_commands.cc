// Playing a dialog or property sheet step by step: the options sheet's tabs, check
// boxes, lists, edits, arrows and Browse buttons, then OK or Cancel.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/property_sheet.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/window.h"
#include "tools/common/words.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"

namespace sheet_commands {
namespace {

// One word of the sheet command, taken apart by ParseStep and carried out later by Play.
struct Step {
  std::string name;   // tab, check, ..., or "press" for the closing button
  std::string label;  // what the step names
  std::string value;  // after "|" for pick and type
};

// For example, "pick=Colour|Green" becomes pick, "Colour", "Green"; "tab=General" becomes tab,
// "General", ""; and a plain "OK" becomes press, "OK", "".
Step ParseStep(const std::string& word) {
  size_t equals = word.find('=');
  // A word without an equals sign is a button label unless it is "show", so a mistyped one is not
  // noticed here but when Play finds no such button.
  if (equals == std::string::npos) return word == "show" ? Step{"show", "", ""} : Step{"press", word, ""};
  Step step{word.substr(0, equals), word.substr(equals + 1), ""};
  // "press" and "show" are left out on purpose of the lookup: they are written without an equals
  // sign, so "press=OK" is rejected as unknown.
  static const std::vector<std::string> kNames = {"tab",  "check", "uncheck", "pick",   "type",
                                                   "up",   "down",  "browse",  "expect"};
  if (std::find(kNames.begin(), kNames.end(), step.name) == kNames.end())
    throw CommandError("unknown sheet step " + QuoteValue(word) + " (help sheet lists them)");
  if (step.name == "pick" || step.name == "type") {
    size_t bar = step.label.find('|');
    if (bar == std::string::npos) throw CommandError("expected " + step.name + "=LABEL|TEXT but got " + QuoteValue(word));
    // The value has to be copied out before the next line cuts the label at the bar. The first bar
    // separates them, so the text may contain further bars but the label may not.
    step.value = step.label.substr(bar + 1);
    step.label.resize(bar);
  }
  return step;
}

// The page a sheet shows, or the dialog itself.
HWND Page(HWND modal) {
  // A window that is no property sheet yields no page, and its controls are then looked up on the
  // window itself.
  HWND page = PropSheet_GetCurrentPageHwnd(modal);
  return page != nullptr ? page : modal;
}

// Lets a step end in "success || Fail(why, ...)": the reason is written only if the left side was
// false, and the whole expression is then false.
bool Fail(std::string* why, const char* what) {
  *why = what;
  return false;
}

// Plays one step; false with `why` when the window does not have what it names.
bool Play(BrowserSession& session, const Automation& automation, HWND modal, const Step& step, std::string* why) {
  using control_commands::ControlLabelled;
  // Asked for again at each step, because a tab step changes which page is shown and the following
  // steps must find their controls there.
  const HWND page = Page(modal);
  if (step.name == "tab") return automation.SelectTab(modal, step.label) || Fail(why, "no tab");
  if (step.name == "show") {
    session.ReportDialogView(RenderWindow(modal));
    return true;
  }
  if (step.name == "expect") {
    return RenderWindow(modal).find(step.label) != std::string::npos || Fail(why, "no such text");
  }
  // Uses the whole window rather than the page, as do tab, show and expect, since the closing
  // buttons and tabs belong to the sheet around the page.
  if (step.name == "press") return automation.AnswerDialog(modal, step.label) || Fail(why, "no such button");
  if (step.name == "check" || step.name == "uncheck") {
    HWND button = automation.FindControlByText(page, step.label);
    return (button != nullptr && automation.SetChecked(button, step.name == "check")) ||
           Fail(why, "no check box or radio button");
  }
  if (step.name == "pick") {
    HWND list = ControlLabelled(automation, page, step.label, WC_COMBOBOXA);
    return (list != nullptr && automation.PickComboLine(list, step.value)) || Fail(why, "no list with that line");
  }
  if (step.name == "type") {
    HWND edit = ControlLabelled(automation, page, step.label, WC_EDITA);
    if (edit == nullptr) return Fail(why, "no edit box");
    // Emptied first so that the typed text replaces the old content instead of being added to it.
    automation.SetText(edit, "");
    return automation.Type(edit, step.value);
  }
  if (step.name == "up" || step.name == "down") {
    HWND arrows = ControlLabelled(automation, page, step.label, UPDOWN_CLASSA);
    return (arrows != nullptr && automation.ClickUpDown(arrows, step.name == "up")) || Fail(why, "no arrows");
  }
  // browse: a chooser opens meanwhile and is answered by the next queued answer.
  HWND button = ControlLabelled(automation, page, step.label, "Button", "Browse");
  return (button != nullptr && automation.Click(button)) || Fail(why, "no Browse button");
}

}  // namespace

std::string Sheet(BrowserSession& session, const Args& args) {
  std::vector<Step> steps;
  // The steps are parsed before anything is queued, so a malformed one fails this command itself
  // and not the later one that opens the sheet.
  for (size_t i = 1; i < args.size(); ++i) steps.push_back(ParseStep(args[i]));
  // Without a closing button at the end the modal window would stay open after the last step.
  if (steps.back().name != "press") throw CommandError("a sheet's steps end with the button that closes it (OK, Cancel)");
  session.handlers().When(
      "sheet " + QuoteValue(args[0]),
      [&session, title = args[0]](HWND modal) { return session.automation().Text(modal) == title; },
      [&session, title = args[0], steps](const Automation& automation, HWND modal) {
        for (const Step& step : steps) {
          std::string why;
          if (Play(session, automation, modal, step, &why)) continue;
          // The report includes the window's content as it is now, so it has to be made before
          // Dismiss closes the window.
          session.ReportDialogFailure("expected the window " + QuoteValue(title) + " to take " + step.name + " " +
                                      QuoteValue(step.label) + " but it has " + why + ":\n" + RenderWindow(modal));
          // The remaining steps are dropped and the window is closed, so that the modal window
          // does not stay open with nobody to answer it.
          automation.Dismiss(modal);
          return;
        }
      });
  return "queued: sheet " + QuoteValue(args[0]) + "\n";
}

}  // namespace sheet_commands

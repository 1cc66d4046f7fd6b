// Modal windows opened on the test's own thread and answered, or not, by handlers.
#include "platform/win/automation/modal_handlers.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/menus/menu.h"
#include "platform/win/window.h"
#include "testing/test_window.h"

namespace {

// In a case this holds what the reporter is expected to be given: the title must match exactly,
// while the rendering need only occur somewhere in the reported text.
struct Report {
  std::string title;
  std::string rendering;
};

// A handler-less window waits this long before it is failed.
constexpr std::chrono::milliseconds kShortTimeout(50);

// Created by the first call and shared by later ones, so tests in one process use the same owner
// window. None of them destroys it.
HWND Owner() {
  static HWND owner = CreatePlainWindow("Owner", WS_OVERLAPPEDWINDOW, {0, 0, 100, 100});
  return owner;
}

// No handler is registered here, so each window stays open until the handlers' timeout ends it;
// only then does the opening call return. The expected results are those of a cancelled window:
// IDCANCEL even for the yes/no box, which has no Cancel button, and 0 for the menu, where nothing
// was chosen.
TEST(ModalHandlersTest, UnansweredWindowsAreReportedAndEnded) {
  HMENU menu = CreatePopupMenu();
  // MF_CHECKED is what the expected rendering shows as "[x]".
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 220, "Always Prompt For Location");
  struct Case {
    const char* name;
    std::function<INT_PTR()> open;
    INT_PTR result;
    Report report;
  };
  const Case cases[] = {
      {"yes/no message box",
       [] { return MessageBoxA(Owner(), "Delete it?", "Confirmation", MB_YESNO); }, IDCANCEL,
       {"Confirmation", "Delete it?"}},
      {"ok/cancel message box",
       [] { return MessageBoxA(Owner(), "Really?", "Question", MB_OKCANCEL); }, IDCANCEL,
       {"Question", "Really?"}},
      {"menu", [menu] { return TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, Owner(), nullptr); }, 0,
       {"", "[x] Always Prompt For Location"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the inner block because the reporter holds a reference to it and must not
    // outlive it.
    std::vector<Report> reports;
    {
      ModalHandlers handlers(kShortTimeout);
      handlers.SetFailureReporter([&reports](const std::string& title, const std::string& rendering) {
        reports.push_back({title, rendering});
      });
      EXPECT_EQ(c.open(), c.result);
      EXPECT_EQ(handlers.failures(), 1);
    }
    // Stops the test here when nothing was reported, since the lines below index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, c.report.title);
    EXPECT_NE(reports[0].rendering.find(c.report.rendering), std::string::npos) << reports[0].rendering;
  }
  DestroyMenu(menu);
}

// Both the title handler and the class handler fit the first box, and the one registered earlier
// gets it. That uses it up, so the second, identical box falls to the class handler: IDYES, then
// IDNO.
TEST(ModalHandlersTest, FirstMatchingHandlerAnswersAndIsUsedUp) {
  ModalHandlers handlers;
  std::vector<std::string> used;
  handlers.WhenTitled("Other", [&used](const Automation&, HWND) { used.push_back("other"); });
  handlers.WhenTitled("Confirmation", [&used](const Automation& a, HWND box) {
    used.push_back("first");
    a.AnswerDialog(box, IDYES);
  });
  handlers.WhenClass("#32770", [&used](const Automation& a, HWND box) {
    used.push_back("any dialog");
    a.AnswerDialog(box, "No");
  });
  EXPECT_EQ(MessageBoxA(Owner(), "Delete it?", "Confirmation", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(Owner(), "Delete it?", "Confirmation", MB_YESNO), IDNO);
  EXPECT_EQ(used, (std::vector<std::string>{"first", "any dialog"}));
  // A handler that never matched is listed by its condition, but does not count as a failure.
  EXPECT_EQ(handlers.Unused(), (std::vector<std::string>{"window titled \"Other\""}));
  EXPECT_EQ(handlers.failures(), 0);
}

// A dialog whose OK refuses an empty name with a message box, as the item dialog does.
INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Of the messages other than WM_COMMAND only WM_INITDIALOG gets TRUE, which lets the dialog
  // manager set the initial focus; FALSE leaves the others to the default dialog handling.
  if (message != WM_COMMAND) return message == WM_INITDIALOG;
  char name[32] = "";
  switch (LOWORD(wParam)) {
    case IDOK:
      GetDlgItemTextA(dialog, 325, name, sizeof(name));
      if (name[0] == '\0') {
        // The box runs its own modal loop inside the handling of the OK click, so that click is
        // not finished until the box is answered. The dialog then stays open, as EndDialog was not
        // reached.
        MessageBoxA(dialog, "Your key name is empty.", "Tavisko Error", MB_OK | MB_ICONINFORMATION);
      } else {
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// A dialog whose OK refuses an empty name (NameDialogProc).
DialogTemplate NameDialog() {
  DialogTemplate name_dialog;
  name_dialog.title = "Create a New Item";
  name_dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  name_dialog.cx = 196;
  name_dialog.cy = 135;
  // The ids must stay those that NameDialogProc reads and switches on, and that the tests pass to
  // FindControl and GetDlgItem.
  name_dialog.items = {DialogItem::EditText(325, 10, 10, 100, 12),
                       DialogItem::DefPushButton("OK", IDOK, 10, 100, 50, 14),
                       DialogItem::PushButton("Cancel", IDCANCEL, 70, 100, 50, 14)};
  return name_dialog;
}

// The first OK finds the name empty and opens the message box while the first handler is still
// inside Click. The second handler therefore records the box's text before "refused" is added.
// With "Home" typed, the next OK ends the dialog with IDOK.
TEST(ModalHandlersTest, AWindowOpenedByAHandlerIsAnsweredByTheNext) {
  const DialogTemplate name_dialog = NameDialog();
  ModalHandlers handlers;
  std::vector<std::string> steps;
  handlers.WhenTitled("Create a New Item", [&steps](const Automation& a, HWND dialog) {
    a.Click(GetDlgItem(dialog, IDOK));  // returns once the message box was answered
    steps.push_back("refused");
    a.Type(a.FindControl(dialog, 325), "Home");
    a.Click(GetDlgItem(dialog, IDOK));
  });
  handlers.WhenTitled("Tavisko Error", [&steps](const Automation& a, HWND box) {
    steps.push_back(a.Text(a.FindControl(box, kMessageBoxTextId)));
    a.AnswerDialog(box, IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &name_dialog, Owner(), NameDialogProc, 0), IDOK);
  EXPECT_EQ(steps, (std::vector<std::string>{"Your key name is empty.", "refused"}));
  EXPECT_TRUE(handlers.Unused().empty());
}

// A window that an answer left open (it refused the entry) is offered again and taken
// by the next handler; one that is closing is seen so at once.
TEST(ModalHandlersTest, AWindowLeftOpenIsOfferedToTheNextHandler) {
  const DialogTemplate name_dialog = NameDialog();
  std::vector<std::string> steps;
  {
    ModalHandlers handlers;
    handlers.WhenTitled("Create a New Item", [&](const Automation& a, HWND dialog) {
      a.Click(GetDlgItem(dialog, IDOK));
      const bool stays = a.StaysOpen(dialog);
      steps.push_back(stays ? "stays" : "closing");
      // This handler is used up by now, so the offered dialog goes to the other handler registered
      // for the same title.
      if (stays) handlers.Offer(dialog);
    });
    handlers.WhenTitled("Tavisko Error", [](const Automation& a, HWND box) { a.AnswerDialog(box, IDOK); });
    handlers.WhenTitled("Create a New Item", [&](const Automation& a, HWND dialog) {
      a.Type(a.FindControl(dialog, 325), "Home");
      a.Click(GetDlgItem(dialog, IDOK));
      steps.push_back(a.StaysOpen(dialog) ? "stays" : "closing");
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &name_dialog, Owner(), NameDialogProc, 0), IDOK);
    EXPECT_TRUE(handlers.Unused().empty());
    EXPECT_EQ(handlers.failures(), 0);
  }  // waits for the handlers to end
  // Compared only after the block: ending the dialog can let DialogBoxIndirectParamA return before
  // the last handler has added its step.
  EXPECT_EQ(steps, (std::vector<std::string>{"stays", "closing"}));
}

}  // namespace

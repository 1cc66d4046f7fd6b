// Delete's question and its failure message, in real message boxes answered through
// the modal handlers.
#include "extension/sidepanel/delete_prompts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "extension/sidepanel/panel_dialog_test_support.h"
#include "platform/win/dialogs/dialog.h"

namespace {

using Lines = std::vector<std::string>;

class DeletePromptsTest : public PanelDialogTest {};

const std::string kQuestion = MessageLine("question", "Are you sure you would like to delete this item?");

// Only Yes confirms; the question is owned by the tree's window.
TEST_F(DeletePromptsTest, DeleteIsConfirmedOnlyByYes) {
  const struct {
    const char* what;
    int answer;  // 0: the box is ended without an answer
    bool confirmed;
  } cases[] = {
      {"Yes", IDYES, true},
      {"No", IDNO, false},
      {"ended without an answer", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    transcript_.Clear();
    HWND box_owner = nullptr;
    std::vector<std::string> buttons;
    handlers_.WhenTitled("Confirmation", [&](const Automation& a, HWND box) {
      box_owner = GetWindow(box, GW_OWNER);
      transcript_.Add(MessageLine(a.Text(a.FindControl(box, kMessageBoxIconId)),
                                  a.Text(a.FindControl(box, kMessageBoxTextId))));
      for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        if (a.FindControl(box, id) != nullptr) buttons.push_back(a.Text(a.FindControl(box, id)));
      }
      if (c.answer != 0) {
        a.AnswerDialog(box, c.answer);
      } else {
        a.Dismiss(box);
      }
    });
    EXPECT_EQ(ConfirmDelete(owner_), c.confirmed);
    EXPECT_EQ(transcript_.Lines(), Lines{kQuestion});
    EXPECT_EQ(box_owner, owner_);
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Yes", "&No"}));
  }
}

// Every failure is reported with its status, except the server's refusal to delete a
// top-level tree, which is told by the low 16 bits alone.
TEST_F(DeletePromptsTest, DeleteFailuresAreReportedExceptATopLevelRefusal) {
  const struct {
    HRESULT status;
    bool top_level;
    const char* message;  // for the others
  } cases[] = {
      {DBE_DELETE_ROOT, true, nullptr},
      {static_cast<HRESULT>(0x80070010), true, nullptr},  // another facility, the same low bits
      {DBE_KEY_NOT_FOUND, false, "An error has occured while deleting the key. Error code 0x8063000D."},
      {static_cast<HRESULT>(0x80630110), false,  // 16 in the low byte only
       "An error has occured while deleting the key. Error code 0x80630110."},
      {E_FAIL, false, "An error has occured while deleting the key. Error code 0x80004005."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    transcript_.Clear();
    EXPECT_EQ(IsTopLevelDeleteRefusal(c.status), c.top_level);
    if (!c.top_level) AnswerMessage();
    ReportDeleteFailure(owner_, c.status);
    EXPECT_EQ(transcript_.Lines(), c.top_level ? Lines{} : Lines{MessageLine("error", c.message)});
  }
}

}  // namespace

/*
 * Asks the delete question and reports a failed delete in modal message boxes, keeping silent
 * about a top-level refusal.
 */
#include "extension/sidepanel/delete_prompts.h"

#include <cstdio>

#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"

namespace {

// The low 16 bits of the server's status for deleting "Userdata" or "Webforms".
constexpr unsigned kDeleteRootCode = 16;

}  // namespace

bool ConfirmDelete(HWND tree) {
  return MessageBoxA(tree, "Are you sure you would like to delete this item?", "Confirmation",
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// HRESULT_CODE keeps the low 16 bits: 0x80070010 gives 0x0010, which is 16 and matches, while
// 0x80630110 gives 0x0110, which is 272 and does not.
bool IsTopLevelDeleteRefusal(HRESULT status) { return HRESULT_CODE(status) == kDeleteRootCode; }

void ReportDeleteFailure(HWND tree, HRESULT status) {
  if (IsTopLevelDeleteRefusal(status)) return;
  char text[128];
  std::snprintf(text, sizeof text, "An error has occured while deleting the key. Error code 0x%X.",
                static_cast<unsigned>(status));
  MessageBoxA(tree, text, "Tavisko Error", MB_OK | MB_ICONERROR);
}

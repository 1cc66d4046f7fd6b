/*
 * InitCommonControlsEx and InitCommonControls both end in RegisterToolbarClasses, which registers
 * the tool tip class, then the toolbar class; a request without bar or tab bits registers nothing.
 */
#include "platform/win/toolbar/common_controls.h"

#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  if ((picce->dwICC & (ICC_BAR_CLASSES | ICC_TAB_CLASSES)) != 0) RegisterToolbarClasses();
  return TRUE;
}

void InitCommonControls() { RegisterToolbarClasses(); }

void RegisterToolbarClasses() {
  RegisterToolTipClass();
  RegisterToolbarClass();
}

/*
 * Checks the toolbar's text rendering, which gives one line per button with its label, image and
 * states. The test fills a toolbar through messages, compares the whole text, then changes one
 * button and finally empties the toolbar.
 */
#include "platform/win/toolbar/toolbar_test_support.h"

namespace {

using ToolbarRenderTest = ToolbarTest;

TEST_F(ToolbarRenderTest, OneLinePerButtonWithItsStates) {
  HWND toolbar = CreateToolbar(TBSTYLE_LIST);
  // With mixed buttons only those with BTNS_SHOWTEXT show their label, which is why Explorer,
  // added without it, is rendered with "nolabel".
  SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS | TBSTYLE_EX_DRAWDDARROWS);
  SendMessageA(toolbar, TB_ADDSTRINGA, 0,
               reinterpret_cast<LPARAM>("Login\0Fill\0 \0Content\0Explorer\0Help\0"));
  const BYTE text = BTNS_SHOWTEXT;
  AddButtons(toolbar, {Button(1, 105, TBSTATE_ENABLED | TBSTATE_PRESSED, 0x18 | text, 0),
                       Button(2, 106, 0, 0x10 | text, 1),
                       Button(0, 0, TBSTATE_ENABLED, BTNS_SEP, 2),
                       Button(13, 109, TBSTATE_ENABLED | TBSTATE_CHECKED, 0x1A | text, 3),
                       Button(9, 110, TBSTATE_ENABLED, 0x12, 4),
                       Button(7, 113, TBSTATE_ENABLED | TBSTATE_HIDDEN, 0x10 | text, 5),
                       Button(0, 0, TBSTATE_ENABLED | TBSTATE_HIDDEN, BTNS_SEP, 2)});
  EXPECT_EQ(Render(toolbar), "[Login v] image=1 pressed\n"
                             "[Fill] image=2 disabled\n"
                             "|\n"
                             "[Content v] image=13 checked\n"
                             "[Explorer] image=9 nolabel\n"
                             "[Help] image=7 hidden\n"
                             "| hidden\n");

  // Set-button-info changes show at once; an empty toolbar renders nothing.
  char logout[] = "Logout";
  TBBUTTONINFOA change{};
  change.cbSize = sizeof change;
  // The new state replaces the whole old one, so "pressed" disappears from the line along with the
  // old label.
  change.dwMask = TBIF_TEXT | TBIF_STATE;
  change.fsState = TBSTATE_ENABLED;
  change.pszText = logout;
  SendMessageA(toolbar, TB_SETBUTTONINFOA, 105, reinterpret_cast<LPARAM>(&change));
  // The expected line is 19 characters long: 10 for "[Logout v]", 8 for " image=1" and the
  // newline.
  EXPECT_EQ(Render(toolbar).substr(0, 19), "[Logout v] image=1\n");
  // Deletes the first button until the message returns FALSE on an empty toolbar.
  while (SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0)) {
  }
  EXPECT_EQ(Render(toolbar), "");
}

}  // namespace

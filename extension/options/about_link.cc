/*
 * Labels a dialog's static control, attaches a tool tip to it and opens the same address through
 * the shell.
 */
#include "extension/options/about_link.h"

#include <string>

#include "extension/core/maker_site.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/window.h"

namespace {
const std::string kAddress(kMakerHomePage);
}  // namespace

void MakeAboutLink(HWND page, int id) {
  HWND link = GetDlgItem(page, id);
  if (link == nullptr) return;
  SetWindowTextA(link, "Orvane Tavisko!");
  RegisterToolTipClass();
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, page, nullptr,
                             nullptr, nullptr);
  if (tip == nullptr) return;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's window handle instead of a number, and TTF_SUBCLASS lets
  // the tip watch the control's mouse messages itself, so the page need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = page;
  tool.uId = reinterpret_cast<UINT_PTR>(link);
  tool.lpszText = const_cast<LPSTR>(kAddress.c_str());
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void OpenAboutLink(HWND page) { ShellExecuteA(page, "open", kAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL); }

#include "platform/win/toolbar/tooltip.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/win/window.h"

namespace {

// The private request behind ToolTipTextFor: wParam a std::string* for the text,
// lParam a TOOLINFOA naming the tool. Handled on the tool tip's own thread, so the
// tool's window is asked there, as a shown tip would ask it.
constexpr UINT kRequestText = WM_USER + 0x300;

// The classic size of a tip's text buffer, used when TTM_GETTEXTA gives none.
constexpr size_t kClassicTextSize = 80;

struct Tool {
  UINT flags;
  HWND hwnd;
  UINT_PTR id;
  RECT rect;
  LPARAM lParam;
  bool callback;  // the text is asked for each time it is shown
  std::string text;
};

struct ToolTipModel {
  std::vector<Tool> tools;

  Tool* Find(const TOOLINFOA& info) {
    auto found = std::find_if(tools.begin(), tools.end(), [&](const Tool& tool) {
      return tool.hwnd == info.hwnd && tool.id == info.uId;
    });
    return found == tools.end() ? nullptr : &*found;
  }
};

ToolTipModel* ModelOf(HWND hwnd) {
  return reinterpret_cast<ToolTipModel*>(GetWindowLongPtrA(hwnd, 0));
}

// The tool information of a message, or null when it is missing or too short.
const TOOLINFOA* ToolInfo(LPARAM lParam) {
  auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
  return info != nullptr && info->cbSize >= TTTOOLINFOA_V1_SIZE ? info : nullptr;
}

// Stores the text of a TOOLINFOA: a string, the callback marker, or none. A resource
// id (hinst with an integer name) is kept as no text: no string tables exist here.
void SetText(Tool& tool, LPCSTR text) {
  tool.callback = text == LPSTR_TEXTCALLBACKA;
  tool.text = tool.callback || text == nullptr || IS_INTRESOURCE(text) ? "" : text;
}

// Asks the tool's window for its text with TTN_GETDISPINFOA; keeps the answer when
// the window sets TTF_DI_SETITEM.
std::string RequestText(HWND tooltip, Tool& tool) {
  NMTTDISPINFOA request{};
  request.hdr.hwndFrom = tooltip;
  request.hdr.idFrom = tool.id;
  request.hdr.code = TTN_GETDISPINFOA;
  request.lpszText = request.szText;
  request.uFlags = tool.flags;
  request.lParam = tool.lParam;
  SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&request));
  std::string text;
  if (request.lpszText == request.szText) {
    text.assign(request.szText, strnlen(request.szText, sizeof request.szText));
  } else if (request.lpszText != nullptr && request.lpszText != LPSTR_TEXTCALLBACKA &&
             !IS_INTRESOURCE(request.lpszText)) {
    text = request.lpszText;
  }
  if ((request.uFlags & TTF_DI_SETITEM) != 0) {
    tool.callback = false;
    tool.text = text;
  }
  return text;
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolTipModel* model = ModelOf(hwnd);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ToolTipModel));
      break;
    case WM_NCDESTROY:
      delete model;
      SetWindowLongPtrA(hwnd, 0, 0);
      break;
    case TTM_ADDTOOLA: {
      const TOOLINFOA* info = ToolInfo(lParam);
      if (model == nullptr || info == nullptr || model->Find(*info) != nullptr) return FALSE;
      Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, 0, false, ""};
      if (info->cbSize >= offsetof(TOOLINFOA, lpReserved)) tool.lParam = info->lParam;
      SetText(tool, info->lpszText);
      model->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const TOOLINFOA* info = ToolInfo(lParam);
      if (model == nullptr || info == nullptr) return 0;
      std::erase_if(model->tools, [&](const Tool& tool) {
        return tool.hwnd == info->hwnd && tool.id == info->uId;
      });
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      const TOOLINFOA* info = ToolInfo(lParam);
      Tool* tool = model != nullptr && info != nullptr ? model->Find(*info) : nullptr;
      if (tool != nullptr) SetText(*tool, info->lpszText);
      return 0;
    }
    case TTM_GETTEXTA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
      if (ToolInfo(lParam) == nullptr || info->lpszText == nullptr) return 0;
      size_t size = wParam != 0 ? wParam : kClassicTextSize;
      Tool* tool = model != nullptr ? model->Find(*info) : nullptr;
      std::string text = tool != nullptr ? tool->text : "";
      size_t length = std::min(text.size(), size - 1);
      std::memcpy(info->lpszText, text.data(), length);
      info->lpszText[length] = '\0';
      return static_cast<LRESULT>(length);
    }
    case TTM_GETTOOLCOUNT:
      return model != nullptr ? static_cast<LRESULT>(model->tools.size()) : 0;
    case kRequestText: {
      const TOOLINFOA* info = ToolInfo(lParam);
      Tool* tool = model != nullptr && info != nullptr ? model->Find(*info) : nullptr;
      if (tool == nullptr) return FALSE;
      *reinterpret_cast<std::string*>(wParam) = tool->callback ? RequestText(hwnd, *tool)
                                                               : tool->text;
      return TRUE;
    }
    case WM_TK_RENDERTEXT: {
      auto* out = reinterpret_cast<std::string*>(lParam);
      *out += "ToolTip tools=" + std::to_string(model != nullptr ? model->tools.size() : 0);
      *out += "\n";
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterToolTipClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ToolTipProc;
  wc.cbWndExtra = sizeof(ToolTipModel*);
  wc.lpszClassName = TOOLTIPS_CLASSA;
  RegisterClassExA(&wc);  // a second registration fails harmlessly
}

std::string ToolTipTextFor(HWND tooltip, HWND owner, UINT_PTR id) {
  // The private request means something else to other classes' windows.
  char className[sizeof TOOLTIPS_CLASSA + 1] = "";
  GetClassNameA(tooltip, className, sizeof className);
  if (strcasecmp(className, TOOLTIPS_CLASSA) != 0) return "";
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = owner;
  info.uId = id;
  std::string text;
  SendMessageA(tooltip, kRequestText, reinterpret_cast<WPARAM>(&text),
               reinterpret_cast<LPARAM>(&info));
  return text;
}

/*
 * Runs a modal property sheet: a dialog that paints its own tab row and hosts each page as a child
 * dialog. `PropertySheetA` collects the page handles and their templates into a `Sheet` on its
 * stack, sizes the outer dialog for the largest page and passes the `Sheet` to `SheetProc`, which
 * keeps it in DWLP_USER. Page windows are created when first shown, and pages take part in
 * switching, applying and cancelling through WM_NOTIFY messages whose answers can veto the step.
 * When the dialog ends, the collected page handles are destroyed.
 */
#include "platform/win/dialogs/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

// A page handle owns its copy of the description, with whatever the caller put after it.
struct PSP {
  // Raw bytes, because dwSize may be larger than PROPSHEETPAGEA. The vector is sized once at
  // creation, so the pointer from `page` stays valid for callbacks and the page's dialog procedure
  // until the handle is deleted.
  std::vector<unsigned char> bytes;
  PROPSHEETPAGEA* page() { return reinterpret_cast<PROPSHEETPAGEA*>(bytes.data()); }
};

namespace {

// Dialog units, converted with MapDialogRect where the tabs are laid out in pixels.
constexpr int kMargin = 7, kTabHeight = 14, kButtonWidth = 50, kButtonHeight = 14;
// Pixels: the room beside a tab's title, and how much higher the current tab stands.
constexpr int kTabPadding = 6, kTabRise = 2;

// Guards the set of live pages. Both objects are allocated once and not freed, so they stay usable
// while other static objects are being destroyed at exit.
std::mutex& PagesMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::set<PSP*>& LivePages() {
  static std::set<PSP*>* pages = new std::set<PSP*>;
  return *pages;
}
// Looks the pointer up without following it, so a null or already destroyed handle can be asked
// about.
bool IsLivePage(PSP* page) {
  std::lock_guard lock(PagesMutex());
  return LivePages().count(page) != 0;
}

// One page of a running sheet. `dialog` is a copy of its template, and `hwnd` stays null until the
// page is first shown, so loops over the pages have to skip null windows.
struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;
  DialogTemplate dialog;
  std::string title;
  HWND hwnd = nullptr;
};

// The state of one running sheet, which lives on the stack of `PropertySheetA`. `header` is
// borrowed from the caller, and `current` is -1 until the first page has been activated.
struct Sheet {
  const PROPSHEETHEADERA* header = nullptr;
  std::vector<SheetPage> pages;
  int current = -1;
  HWND hwnd = nullptr;
};

Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrA(hwnd, DWLP_USER)); }

// Sends synchronously, so the structure can live on the stack. The return value is the page's
// answer; hwndFrom is the sheet, which lets the page send PSM_ messages back.
LRESULT Notify(Sheet* sheet, HWND page, UINT code, LPARAM param) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = sheet->hwnd;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lParam = param;
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Creates the page window the first time the page is shown.
bool EnsurePageWindow(Sheet* sheet, int index) {
  SheetPage& entry = sheet->pages[static_cast<size_t>(index)];
  if (entry.hwnd != nullptr) return true;
  PROPSHEETPAGEA* page = entry.handle->page();
  // A page callback that answers 0 to PSPCB_CREATE refuses the page, and no window is made.
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr &&
      page->pfnCallback(nullptr, PSPCB_CREATE, page) == 0) {
    return false;
  }
  DialogTemplate child = entry.dialog;
  // A template written for a standalone dialog is turned into a child without frame or caption.
  // WS_VISIBLE goes too, so the page stays hidden until `SetCurrent` has sent PSN_SETACTIVE.
  child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE)) | WS_CHILD |
                DS_CONTROL;
  // Lets keyboard navigation in the sheet go into the page's own controls.
  child.ex_style |= WS_EX_CONTROLPARENT;
  child.x = kMargin;
  child.y = kMargin + kTabHeight;
  // The page's dialog procedure gets the handle's own copy of the description as the WM_INITDIALOG
  // parameter, including any caller data behind the structure.
  entry.hwnd = CreateDialogIndirectParamA(page->hInstance, &child, sheet->hwnd, page->pfnDlgProc,
                                          reinterpret_cast<LPARAM>(page));
  if (entry.hwnd == nullptr) return false;
  // Pages come first in the sheet's tab order, before its buttons.
  SetWindowPos(entry.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

// Moves to page `index`: kill-active on the page being left, set-active on the new one.
bool SetCurrent(Sheet* sheet, int index) {
  // Also turns down the -1 that `IndexOfHandle` returns for an unknown page.
  if (index < 0 || index >= static_cast<int>(sheet->pages.size())) return false;
  if (index == sheet->current) return true;
  if (sheet->current >= 0) {
    HWND old_page = sheet->pages[static_cast<size_t>(sheet->current)].hwnd;
    // A non-zero answer keeps the old page: nothing has been hidden or changed yet.
    if (Notify(sheet, old_page, PSN_KILLACTIVE, 0) != 0) return false;
  }
  if (!EnsurePageWindow(sheet, index)) return false;
  // The old page is hidden only after the new window exists, so a failed creation leaves it on
  // screen.
  if (sheet->current >= 0) ShowWindow(sheet->pages[static_cast<size_t>(sheet->current)].hwnd, SW_HIDE);
  // Set before PSN_SETACTIVE, so a page that asks for the current page from that handler already
  // gets itself.
  sheet->current = index;
  HWND page = sheet->pages[static_cast<size_t>(index)].hwnd;
  Notify(sheet, page, PSN_SETACTIVE, 0);
  ShowWindow(page, SW_SHOW);
  // The tabs are painted by the sheet itself, so it must be redrawn to move the raised tab.
  InvalidateRect(sheet->hwnd, nullptr, TRUE);
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  if (first != nullptr) SetFocus(first);
  return true;
}

// The apply step of OK and Apply. False keeps the sheet open.
bool Apply(Sheet* sheet, bool closing) {
  HWND current = sheet->pages[static_cast<size_t>(sheet->current)].hwnd;
  // The current page can refuse here, before any page has been told to apply.
  if (Notify(sheet, current, PSN_KILLACTIVE, 0) != 0) return false;
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    HWND page = sheet->pages[i].hwnd;
    // A page that was not shown has no window and so no edits to apply.
    if (page == nullptr) continue;
    LRESULT answer = Notify(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID) {
      // Brings the refusing page to the front so that the user can correct it. Pages earlier in
      // the order have already applied by then.
      SetCurrent(sheet, static_cast<int>(i));
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  return true;
}

void Cancel(Sheet* sheet) {
  HWND current = sheet->pages[static_cast<size_t>(sheet->current)].hwnd;
  // The current page may veto cancelling; otherwise each created page gets PSN_RESET before the
  // dialog ends with 0.
  if (Notify(sheet, current, PSN_QUERYCANCEL, 0) != 0) return;
  for (const SheetPage& page : sheet->pages) {
    if (page.hwnd != nullptr) Notify(sheet, page.hwnd, PSN_RESET, 0);
  }
  EndDialog(sheet->hwnd, 0);
}

int IndexOfWindow(const Sheet* sheet, HWND page) {
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    if (sheet->pages[i].hwnd == page) return static_cast<int>(i);
  }
  return -1;
}

int IndexOfHandle(const Sheet* sheet, HPROPSHEETPAGE handle) {
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    if (sheet->pages[i].handle == handle) return static_cast<int>(i);
  }
  return -1;
}

// Where the tabs and the panel holding the pages lie, in the sheet's client pixels.
struct TabRow {
  std::vector<RECT> tabs;  // each tab at its full (current) height
  RECT panel;              // the raised panel below the tabs, around the page
};

// Computed afresh for each paint and click, so both use the same rectangles and no cached layout
// can go stale when a page window is added.
TabRow LayOutTabs(const Sheet* sheet) {
  RECT row{kMargin, kMargin, kMargin, kMargin + kTabHeight};
  MapDialogRect(sheet->hwnd, &row);
  RECT client;
  GetClientRect(sheet->hwnd, &client);
  TabRow layout;
  // The panel reaches down to the lowest page window created so far. Hidden pages count as well,
  // and with none it ends just below the tab row.
  int page_bottom = row.bottom;
  for (const SheetPage& page : sheet->pages) {
    if (page.hwnd == nullptr) continue;
    RECT r;
    GetWindowRect(page.hwnd, &r);
    // Two points, because the rectangle is mapped from screen to client coordinates as its two
    // corners.
    MapWindowPoints(nullptr, sheet->hwnd, reinterpret_cast<POINT*>(&r), 2);
    page_bottom = std::max<int>(page_bottom, r.bottom);
  }
  layout.panel = {row.left - 2, row.bottom, client.right - row.left + 2, page_bottom + 2};
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(sheet->hwnd, WM_GETFONT, 0, 0));
  LONG x = row.left;
  for (const SheetPage& page : sheet->pages) {
    // A title 40 pixels wide gives a tab of 40 + 2 * 6 = 52 pixels, and the next tab starts right
    // where it ends.
    const LONG width = MeasureText(font, page.title).cx + 2 * kTabPadding;
    layout.tabs.push_back({x, row.top, x + width, row.bottom});
    x += width;
  }
  return layout;
}

// The panel, then the tabs: the others lower and behind, the current one standing out
// and open into the panel.
void PaintTabs(const Sheet* sheet) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(sheet->hwnd, &ps);
  const TabRow layout = LayOutTabs(sheet);
  RECT panel = layout.panel;
  DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT);
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(sheet->hwnd, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The current tab last, over its neighbours' edges.
  std::vector<size_t> order;
  for (size_t i = 0; i < layout.tabs.size(); ++i) {
    if (static_cast<int>(i) != sheet->current) order.push_back(i);
  }
  if (sheet->current >= 0) order.push_back(static_cast<size_t>(sheet->current));
  for (size_t i : order) {
    const bool current = static_cast<int>(i) == sheet->current;
    RECT tab = layout.tabs[i];
    if (current) {
      // The current tab grows by 2 pixels on each side and at the top. With a nominal tab from 60
      // to 112 it is drawn from 58 to 114, over its neighbours' edges.
      InflateRect(&tab, 2, 0);
      tab.top -= kTabRise;
      tab.bottom += 2;  // over the panel's top edge
    }
    RECT face = tab;
    // BF_BOTTOM is left out, so the tabs have no lower edge and the current one runs into the
    // panel.
    DrawEdge(dc, &face, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_MIDDLE | BF_ADJUST);
    // Uses the nominal bottom, so the extra 2 pixels over the panel edge do not push the current
    // title down.
    RECT text{tab.left, tab.top, tab.right, layout.tabs[i].bottom};
    DrawTextA(dc, sheet->pages[i].title.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old_font);
  EndPaint(sheet->hwnd, &ps);
}

// The tab under a click at `at`, or -1.
int TabAt(const Sheet* sheet, POINT at) {
  const TabRow layout = LayOutTabs(sheet);
  for (size_t i = 0; i < layout.tabs.size(); ++i) {
    const RECT& r = layout.tabs[i];
    // Right and bottom are exclusive, so a click on the border of two neighbours hits just one
    // tab. The strip that the current tab rises into counts for all tabs.
    if (at.x >= r.left && at.x < r.right && at.y >= r.top - kTabRise && at.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Appends a text picture of the sheet, with the current tab in brackets, such as "Tabs: [General]
// | Advanced".
void Render(const Sheet* sheet, std::string* out) {
  *out += "Dialog " + tkdlg::Quoted(tkdlg::WindowText(sheet->hwnd)) + "\n";
  std::string tabs = "Tabs:";
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    bool current = static_cast<int>(i) == sheet->current;
    tabs += std::string(i == 0 ? " " : " | ") + (current ? "[" : "") + sheet->pages[i].title + (current ? "]" : "");
  }
  *out += tabs + "\n";
}

// A dialog procedure's return value only says whether the message was handled; the sender's answer
// has to be stored in DWLP_MSGRESULT.
INT_PTR Result(HWND hwnd, LRESULT result) {
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR SheetProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Sheet* sheet = SheetOf(hwnd);
  // Messages can arrive before WM_INITDIALOG has stored the sheet; they are left to the default
  // handling.
  if (sheet == nullptr && message != WM_INITDIALOG) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      sheet = reinterpret_cast<Sheet*>(lparam);
      sheet->hwnd = hwnd;
      SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet));
      const PROPSHEETHEADERA* header = sheet->header;
      if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback != nullptr) {
        header->pfnCallback(hwnd, PSCB_INITIALIZED, 0);
      }
      int start = 0;
      if (header->dwFlags & PSH_USEPSTARTPAGE) {
        // The start page is looked up by title. Without a match the first page is used, and with
        // equal titles the last one wins.
        for (size_t i = 0; header->pStartPage != nullptr && i < sheet->pages.size(); ++i) {
          if (!IS_INTRESOURCE(header->pStartPage) && sheet->pages[i].title == header->pStartPage) start = static_cast<int>(i);
        }
      } else if (header->nStartPage < sheet->pages.size()) {
        start = static_cast<int>(header->nStartPage);
      }
      // If the start page is refused or cannot be created, the sheet ends with -1, the same value
      // as other failures of `PropertySheetA`.
      if (!SetCurrent(sheet, start)) EndDialog(hwnd, -1);
      return FALSE;  // the page's first item has the focus
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // OK ends the dialog with 1 and Cancel with 0; a refused apply step leaves it open.
          if (Apply(sheet, true)) EndDialog(hwnd, 1);
          return TRUE;
        case IDCANCEL:
          Cancel(sheet);
          return TRUE;
        case ID_APPLY_NOW:
          if (Apply(sheet, false)) {
            // Nothing is left to apply until a page sends PSM_CHANGED again.
            EnableWindow(GetDlgItem(hwnd, ID_APPLY_NOW), FALSE);
            // The apply step sent PSN_KILLACTIVE to the current page, which stays on screen, so it
            // has to be activated again.
            Notify(sheet, sheet->pages[static_cast<size_t>(sheet->current)].hwnd, PSN_SETACTIVE, 0);
          }
          return TRUE;
        default:
          return FALSE;
      }
    case WM_PAINT:
      PaintTabs(sheet);
      return TRUE;
    case WM_LBUTTONDOWN: {
      const int tab = TabAt(sheet, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (tab >= 0) SetCurrent(sheet, tab);
      return TRUE;
    }
    case PSM_SETCURSEL: {
      auto handle = reinterpret_cast<HPROPSHEETPAGE>(lparam);
      // A page handle takes precedence; the index in wparam counts only when the handle is null.
      int index = handle != nullptr ? IndexOfHandle(sheet, handle) : static_cast<int>(wparam);
      return Result(hwnd, SetCurrent(sheet, index) ? TRUE : FALSE);
    }
    case PSM_GETCURRENTPAGEHWND:
      return Result(hwnd, reinterpret_cast<LRESULT>(sheet->pages[static_cast<size_t>(sheet->current)].hwnd));
    case PSM_CHANGED:
      EnableWindow(GetDlgItem(hwnd, ID_APPLY_NOW), TRUE);
      return Result(hwnd, 0);
    case PSM_UNCHANGED:
      EnableWindow(GetDlgItem(hwnd, ID_APPLY_NOW), FALSE);
      return Result(hwnd, 0);
    case PSM_APPLY:
      return Result(hwnd, Apply(sheet, false) ? TRUE : FALSE);
    case PSM_SETTITLEA:
      SetWindowTextA(hwnd, reinterpret_cast<LPCSTR>(lparam));
      return Result(hwnd, 0);
    case PSM_PRESSBUTTON: {
      int id = wparam == PSBTN_OK ? IDOK : wparam == PSBTN_CANCEL ? IDCANCEL : wparam == PSBTN_APPLYNOW ? ID_APPLY_NOW : 0;
      HWND button = GetDlgItem(hwnd, id);
      // Clicks the real button, so the usual WM_COMMAND path runs, and a disabled Apply button is
      // ignored.
      if (button != nullptr && IsWindowEnabled(button)) SendMessageA(button, BM_CLICK, 0, 0);
      return Result(hwnd, 0);
    }
    case PSM_INDEXTOHWND: {
      size_t index = wparam;
      // The answer is null for an index out of range, and also for a page that has not been shown
      // yet.
      return Result(hwnd, index < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[index].hwnd) : 0);
    }
    case PSM_HWNDTOINDEX:
      return Result(hwnd, IndexOfWindow(sheet, reinterpret_cast<HWND>(wparam)));
    case PSM_INDEXTOPAGE: {
      size_t index = wparam;
      return Result(hwnd, index < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[index].handle) : 0);
    }
    case PSM_PAGETOINDEX:
      return Result(hwnd, IndexOfHandle(sheet, reinterpret_cast<HPROPSHEETPAGE>(lparam)));
    case PSM_TK_GETTABTITLE: {
      size_t index = wparam;
      if (index >= sheet->pages.size() || lparam == 0) return Result(hwnd, FALSE);
      *reinterpret_cast<std::string*>(lparam) = sheet->pages[index].title;
      return Result(hwnd, TRUE);
    }
    case PSM_GETTABCONTROL:
      // There is no separate tab control window to return, because the sheet draws the tabs
      // itself.
      return Result(hwnd, 0);
    case PSM_ISDIALOGMESSAGE:
      return Result(hwnd, IsDialogMessageA(hwnd, reinterpret_cast<MSG*>(lparam)));
    case WM_TK_RENDERTEXT:
      if (lparam) Render(sheet, reinterpret_cast<std::string*>(lparam));
      return Result(hwnd, 0);
    default:
      return FALSE;
  }
}

// The page's own title counts only with PSP_USETITLE; otherwise the template's title is used. The
// title can be a string or a resource id, and an id that does not load gives an empty title.
std::string PageTitle(const PROPSHEETPAGEA* page, const DialogTemplate& dialog) {
  if (!(page->dwFlags & PSP_USETITLE) || page->pszTitle == nullptr) return dialog.title;
  if (!IS_INTRESOURCE(page->pszTitle)) return page->pszTitle;
  LPCSTR text = nullptr;
  // With a buffer size of 0, LoadStringA stores a pointer to the resource text instead of copying
  // it. That text need not end in a null, so the returned length is what bounds the string.
  int length = LoadStringA(page->hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(page->pszTitle)),
                           reinterpret_cast<LPSTR>(&text), 0);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// The sheet's own template: room for the largest page below the tab row, the buttons
// in a row under it at the right.
DialogTemplate SheetTemplate(const PROPSHEETHEADERA* header, const std::vector<SheetPage>& pages) {
  int width = 0, height = 0;
  for (const SheetPage& page : pages) {
    width = std::max(width, page.dialog.cx);
    height = std::max(height, page.dialog.cy);
  }
  DialogTemplate sheet;
  sheet.title = header->pszCaption != nullptr && !IS_INTRESOURCE(header->pszCaption) ? header->pszCaption : "";
  if (header->dwFlags & PSH_PROPTITLE) sheet.title = "Properties for " + sheet.title;
  sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  // The width is at least three buttons with their gaps: 3 * 54 + 14 = 176 units, even if the
  // pages are narrower.
  sheet.cx = std::max(width + 2 * kMargin, 3 * (kButtonWidth + 4) + 2 * kMargin);
  // Comes to the largest page height plus 49: a page 100 units high gives a sheet of 149.
  sheet.cy = kMargin + kTabHeight + height + kMargin + kButtonHeight + kMargin;
  if (!pages.empty()) {
    // Dialog units depend on the font, so the sheet takes over the first page's font to have its
    // units match that page's.
    sheet.font_face = pages[0].dialog.font_face;
    sheet.font_size = pages[0].dialog.font_size;
  }
  int y = sheet.cy - kMargin - kButtonHeight;
  bool apply = !(header->dwFlags & PSH_NOAPPLYNOW);
  // Right-aligns the row: at a width of 176 with Apply, the buttons start at 11, 65 and 119, and
  // the last ends at 169, one margin from the edge.
  int x = sheet.cx - kMargin - (apply ? 3 : 2) * (kButtonWidth + 4) + 4;
  sheet.items.push_back(DialogItem::DefPushButton("OK", IDOK, x, y, kButtonWidth, kButtonHeight));
  x += kButtonWidth + 4;
  sheet.items.push_back(DialogItem::PushButton("Cancel", IDCANCEL, x, y, kButtonWidth, kButtonHeight));
  if (apply) {
    x += kButtonWidth + 4;
    // Apply starts disabled, and PSM_CHANGED from a page enables it.
    sheet.items.push_back(DialogItem::PushButton("&Apply", ID_APPLY_NOW, x, y, kButtonWidth, kButtonHeight, WS_DISABLED));
  }
  return sheet;
}

}  // namespace

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) {
  // dwSize decides how many bytes are copied, so a size below the structure's is refused; a larger
  // one brings the caller's extra data along.
  if (page == nullptr || page->dwSize < sizeof(PROPSHEETPAGEA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* handle = new PSP;
  handle->bytes.resize(page->dwSize);
  std::memcpy(handle->bytes.data(), page, page->dwSize);
  {
    std::lock_guard lock(PagesMutex());
    LivePages().insert(handle);
  }
  PROPSHEETPAGEA* copy = handle->page();
  // The callback runs outside the lock, so it may itself create or destroy pages without blocking
  // on the mutex. It gets the copy, not the caller's structure.
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback != nullptr) copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
  return handle;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  {
    std::lock_guard lock(PagesMutex());
    // Removing the handle from the set decides who destroys it: a second call finds nothing and
    // fails before touching the memory.
    if (LivePages().erase(page) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  PROPSHEETPAGEA* copy = page->page();
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback != nullptr) copy->pfnCallback(nullptr, PSPCB_RELEASE, copy);
  delete page;
  return TRUE;
}

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
  // Only modal sheets with tabs and at least one page are supported; wizard and modeless flags
  // fail with -1.
  if (header == nullptr || header->nPages == 0 || (header->dwFlags & (PSH_WIZARD | PSH_MODELESS))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet sheet;
  sheet.header = header;
  bool ok = true;
  const unsigned char* next = reinterpret_cast<const unsigned char*>(header->ppsp);
  for (UINT i = 0; i < header->nPages; ++i) {
    SheetPage entry;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
      // Page descriptions follow each other, each dwSize bytes long.
      const auto* description = reinterpret_cast<const PROPSHEETPAGEA*>(next);
      entry.handle = CreatePropertySheetPageA(description);
      if (entry.handle != nullptr) next += description->dwSize;
    } else {
      entry.handle = header->phpage != nullptr ? header->phpage[i] : nullptr;
      // Handles from the caller are checked against the live set before they are followed.
      if (!IsLivePage(entry.handle)) entry.handle = nullptr;
    }
    if (entry.handle == nullptr) {
      ok = false;
      break;
    }
    const PROPSHEETPAGEA* page = entry.handle->page();
    if (page->dwFlags & PSP_DLGINDIRECT) {
      ok = page->pResource != nullptr;
      if (ok) entry.dialog = *page->pResource;
    } else {
      ok = FindDialogTemplate(page->hInstance, page->pszTemplate, &entry.dialog);
    }
    entry.title = PageTitle(page, entry.dialog);
    // Added even when its template was not found, so that the loop at the end still destroys its
    // handle.
    sheet.pages.push_back(std::move(entry));
    if (!ok) break;
  }
  INT_PTR result = -1;
  if (ok) {
    DialogTemplate dialog = SheetTemplate(header, sheet.pages);
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback != nullptr) {
      // The callback gets the template before the window exists, so its changes take effect in the
      // dialog created next.
      header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(&dialog));
    }
    result = DialogBoxIndirectParamA(header->hInstance, &dialog, header->hwndParent, SheetProc,
                                     reinterpret_cast<LPARAM>(&sheet));
  }
  for (SheetPage& page : sheet.pages) {
    // The sheet takes over the pages it collected, including handles the caller created, so those
    // are no longer valid after this call, whether it succeeded or not.
    if (page.handle != nullptr) DestroyPropertySheetPage(page.handle);
  }
  return result;
}

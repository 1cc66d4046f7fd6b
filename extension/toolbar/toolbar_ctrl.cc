#include "extension/toolbar/toolbar_ctrl.h"

#include <string>
#include <string_view>

#include "extension/core/hub_messages.h"
#include "extension/core/maker_site.h"
#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "extension/pagetools/browser_window_control.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/toolbar/content_menu.h"
#include "extension/toolbar/document_menu.h"
#include "extension/toolbar/login_menu.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_menus.h"
#include "extension/toolbar/window_menu.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/toolbar/common_controls.h"
#include "platform/win/window.h"

namespace {

// The window properties that lead from the control's window, and from the subclassed
// rebar, to the control's object.
constexpr char kObjectProperty[] = "TaviskoToolbarCtrl.object";
constexpr char kRebarProperty[] = "TaviskoToolbarCtrl.rebar";

constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_TOP |
                               CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_TOOLTIPS |
                               TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
static_assert(kWindowStyle == 0x5600894D);
constexpr DWORD kExtendedStyle = TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS |
                                 TBSTYLE_EX_HIDECLIPPEDBUTTONS | TBSTYLE_EX_DOUBLEBUFFER;
constexpr BYTE kEnabledPressed = TBSTATE_ENABLED | TBSTATE_CHECKED;
constexpr int kCellSize = kToolbarCellSize;
constexpr int kLoginPosition = 0;
constexpr int kFillPosition = 1;
constexpr int kSavePosition = 2;
constexpr int kContentPosition = 5;
constexpr int kExplorerPosition = 7;

// The common toolbar's procedure, which the control passes everything else on to. Set
// once, before the first window of the superclass exists.
WNDPROC g_toolbar_proc = nullptr;

bool RegisterSuperclass(WNDPROC procedure) {
  RegisterToolbarClasses();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(nullptr, TOOLBARCLASSNAMEA, &wc)) return false;
  g_toolbar_proc = wc.lpfnWndProc;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = kToolbarCtrlClass;
  return RegisterClassExA(&wc) != 0;
}

// Version 5.x with minor version 1 draws 32-bit pictures with their alpha channel.
bool AlphaPicturesAvailable() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return false;
  return info.dwMajorVersion >= 5 && info.dwMinorVersion == 1;
}

// The first label list: the twelve labels in position order, so that a button's label
// index is its position.
std::string TableLabels() {
  std::string labels;
  for (const ToolbarEntry& entry : kToolbarEntries) {
    labels += entry.label;
    labels += '\0';
  }
  labels += '\0';
  return labels;
}
// The second list, label index 12.
const char kLogoutLabels[] = "Logout\0";  // the literal's own NUL ends the list

// The settings a rebuild reads; labels on and every button shown when unreadable.
struct ToolbarSettings {
  BYTE labels_flag = BTNS_SHOWTEXT;
  std::string mask = "111111111";
};

ToolbarSettings ReadToolbarSettings() {
  ToolbarSettings settings;
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false)) return settings;
  RegistryValue labels{std::string(kGenDisplayToolbarLabels)};
  if (key.Read(labels) && labels.kind() == RegistryValue::Kind::Number && labels.number() == 0) {
    settings.labels_flag = 0;
  }
  RegistryValue mask{std::string(kGenVisibleButtonsArray)};
  if (key.Read(mask)) settings.mask = mask.text();
  return settings;
}

BOOL CALLBACK FindRebarChild(HWND window, LPARAM found) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string_view(name) != "ReBarWindow32") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

HWND FindRebar(HWND top) {
  if (top == nullptr) return nullptr;
  HWND rebar = FindWindowExA(top, nullptr, "ReBarWindow32", nullptr);
  if (rebar == nullptr) EnumChildWindows(top, FindRebarChild, reinterpret_cast<LPARAM>(&rebar));
  return rebar;
}

CToolbarCtrl::CToolbarCtrl(LoginState& login, HINSTANCE module) : login_(login), module_(module) {
  login_.Register(this);
}

CToolbarCtrl::~CToolbarCtrl() {
  UnsubclassRebar();
  HWND window = window_.load();
  if (IsWindow(window)) {
    DestroyWindow(window);
    // A window that is being destroyed with its parent (the browser's frame closing)
    // outlives this call; its last messages go to the common toolbar alone.
    RemovePropA(window, kObjectProperty);
  }
  login_.Unregister(this);
  // The common toolbar does not own its image list.
  if (images_ != nullptr) ImageList_Destroy(images_);
}

HWND CToolbarCtrl::Create(HWND parent) {
  alpha_pictures_ = AlphaPicturesAvailable();
  // Browser windows on several threads may create their controls at once.
  static const bool registered = RegisterSuperclass(WindowProc);
  if (!registered) return nullptr;
  // WM_NCCREATE stores the window in window_ before anything else reaches it.
  HWND window = CreateWindowExA(0, kToolbarCtrlClass, nullptr, kWindowStyle, 0, 0, 100, 16, parent,
                                nullptr, module_, this);
  if (window == nullptr) return nullptr;
  // Labels stand to the right of the pictures.
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | TBSTYLE_LIST);
  SendMessageA(window, TB_SETEXTENDEDSTYLE, 0, kExtendedStyle);
  SetWindowTextA(window, kToolbarCtrlWindowText);
  SendMessageA(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON32), 0);

  CreateImageList();
  RegisterToolbarMenus(module_);
  SendMessageA(window, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  SendMessageA(window, TB_SETBITMAPSIZE, 0, MAKELPARAM(kCellSize, kCellSize));

  const std::string labels = TableLabels();
  SendMessageA(window, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(labels.data()));
  SendMessageA(window, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(kLogoutLabels));

  SubclassRebar();
  Rebuild();
  return window;
}

void CToolbarCtrl::SubclassRebar() {
  SHANDLE_PTR top = 0;
  IWebBrowser2* browser = site_.browser();
  if (browser == nullptr || FAILED(browser->get_HWND(&top))) return;
  HWND rebar = FindRebar(reinterpret_cast<HWND>(top));
  if (rebar == nullptr || GetPropA(rebar, kRebarProperty) != nullptr) return;
  SetPropA(rebar, kRebarProperty, this);
  rebar_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CToolbarCtrl::RebarProc)));
  rebar_ = rebar;
}

void CToolbarCtrl::UnsubclassRebar() {
  if (!IsWindow(rebar_)) return;
  SetWindowLongPtrA(rebar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rebar_proc_));
  RemovePropA(rebar_, kRebarProperty);
  rebar_ = nullptr;
}

void CToolbarCtrl::CreateImageList() {
  // Registering again gives the same shapes, so lists loaded by earlier controls stay
  // as they are.
  RegisterArtwork(module_);
  if (alpha_pictures_) {
    images_ = ImageList_LoadImageA(module_, MAKEINTRESOURCEA(kToolbarStripAlphaId), kCellSize, 0,
                                   CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
    return;
  }
  images_ = ImageList_Create(kCellSize, kCellSize, ILC_COLORDDB | ILC_MASK, 12, 1);
  ImageList_AddMasked(images_, LoadBitmapA(module_, MAKEINTRESOURCEA(kToolbarStrip8BitId)),
                      kToolbarStripTransparent);
}

void CToolbarCtrl::Rebuild() {
  if (window_ == nullptr) return;
  const ToolbarSettings settings = ReadToolbarSettings();
  for (int i = 0; i < kToolbarPositions; ++i) SendMessageA(window_, TB_DELETEBUTTON, 0, 0);

  const std::vector<int> positions = VisiblePositions(settings.mask);
  bool tall_row = true;
  for (size_t i = 0; i < positions.size(); ++i) {
    const int position = positions[i];
    const ToolbarEntry& entry = kToolbarEntries[position];
    TBBUTTON32& button = buttons_[i];
    button = TBBUTTON32{};
    button.iBitmap = entry.picture;
    button.idCommand = entry.command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = entry.style | settings.labels_flag;
    button.iString = position;
    // With alpha pictures the row needs no extra height once Login, Content, the
    // separator after it or Explorer is there.
    if (position == kLoginPosition ||
        (position >= kContentPosition && position <= kExplorerPosition)) {
      tall_row = false;
    }
  }
  const int vertical = alpha_pictures_ && !tall_row ? 0 : 6;
  SendMessageA(window_, TB_SETPADDING, 0, MAKELPARAM(5, vertical));
  SendMessageA(window_, TB_ADDBUTTONSA, positions.size(),
               reinterpret_cast<LPARAM>(buttons_.data()));
  SetLoginState(login_.IsLoggedIn());
  InvalidateRect(window_, nullptr, TRUE);
}

void CToolbarCtrl::SetButton(int command, int image, BYTE state) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE;
  info.fsState = state;
  if (image >= 0) {
    info.dwMask |= TBIF_IMAGE;
    info.iImage = image;
  }
  SendMessageA(window_, TB_SETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info));
}

void CToolbarCtrl::SetLoginState(bool logged_in) {
  logged_in_ = logged_in;
  if (window_ == nullptr) return;  // a change before Create shows nothing
  const ToolbarEntry& login = kToolbarEntries[kLoginPosition];
  char logout[] = "Logout";
  char login_text[] = "Login";
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE | TBIF_STATE | TBIF_TEXT;
  info.iImage = logged_in ? login.alternate_picture : login.picture;
  info.fsState = logged_in ? kEnabledPressed : TBSTATE_ENABLED;
  info.pszText = logged_in ? logout : login_text;
  SendMessageA(window_, TB_SETBUTTONINFOA, kCmdLogin, reinterpret_cast<LPARAM>(&info));
}

void CToolbarCtrl::AnswerToolTip(NMTTDISPINFOA* request) const {
  const char* tip = ToolbarTooltip(static_cast<int>(request->hdr.idFrom));
  if (tip != nullptr) request->lpszText = const_cast<LPSTR>(tip);
  request->hinst = nullptr;
  request->uFlags |= TTF_DI_SETITEM;
}

LRESULT CToolbarCtrl::OnCommand(WPARAM wParam) {
  // These need no hub.
  switch (LOWORD(wParam)) {
    case kCmdWindow:
      RunBrowserDefaultAction(window());
      return 0;
    case kCmdSettings:
      ShowOptionsSheet(module_, kGeneralPage);
      return 0;
    case kCmdHelp:
      ShellExecuteA(window(), "open", kMakerSupportPage, nullptr, nullptr, SW_SHOWNORMAL);
      return 0;
    default:
      break;
  }
  // A command before TOOLBAR_SET_HUB goes nowhere.
  if (hub_ == nullptr) return 0;
  switch (LOWORD(wParam)) {
    case kCmdLogin:
      PostMessageA(hub_, HUB_LOGIN_TOGGLE, 0, 0);
      break;
    case kCmdFill:
      PostMessageA(hub_, HUB_FILL_FORMS, 0, 0);
      break;
    case kCmdSave:
      PostMessageA(hub_, HUB_SAVE_FORMS, 0, 0);
      break;
    case kCmdDocument:
      PostMessageA(hub_, HUB_DOCUMENT_DEFAULT, 0, 0);
      break;
    case kCmdContent:
      PostMessageA(hub_, HUB_CONTENT_START, static_cast<WPARAM>(1), 0);
      ShowContentWalking();
      break;
    case kCmdExplorer:
      // Sent, so the panel is shown or hidden before the click returns. The button
      // itself follows when the panel reports back (TOOLBAR_SIDE_PANEL_STATE).
      SendMessageA(hub_, HUB_SHOW_SIDE_PANEL,
                   static_cast<WPARAM>(explorer_shown_ ? SidePanelRequest::kHide : SidePanelRequest::kShow), 0);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CToolbarCtrl::OnDropDown(const NMTOOLBARA& request) {
  switch (request.iItem) {
    case kCmdLogin:
      ShowLoginMenu(window(), logged_in_, login_, module_);
      break;
    case kCmdDocument:
      // Its items go to the hub: before TOOLBAR_SET_HUB they are lost.
      ShowDocumentMenu(window(), hub_, module_);
      break;
    case kCmdContent:
      // A walk asked for before TOOLBAR_SET_HUB is lost, and the button stays as it is.
      if (ShowContentMenu(window(), hub_, module_) && hub_ != nullptr) ShowContentWalking();
      break;
    case kCmdWindow:
      ShowWindowMenu(window(), module_);
      break;
    default:
      break;
  }
  return TBDDRET_DEFAULT;
}

// Pressed, with its other picture, until the walk's TOOLBAR_CONTENT_DONE.
void CToolbarCtrl::ShowContentWalking() {
  SetButton(kCmdContent, kToolbarEntries[kContentPosition].alternate_picture, kEnabledPressed);
}

LRESULT CToolbarCtrl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case OCM_COMMAND:
      return OnCommand(wParam);
    case OCM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header != nullptr && header->code == TBN_DROPDOWN) {
        return OnDropDown(*reinterpret_cast<NMTOOLBARA*>(lParam));
      }
      break;
    }
    case WM_SIZE:
      return 1;  // the band sizes the control; the toolbar must not lay itself out again
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header != nullptr && header->code == TTN_GETDISPINFOA) {
        AnswerToolTip(reinterpret_cast<NMTTDISPINFOA*>(lParam));
        return 0;
      }
      break;
    }
    case TOOLBAR_SET_HUB:
      hub_ = reinterpret_cast<HWND>(wParam);
      return 0;
    case TOOLBAR_SIDE_PANEL_STATE:
      explorer_shown_ = static_cast<SidePanelState>(wParam) == SidePanelState::kShown;
      SetButton(kCmdExplorer, -1, explorer_shown_ ? kEnabledPressed : TBSTATE_ENABLED);
      return 0;
    case TOOLBAR_CONTENT_DONE:
      SetButton(kCmdContent, kToolbarEntries[kContentPosition].picture, TBSTATE_ENABLED);
      return 0;
    case TOOLBAR_FORM_STATE: {
      const ToolbarEntry& fill = kToolbarEntries[kFillPosition];
      const ToolbarEntry& save = kToolbarEntries[kSavePosition];
      // Other values change nothing.
      const auto state = static_cast<FormState>(wParam);
      if (state == FormState::kNothing || state == FormState::kNothingToFill)
        SetButton(kCmdFill, fill.alternate_picture, TBSTATE_ENABLED);
      if (state == FormState::kNothing) SetButton(kCmdSave, save.alternate_picture, TBSTATE_ENABLED);
      if (state == FormState::kCanFill) SetButton(kCmdFill, fill.picture, TBSTATE_ENABLED);
      if (state == FormState::kCanSave) SetButton(kCmdSave, save.picture, TBSTATE_ENABLED);
      return 0;
    }
    case TOOLBAR_REBUILD:
      Rebuild();
      return 0;
    case TOOLBAR_WINDOW_COMMAND:
      ApplyBrowserWindowRequest(*reinterpret_cast<BrowserWindowRequest*>(wParam), site_.browser());
      return 0;
    case TB_TK_GETSTATETEXT: {
      TBBUTTONINFOA info{};
      info.cbSize = sizeof info;
      info.dwMask = TBIF_IMAGE;
      const char* words = nullptr;
      if (SendMessageA(window_, TB_GETBUTTONINFOA, wParam, reinterpret_cast<LPARAM>(&info)) >= 0)
        words = ToolbarStateWords(static_cast<int>(wParam), info.iImage);
      if (words != nullptr && lParam != 0) *reinterpret_cast<std::string*>(lParam) = words;
      return 0;
    }
  }
  // Reflected notifications the control does not handle get the system's default
  // handling of the notification itself.
  if (message >= OCM__BASE && message < OCM__BASE + WM_USER) {
    return DefWindowProcA(window_, message - OCM__BASE, wParam, lParam);
  }
  return CallWindowProcA(g_toolbar_proc, window_, message, wParam, lParam);
}

LRESULT CALLBACK CToolbarCtrl::RebarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CToolbarCtrl*>(GetPropA(hwnd, kRebarProperty));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Only the control's own buttons are taken; other bands of the rebar keep theirs.
  HWND control = self->window_.load();
  if (message == WM_COMMAND && control != nullptr && reinterpret_cast<HWND>(lParam) == control &&
      LOWORD(wParam) >= kCmdLogin && LOWORD(wParam) <= kCmdHelp) {
    return self->OnCommand(wParam);
  }
  if (message == WM_NOTIFY && lParam != 0) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TBN_DROPDOWN && control != nullptr && header->hwndFrom == control) {
      return self->OnDropDown(*reinterpret_cast<NMTOOLBARA*>(lParam));
    }
  }
  WNDPROC previous = self->rebar_proc_;
  if (message == WM_NCDESTROY) {
    RemovePropA(hwnd, kRebarProperty);
    self->rebar_ = nullptr;
  }
  return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CToolbarCtrl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<CToolbarCtrl*>(create->lpCreateParams);
    self->window_ = hwnd;
    SetPropA(hwnd, kObjectProperty, self);
  }
  auto* self = static_cast<CToolbarCtrl*>(GetPropA(hwnd, kObjectProperty));
  if (self == nullptr) return CallWindowProcA(g_toolbar_proc, hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    RemovePropA(hwnd, kObjectProperty);
    self->window_ = nullptr;
    return CallWindowProcA(g_toolbar_proc, hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

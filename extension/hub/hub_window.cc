/*
 * Turns the messages of one hidden child window of the browser frame into work on the login, the
 * page's forms, the side panel and the content walk. Create passes the object's address to the new
 * window, WindowProc keeps it in the window's user data, and later messages go through it to
 * Handle, which chooses by message or, for WM_TIMER, by timer id. The timers are set on that
 * window, so Create has to succeed before either Arm method is called.
 */
#include "extension/hub/hub_window.h"

#include <mutex>
#include <optional>
#include <string>

#include "extension/core/hub_messages.h"
#include "extension/core/module_ids.h"
#include "extension/dbclient/login_dialog.h"
#include "extension/dbclient/login_expiry.h"
#include "extension/forms/form_manager.h"
#include "extension/forms/form_walk.h"
#include "extension/settings/first_run.h"
#include "extension/update/update_check.h"
#include "extension/wizard/create_new_database.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

void RegisterHubClass(HINSTANCE module, WNDPROC procedure) {
  static std::once_flag registered;
  // The class is registered once per process, so the module and procedure of the first call stay
  // in force for later windows.
  std::call_once(registered, [&] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    // Win32 takes a system colour as a class brush only as its index plus one, which keeps zero
    // free to mean no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kHubWindowClass;
    // Fails only when the class exists already, which serves as well.
    RegisterClassExA(&wc);
  });
}

}  // namespace

HubWindow::HubWindow(LoginState& login, IWebBrowser2* browser, ToolbarFinder& toolbar, FormManager& forms,
                     ContentWalker& content)
    : login_(login), browser_(browser), toolbar_(toolbar), forms_(forms), content_(content) {}

HubWindow::~HubWindow() { Destroy(); }

bool HubWindow::Create(HWND frame, HINSTANCE module) {
  module_ = module;
  RegisterHubClass(module, &HubWindow::WindowProc);
  // Messages sent during this call reach Handle while window_ is still null, which is why Handle
  // passes its own hwnd to DefWindowProcA.
  window_ = CreateWindowExA(0, kHubWindowClass, nullptr, kHubWindowStyle, 0, 0, 0, 0, frame, nullptr, module, this);
  if (window_ == nullptr) return false;
  // The saver takes the window's handle, so it can only be made now; the document commands in
  // Handle count on it.
  documents_ = std::make_unique<DocumentSaver>(browser_, window_);
  return true;
}

void HubWindow::Destroy() {
  if (window_ == nullptr) return;
  // The window lets go of the hub first: when the frame itself is being destroyed, the
  // hub window goes with it after this object has gone.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  window_ = nullptr;
}

// The timer repeats until killed; RunFirstRun kills it at the first tick.
void HubWindow::ArmFirstRun() { SetTimer(window_, kFirstRunTimer, kFirstRunDelay, nullptr); }

// Expiry is noticed at a tick, not at the moment it falls due: under a ten-minute limit, a login
// aged exactly 600 seconds at one tick passes and is ended at the next, aged 610.
void HubWindow::ArmLoginExpiry() { SetTimer(window_, kLoginExpiryTimer, kLoginExpiryInterval, nullptr); }

LRESULT CALLBACK HubWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the pointer given to CreateWindowExA; a message that comes before it finds
  // null and gets the default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* hub = reinterpret_cast<HubWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  if (hub == nullptr || message == WM_NCCREATE || message == WM_NCDESTROY) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return hub->Handle(hwnd, message, wParam, lParam);
}

LRESULT HubWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HUB_LOGIN_TOGGLE:
      ToggleLogin();
      return 0;
    case HUB_FILL_FORMS:
      FillForms();
      return 0;
    case HUB_SAVE_FORMS:
      SaveForms();
      return 0;
    case HUB_DOCUMENT_DEFAULT:
      documents_->RunDocumentDefault();
      return 0;
    case HUB_DOCUMENT_COMMAND:
      documents_->RunDocumentCommand(wParam);
      return 0;
    case HUB_SHOW_SIDE_PANEL:
      // A value other than kShow hides the panel.
      ShowSidePanel(static_cast<SidePanelRequest>(wParam) == SidePanelRequest::kShow);
      return 0;
    case HUB_CONTENT_START:
      content_.StartContentWalk(wParam);
      return 0;
    case HUB_CONTENT_PAGE_READY:
      content_.OnContentPageReady();
      return 0;
    case HUB_CONTENT_NEXT:
      content_.NextContentPage();
      return 0;
    case HUB_CONTENT_STATUS:
      content_.ShowStatusText();
      return 0;
    case WM_TIMER:
      if (wParam == kContentPageTimer) {
        content_.OnPageLoadTimeout();
        return 0;
      }
      if (wParam == kFirstRunTimer) {
        RunFirstRun();
        return 0;
      }
      if (wParam == kLoginExpiryTimer) {
        CheckLogin();
        return 0;
      }
      if (wParam == kUpdatePromptTimer) {
        // Killed before the dialog opens, since the timer repeats and a later tick handled while
        // the dialog is up would open another.
        KillTimer(window_, kUpdatePromptTimer);
        ShowUpdateDialog(module_, GetActiveWindow());
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void HubWindow::ToggleLogin() {
  if (login_.IsLoggedIn()) {
    LogOut(login_);
  } else {
    LoginToDatabase(login_, module_);
  }
}

// The login dialog comes up only when the present login is not confirmed; the result is false when
// that login fails too.
bool HubWindow::EnsureLoggedIn() { return ConfirmLoggedIn(login_) || LoginToDatabase(login_, module_); }

void HubWindow::FillForms() {
  if (EnsureLoggedIn()) WalkForms(browser_, FormWalkMode::kFill, forms_);
}

void HubWindow::SaveForms() {
  if (!EnsureLoggedIn()) return;
  // The walk in update mode takes forms_ over the page before forms_ is told to save.
  WalkForms(browser_, FormWalkMode::kUpdate, forms_);
  forms_.SaveForms();
}

void HubWindow::ShowSidePanel(bool show) { ShowBrowserBarOf(browser_, CLSID_VBANDTavisko, show); }

void HubWindow::RunFirstRun() {
  KillTimer(window_, kFirstRunTimer);
  toolbar_.Find();
  std::optional<std::string> data_folder = WriteFirstRunDefaults();
  // The toolbar may have come up while the defaults were written.
  toolbar_.Find();
  forms_.SetPromptAllowed(true);
  ShowBrowserBarOf(browser_, CLSID_TBARTavisko, true);
  // The first run ends in the wizard, which makes the user's database in the data
  // folder; without a desktop there is no data folder and no wizard.
  if (data_folder && !data_folder->empty()) {
    std::string file_name;
    CreateNewDatabase(login_, module_, file_name, *data_folder);
  }
}

// Also notices a login that another process ended by erasing the shared password.
void HubWindow::CheckLogin() {
  // The age is looked at only for a confirmed login, so nothing is logged out twice.
  if (ConfirmLoggedIn(login_)) CheckLoginExpiry(login_);
}

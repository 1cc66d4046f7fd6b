// The hub window of one browser window: a hidden child of the browser frame to which
// the toolbar control posts (or sends) its commands, and on which the helper object
// runs its timers. Everything here runs on the browser window's thread.
#pragma once

#include <memory>

#include "extension/dbclient/login_state.h"
#include "extension/hub/toolbar_finder.h"
#include "extension/pagetools/content_walker.h"
#include "extension/pagetools/document_saver.h"
#include "platform/web/browser/web_browser.h"
#include "platform/win/win_types.h"

inline constexpr char kHubWindowClass[] = "TaviskoHubWindow";
inline constexpr DWORD kHubWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The first run: about a second after an attach that finds it not finished.
inline constexpr UINT_PTR kFirstRunTimer = 11;
inline constexpr UINT kFirstRunDelay = 1000;
// Timer 12 (kUpdatePromptTimer, extension/update/update_check.h) shows the update
// dialog once, two seconds after an attach that found a newer build noted.

// The login-expiry check, for the life of the window; it also notices a login that
// another process ended.
inline constexpr UINT_PTR kLoginExpiryTimer = 13;
inline constexpr UINT kLoginExpiryInterval = 10000;

class FormManager;

class HubWindow {
 public:
  // `browser`, `toolbar`, `forms` and `content` belong to the helper object that owns
  // this hub and outlive it.
  HubWindow(LoginState& login, IWebBrowser2* browser, ToolbarFinder& toolbar, FormManager& forms,
            ContentWalker& content);
  // Destroys the window when it still exists (on its own thread only).
  virtual ~HubWindow();
  HubWindow(const HubWindow&) = delete;
  HubWindow& operator=(const HubWindow&) = delete;

  // Creates the window as a child of `frame` at 0,0 with no size and no title, its
  // class registered under `module` the first time. False when it cannot be made.
  bool Create(HWND frame, HINSTANCE module);
  // Destroys the window; its timers end with it.
  void Destroy();

  void ArmFirstRun();
  void ArmLoginExpiry();

  HWND window() const { return window_; }

 protected:
  // The window procedure reaches the hub through this virtual call. Window classes
  // are process-wide here, so when two copies of this code live in one process (the
  // extension module and a program linking the library) the class is the first
  // copy's; the call still lands in the code of the hub that made the window.
  virtual LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void ToggleLogin();
  // The toolbar's Fill and Save: after a login when nobody is logged in, or when the
  // login has been ended by another process (ConfirmLoggedIn); nothing when that login
  // fails.
  void FillForms();
  void SaveForms();
  bool EnsureLoggedIn();
  void ShowSidePanel(bool show);
  void RunFirstRun();
  void CheckLogin();

  LoginState& login_;
  IWebBrowser2* const browser_;
  ToolbarFinder& toolbar_;
  FormManager& forms_;
  ContentWalker& content_;
  HINSTANCE module_ = nullptr;
  HWND window_ = nullptr;
  // The document saver of this window, with the window as its owner; made with it.
  std::unique_ptr<DocumentSaver> documents_;
};

// The extension's toolbar control: a superclass of the common toolbar that shows the
// nine buttons in a browser window's rebar, keeps their pictures and states in step
// with the rest of the extension, and answers the messages other components send it.
// One exists per browser window; they find it by its window text or class name, and
// its messages are in extension/core/toolbar_messages.h.
//
// Clicks and drop-down requests of the buttons reach the control by two routes: while
// its parent is the band's reflector window they come back reflected (OCM_COMMAND,
// OCM_NOTIFY); once the browser made its rebar the parent they reach the rebar, whose
// procedure the control has subclassed so that they pass through the control first.
#pragma once

#include <array>
#include <atomic>

#include "extension/core/toolbar_messages.h"
#include "extension/dbclient/login_state.h"
#include "extension/resources/artwork.h"  // the button strip's resources
#include "extension/toolbar/band_object.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/win_types.h"

class CToolbarCtrl : public LoginObserver, public BandContent {
 public:
  // Registers with `login` at once; the window comes later with Create. `module`
  // holds the artwork resources.
  CToolbarCtrl(LoginState& login, HINSTANCE module);
  ~CToolbarCtrl();
  CToolbarCtrl(const CToolbarCtrl&) = delete;
  CToolbarCtrl& operator=(const CToolbarCtrl&) = delete;

  // Keeps the band's site and the browser it leads to; the browser's rebar is found
  // through it when the window is created.
  void SetSite(IUnknown* site) override { site_.Set(site); }

  // Creates the control as a child of `parent`, subclasses the browser's rebar when
  // the browser and its rebar are there, fills the control from the settings and
  // returns its window (null on failure).
  HWND Create(HWND parent) override;

  // Replaces all buttons from GenDisplayToolbarLabels and GenVisibleButtonsArray.
  void Rebuild();

  // Shows the Login button as Logout (pressed) or as Login.
  void SetLoginState(bool logged_in);

  // LoginObserver, on the thread that constructed the control (the window's; a change
  // made on another thread is handed to it by LoginState).
  void OnLogin() override { SetLoginState(true); }
  void OnLogout() override { SetLoginState(false); }

  HWND window() const override { return window_.load(); }
  HWND hub() const { return hub_; }
  bool logged_in() const { return logged_in_; }
  bool explorer_shown() const { return explorer_shown_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK RebarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // A button's main part clicked (wParam of WM_COMMAND) and its arrow part clicked.
  // Both answer 0.
  LRESULT OnCommand(WPARAM wParam);
  LRESULT OnDropDown(const NMTOOLBARA& request);
  void SubclassRebar();
  void UnsubclassRebar();
  // Tips for the nine buttons; other ids keep whatever text the request holds.
  void AnswerToolTip(NMTTDISPINFOA* request) const;
  // Changes only the picture (image >= 0) and the state of the button `command`.
  void SetButton(int command, int image, BYTE state);
  void ShowContentWalking();
  void CreateImageList();

  LoginState& login_;
  HINSTANCE module_;
  std::atomic<HWND> window_ = nullptr;  // window() may be read from other threads
  // The rest is used on the window's thread only.
  HWND hub_ = nullptr;
  bool logged_in_ = false;
  bool explorer_shown_ = false;
  bool alpha_pictures_ = false;
  HIMAGELIST images_ = nullptr;
  std::array<TBBUTTON32, kToolbarPositions> buttons_{};  // handed to the toolbar
  BandSiteRefs site_;
  HWND rebar_ = nullptr;  // the subclassed rebar; null when none was found or it is gone
  WNDPROC rebar_proc_ = nullptr;  // the rebar's procedure before the subclassing
};

// The browser's rebar below `top`: a direct child of class "ReBarWindow32", else the
// first one found searching each child's descendants depth first. Null when none.
HWND FindRebar(HWND top);

// The extension's toolbar control: a superclass of the common toolbar that shows the
// nine buttons in a browser window's rebar, keeps their pictures and states in step
// with the rest of the extension, and answers the messages other components send it.
// One exists per browser window; they find it by its window text or class name.
#pragma once

#include <array>
#include <atomic>

#include "extension/dbclient/login_state.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/win_types.h"

inline constexpr char kToolbarCtrlClass[] = "TaviskoToolbarCtrl";

// Messages of the control (all handled on its own thread).
inline constexpr UINT TOOLBAR_SET_HUB = WM_APP + 0x01;           // wParam: hub window
inline constexpr UINT TOOLBAR_SIDE_PANEL_STATE = WM_APP + 0x03;  // wParam 1: panel shown
inline constexpr UINT TOOLBAR_CONTENT_DONE = WM_APP + 0x0C;
inline constexpr UINT TOOLBAR_FORM_STATE = WM_APP + 0x11;        // wParam 0..3
inline constexpr UINT TOOLBAR_REBUILD = WM_APP + 0x15;

// Bitmap resources of the button artwork: one strip of sixteen 16x16 cells, in a
// 32-bit form with alpha and an 8-bit form with a transparent colour.
inline constexpr int kToolbarStripAlphaId = 201;
inline constexpr int kToolbarStrip8BitId = 202;
inline constexpr COLORREF kToolbarStripTransparent = RGB(224, 223, 227);

class CToolbarCtrl : public LoginObserver {
 public:
  // Registers with `login` at once; the window comes later with Create. `module`
  // holds the artwork resources.
  CToolbarCtrl(LoginState& login, HINSTANCE module);
  ~CToolbarCtrl();
  CToolbarCtrl(const CToolbarCtrl&) = delete;
  CToolbarCtrl& operator=(const CToolbarCtrl&) = delete;

  // Creates the control as a child of `parent`, fills it from the settings and
  // returns its window (null on failure).
  HWND Create(HWND parent);

  // Replaces all buttons from GenDisplayToolbarLabels and GenVisibleButtonsArray.
  void Rebuild();

  // Shows the Login button as Logout (pressed) or as Login.
  void SetLoginState(bool logged_in);

  // LoginObserver. Called on the thread that changed the login state; from another
  // thread than the window's, the change is posted to the window.
  void OnLogin() override { FollowLoginState(true); }
  void OnLogout() override { FollowLoginState(false); }

  HWND window() const { return window_.load(); }
  HWND hub() const { return hub_; }
  bool logged_in() const { return logged_in_; }
  bool explorer_shown() const { return explorer_shown_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Tips for the nine buttons; other ids keep whatever text the request holds.
  void AnswerToolTip(NMTTDISPINFOA* request) const;
  // Changes only the picture (image >= 0) and the state of the button `command`.
  void SetButton(int command, int image, BYTE state);
  void CreateImageList();
  void FollowLoginState(bool logged_in);

  LoginState& login_;
  HINSTANCE module_;
  std::atomic<HWND> window_ = nullptr;  // read by observer calls from other threads
  // The rest is used on the window's thread only.
  HWND hub_ = nullptr;
  bool logged_in_ = false;
  bool explorer_shown_ = false;
  bool alpha_pictures_ = false;
  HIMAGELIST images_ = nullptr;
  std::array<TBBUTTON32, kToolbarPositions> buttons_{};  // handed to the toolbar
};

// The browser's rebar below `top`: a direct child of class "ReBarWindow32", else the
// first one found searching each child's descendants depth first. Null when none.
HWND FindRebar(HWND top);

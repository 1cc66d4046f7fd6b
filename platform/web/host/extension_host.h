// The extensions of one browser window: the helper objects, toolbar bands, explorer
// bars and Tools-menu items that are registered, created in-process and given their
// site in that window.
//
// One ExtensionHost per browser window, created and used on that window's thread
// (the hosted objects are apartment objects of that thread); the browser makes it
// when the window opens and calls Close when the window closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/web/host/extension_registry.h"

// The windows of a browser frame that hold extensions.
struct ExtensionWindows {
  HWND frame = nullptr;
  HWND rebar = nullptr;              // toolbar bands become bands of this "ReBarWindow32"
  HWND explorer_bar_area = nullptr;  // an explorer bar's window is parented here
};

class ExtensionHost {
 public:
  // `browser` is the window's browser object (its IWebBrowser2, taken as IDispatch);
  // it is the site of helper objects and answers the band sites' QueryService.
  ExtensionHost(const ExtensionWindows& windows, IDispatch* browser);
  // Closes whatever is still open.
  ~ExtensionHost();
  ExtensionHost(const ExtensionHost&) = delete;
  ExtensionHost& operator=(const ExtensionHost&) = delete;

  // Reads the registry and attaches every registered helper object (SetSite with the
  // browser) and toolbar band (shown in the rebar); records the explorer bars and
  // Tools-menu items. An extension that cannot be created or refuses its site is left
  // out; the others still load. Does nothing after the first call or after Close.
  void LoadExtensions();

  // Shows or hides a toolbar band or explorer bar named by its class identifier text
  // ("{...}"). An explorer bar is created when it is first shown, and only one is
  // shown at a time. E_INVALIDARG for text that is no class identifier or names no
  // registered band; otherwise S_OK or the error of creating the bar.
  HRESULT ShowBrowserBar(const std::string& clsid_text, bool show);
  // Whether the band of that class is attached and shown.
  bool IsBarShown(const std::string& clsid_text) const;

  const std::vector<ToolsMenuItem>& tools_menu_items() const;
  const std::vector<ExplorerBarEntry>& explorer_bars() const;
  // Runs Tools-menu item `index`: creates its command object, gives it the browser as
  // site when it takes one, and calls Exec(nullptr, 0, 0, ...). E_INVALIDARG for an
  // index out of range; else the creation error or Exec's result.
  HRESULT ExecToolsMenuItem(size_t index);

  // Offers a key message to the band that has the keyboard focus (the one that last
  // reported a focus gain through its site); true when the band used it.
  bool TranslateAcceleratorIO(MSG* msg);

  // Saves each band's state, takes every band down (ShowDW(FALSE), CloseDW, out of the
  // rebar, SetSite(NULL)) and detaches the helper objects (SetSite(NULL)), then
  // releases them all. Later calls do nothing.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

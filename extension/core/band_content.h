// The object whose window a band shows (the toolbar control, the side panel's tree),
// as the bands in extension/toolbar see it, and the band site it keeps. The contents
// live in the folders of their features; the bands know them only through this.
//
// Contents are apartment objects, like their bands: every call comes on the thread of
// the browser window that hosts the band.
#pragma once

#include "platform/com/unknown.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/win/win_types.h"

// The band site a content object keeps, and the browser that the site's service
// provider gives for SID_SWebBrowserApp.
class BandSiteRefs {
 public:
  // Keeps `site` (null drops it), replacing an earlier one. The browser is null when
  // the site offers none.
  void Set(IUnknown* site);
  IUnknown* site() const { return site_.Get(); }
  IWebBrowser2* browser() const { return browser_.Get(); }

 private:
  ComPtr<IUnknown> site_;
  ComPtr<IWebBrowser2> browser_;
};

// The object whose window a band shows: the toolbar control or the side panel's tree.
class BandContent {
 public:
  // Keeps the band's site and the browser it leads to (BandSiteRefs).
  virtual void SetSite(IUnknown* site) = 0;
  // Creates the content window as a child of `parent` (the band's reflector window)
  // and returns it; null on failure.
  virtual HWND Create(HWND parent) = 0;
  // The content window, null before Create or after it was destroyed.
  virtual HWND window() const = 0;

 protected:
  ~BandContent() = default;
};

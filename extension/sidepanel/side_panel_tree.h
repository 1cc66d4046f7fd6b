// The side panel's content: its tree view, which is empty for now, shown by the side
// panel band (extension/toolbar/side_panel_band.h). When the tree is made it finds the
// browser window's toolbar control, which the band tells when the panel is shown or
// hidden.
//
// Used on the thread of the browser window that hosts the band.
#pragma once

#include "extension/core/band_content.h"
#include "platform/win/win_types.h"

class SidePanelTree final : public BandContent {
 public:
  // Destroys the tree when it still exists.
  ~SidePanelTree();

  void SetSite(IUnknown* site) override { site_.Set(site); }
  // Creates the tree view as a child of `parent`, filling its client area, and looks
  // for the toolbar control of the site's browser window (FindToolbarWindow). Null
  // when the tree cannot be made.
  HWND Create(HWND parent) override;
  HWND window() const override { return tree_; }

  // The toolbar control found when the tree was created, or null.
  HWND toolbar() const { return toolbar_; }
  // Destroys the tree window (when there is one); Create makes a new one.
  void DestroyTree();

 private:
  BandSiteRefs site_;
  HWND tree_ = nullptr;
  HWND toolbar_ = nullptr;
};

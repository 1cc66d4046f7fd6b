#include "extension/sidepanel/side_panel_tree.h"

#include "extension/core/toolbar_messages.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                             TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;

// The toolbar control of the browser's window, searched below its top-level window.
HWND FindToolbarControl(IWebBrowser2* browser) {
  SHANDLE_PTR top = 0;
  if (browser == nullptr || FAILED(browser->get_HWND(&top)) || top == 0) return nullptr;
  return FindToolbarWindow(reinterpret_cast<HWND>(top));
}

}  // namespace

SidePanelTree::~SidePanelTree() { DestroyTree(); }

HWND SidePanelTree::Create(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  RegisterTreeViewClass();
  tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, kTreeStyle, 0, 0, client.right - client.left,
                          client.bottom - client.top, parent, nullptr, nullptr, nullptr);
  if (tree_ != nullptr) toolbar_ = FindToolbarControl(site_.browser());
  return tree_;
}

void SidePanelTree::DestroyTree() {
  if (IsWindow(tree_)) DestroyWindow(tree_);
  tree_ = nullptr;
}

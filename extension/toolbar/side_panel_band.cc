#include "extension/toolbar/side_panel_band.h"

#include <string_view>

#include "extension/module/interfaces.h"
#include "extension/toolbar/band_object.h"
#include "extension/toolbar/band_reflector.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                             TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;

BOOL CALLBACK FindToolbarChild(HWND window, LPARAM found) {
  char text[sizeof kToolbarCtrlClass + 1] = {};
  GetWindowTextA(window, text, sizeof text);
  if (std::string_view(text) != kToolbarCtrlClass) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The toolbar control of the browser's window: the first descendant of its top-level
// window whose text is "TaviskoToolbarCtrl". Null when there is none.
HWND FindToolbarControl(IWebBrowser2* browser) {
  SHANDLE_PTR top = 0;
  if (browser == nullptr || FAILED(browser->get_HWND(&top)) || top == 0) return nullptr;
  HWND toolbar = nullptr;
  EnumChildWindows(reinterpret_cast<HWND>(top), FindToolbarChild, reinterpret_cast<LPARAM>(&toolbar));
  return toolbar;
}

// The side panel's content: the tree window, and the toolbar control found when the
// tree was created.
class SidePanelContent final : public BandContent {
 public:
  ~SidePanelContent() { DestroyTree(); }

  void SetSite(IUnknown* site) override { site_.Set(site); }
  HWND Create(HWND parent) override {
    RECT client{};
    GetClientRect(parent, &client);
    RegisterTreeViewClass();
    tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, kTreeStyle, 0, 0, client.right - client.left,
                            client.bottom - client.top, parent, nullptr, nullptr, nullptr);
    if (tree_ != nullptr) toolbar_ = FindToolbarControl(site_.browser());
    return tree_;
  }
  HWND window() const override { return tree_; }

  HWND toolbar() const { return toolbar_; }
  void DestroyTree() {
    if (IsWindow(tree_)) DestroyWindow(tree_);
    tree_ = nullptr;
  }

 private:
  BandSiteRefs site_;
  HWND tree_ = nullptr;
  HWND toolbar_ = nullptr;
};

class CVBANDTavisko final : public CBandObject<IVBANDTavisko, IInputObject> {
 public:
  explicit CVBANDTavisko(IUnknown* outer)
      : CBandObject(outer, CLSID_VBANDTavisko, kVBANDTaviskoDescription, kSidebarReflectorClass) {}

  // IDockingWindow
  HRESULT ShowDW(BOOL fShow) override {
    ShowWindow(panel_.window(), fShow ? SW_SHOW : SW_HIDE);
    // Only exactly 1 counts as shown.
    if (panel_.toolbar() != nullptr) {
      PostMessageA(panel_.toolbar(), TOOLBAR_SIDE_PANEL_STATE, fShow == 1 ? 1 : 0, 0);
    }
    return S_OK;
  }
  HRESULT CloseDW(DWORD) override {
    panel_.DestroyTree();
    return S_OK;
  }

  // IDeskBand
  HRESULT GetBandInfo(DWORD, DWORD, DESKBANDINFO* pdbi) override {
    if (pdbi == nullptr) return S_OK;
    if (pdbi->dwMask & DBIM_MINSIZE) pdbi->ptMinSize = {250, 100};
    if (pdbi->dwMask & DBIM_MAXSIZE) pdbi->ptMaxSize = {0, -1};
    if (pdbi->dwMask & DBIM_INTEGRAL) pdbi->ptIntegral = {1, 1};
    if (pdbi->dwMask & DBIM_ACTUAL) pdbi->ptActual = {250, 20};
    if (pdbi->dwMask & DBIM_TITLE) SetBandTitle(*pdbi);
    if (pdbi->dwMask & DBIM_MODEFLAGS) pdbi->dwModeFlags = DBIMF_VARIABLEHEIGHT;
    pdbi->dwMask &= ~DBIM_BKCOLOR;
    return S_OK;
  }

  // IPersistStream: the panel keeps no state of its own.
  HRESULT Load(IStream*) override { return S_OK; }
  HRESULT Save(IStream*, BOOL) override { return S_OK; }

  // IInputObject
  HRESULT UIActivateIO(BOOL fActivate, MSG*) override {
    if (fActivate && IsWindow(panel_.window())) SetFocus(panel_.window());
    return S_OK;
  }
  // Only while the focus is in the tree, so that the browser offers the panel the
  // keys typed there and no others.
  HRESULT HasFocusIO() override {
    HWND focus = GetFocus();
    HWND tree = panel_.window();
    return tree != nullptr && (focus == tree || IsChild(tree, focus)) ? S_OK : S_FALSE;
  }
  // The panel translates no keys; each goes on to the tree.
  HRESULT TranslateAcceleratorIO(MSG*) override { return S_FALSE; }

 private:
  BandContent& content() override { return panel_; }

  SidePanelContent panel_;
};

}  // namespace

HRESULT CreateSidePanelBand(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateBandObject<CVBANDTavisko>(outer, riid, ppv);
}

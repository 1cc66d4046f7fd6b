#include "extension/toolbar/side_panel_band.h"

#include "extension/core/interfaces.h"
#include "extension/core/toolbar_messages.h"
#include "extension/sidepanel/side_panel_tree.h"
#include "extension/toolbar/band_object.h"
#include "extension/toolbar/band_reflector.h"
#include "platform/win/window.h"

namespace {

class CVBANDTavisko final : public CBandObject<IVBANDTavisko, IInputObject> {
 public:
  CVBANDTavisko(IUnknown* outer, LoginState& login, HINSTANCE module)
      : CBandObject(outer, CLSID_VBANDTavisko, kVBANDTaviskoDescription, kSidebarReflectorClass),
        panel_(login, module) {}

  // IDockingWindow
  HRESULT ShowDW(BOOL fShow) override {
    ShowWindow(panel_.window(), fShow ? SW_SHOW : SW_HIDE);
    // Only exactly 1 counts as shown.
    if (panel_.toolbar() != nullptr) {
      const SidePanelState state = fShow == 1 ? SidePanelState::kShown : SidePanelState::kHidden;
      PostMessageA(panel_.toolbar(), TOOLBAR_SIDE_PANEL_STATE, static_cast<WPARAM>(state), 0);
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

  SidePanelTree panel_;
};

}  // namespace

HRESULT CreateSidePanelBand(LoginState& login, HINSTANCE module, IUnknown* outer, REFIID riid, void** ppv) {
  return CreateBandObject<CVBANDTavisko>(outer, riid, ppv, login, module);
}

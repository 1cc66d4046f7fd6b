#include "extension/toolbar/toolbar_band.h"

#include <optional>

#include "extension/core/interfaces.h"
#include "extension/dbclient/setting_values.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/toolbar/band_object.h"
#include "extension/toolbar/band_reflector.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/window.h"

namespace {

constexpr char kArrangementSubKey[] = "Toolbar";
constexpr char kArrangementValue[] = "State";
constexpr int kBandHeight = 24;

class CTBARTavisko final : public CBandObject<ITBARTavisko> {
 public:
  CTBARTavisko(IUnknown* outer, LoginState& login, HINSTANCE module)
      : CBandObject(outer, CLSID_TBARTavisko, kTBARTaviskoDescription, kToolbarReflectorClass),
        toolbar_(login, module) {}

  // IDockingWindow
  HRESULT ShowDW(BOOL fShow) override {
    ShowWindow(toolbar_.window(), fShow ? SW_SHOW : SW_HIDE);
    return S_OK;
  }
  // The toolbar keeps its windows until the band is destroyed.
  HRESULT CloseDW(DWORD) override { return S_OK; }

  // IDeskBand
  HRESULT GetBandInfo(DWORD, DWORD, DESKBANDINFO* pdbi) override {
    if (pdbi == nullptr) return S_OK;
    if (pdbi->dwMask & DBIM_MINSIZE) pdbi->ptMinSize = {0, kBandHeight};
    if (pdbi->dwMask & (DBIM_MAXSIZE | DBIM_ACTUAL)) {
      pdbi->ptMaxSize = {-1, kBandHeight};
      pdbi->ptActual = {ButtonsWidth(), kBandHeight};
    }
    if (pdbi->dwMask & DBIM_INTEGRAL) pdbi->ptIntegral = {1, 1};
    if (pdbi->dwMask & DBIM_TITLE) {
      std::optional<DWORD> label = ReadNumberSetting(kGenDisplayProductLabel);
      if (label && *label != 0) SetBandTitle(*pdbi);
    }
    if (pdbi->dwMask & DBIM_MODEFLAGS) pdbi->dwModeFlags = DBIMF_VARIABLEHEIGHT | DBIMF_USECHEVRON;
    // The browser paints the band's background.
    pdbi->dwMask &= ~DBIM_BKCOLOR;
    return S_OK;
  }

  // IPersistStream: the arrangement lives in the registry; the stream is not used.
  HRESULT Load(IStream*) override {
    SaveOrRestore(false);
    return S_OK;
  }
  HRESULT Save(IStream*, BOOL) override {
    SaveOrRestore(true);
    return S_OK;
  }

 private:
  BandContent& content() override { return toolbar_; }

  // The sum of the widths of the buttons now in the toolbar.
  LONG ButtonsWidth() const {
    HWND window = toolbar_.window();
    if (window == nullptr) return 0;
    LONG width = 0;
    const LRESULT count = SendMessageA(window, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      RECT item{};
      if (SendMessageA(window, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) width += item.right - item.left;
    }
    return width;
  }

  // Restoring creates the settings key when it is missing; saving only opens it. A key
  // that cannot be opened leaves the arrangement as it is.
  void SaveOrRestore(bool save) {
    HWND window = toolbar_.window();
    if (window == nullptr) return;
    RegistryKey key;
    if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, !save)) return;
    TBSAVEPARAMSA where{key.handle(), kArrangementSubKey, kArrangementValue};
    SendMessageA(window, TB_SAVERESTOREA, save ? TRUE : FALSE, reinterpret_cast<LPARAM>(&where));
  }

  CToolbarCtrl toolbar_;
};

}  // namespace

HRESULT CreateToolbarBand(LoginState& login, HINSTANCE module, IUnknown* outer, REFIID riid, void** ppv) {
  return CreateBandObject<CTBARTavisko>(outer, riid, ppv, login, module);
}

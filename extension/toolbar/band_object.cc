#include "extension/toolbar/band_object.h"

#include <algorithm>
#include <iterator>

#include "extension/core/module_lock.h"
#include "extension/toolbar/band_reflector.h"
#include "platform/win/window.h"

void SetBandTitle(DESKBANDINFO& info) {
  constexpr char16_t kTitle[] = u"Tavisko!";
  std::copy(std::begin(kTitle), std::end(kTitle), info.wszTitle);
}

namespace band_internal {

HRESULT SetBandSite(IUnknown* site, BandContent& content, const char* reflector_class, HWND& reflector,
                    ComPtr<IInputObjectSite>& input_site) {
  input_site.Reset();
  // A null site ends the band's display; its windows live until the object dies.
  if (site == nullptr) return S_OK;

  HWND parent = nullptr;
  ComPtr<IOleWindow> window;
  if (SUCCEEDED(site->QueryInterface(IID_IOleWindow, window.ReceiveVoid()))) window->GetWindow(&parent);
  window.Reset();
  if (!IsWindow(parent)) return E_FAIL;

  content.SetSite(site);

  // A band sited again keeps the windows it made the first time.
  if (!IsWindow(content.window())) {
    if (!IsWindow(reflector)) reflector = CreateReflectorWindow(reflector_class, parent);
    if (reflector == nullptr) return E_FAIL;
    if (!IsWindow(content.Create(reflector))) return E_FAIL;
  }

  return site->QueryInterface(IID_IInputObjectSite, input_site.ReceiveVoid()) == S_OK ? S_OK : E_FAIL;
}

void DestroyReflector(HWND reflector) {
  if (IsWindow(reflector)) DestroyWindow(reflector);
}

void LockModule(bool lock) { lock ? ModuleLockCount().Lock() : ModuleLockCount().Unlock(); }

}  // namespace band_internal

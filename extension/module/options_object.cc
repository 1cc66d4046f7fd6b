#include "extension/module/options_object.h"

#include <new>

#include "extension/core/interfaces.h"
#include "extension/core/module_lock.h"
#include "extension/module/module_state.h"
#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "platform/web/host/extension_contracts.h"

namespace {

class CBHOTaviskoOptions final : public ComObject<IBHOTaviskoOptions, IOleCommandTarget> {
 public:
  CBHOTaviskoOptions() { ModuleLockCount().Lock(); }
  ~CBHOTaviskoOptions() override { ModuleLockCount().Unlock(); }

  // Every command asked about is enabled: the item is always available.
  HRESULT QueryStatus(const GUID*, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT*) override {
    if (cCmds > 0 && prgCmds == nullptr) return E_POINTER;
    for (ULONG i = 0; i < cCmds; ++i) prgCmds[i].cmdf = OLECMDF_ENABLED;
    return S_OK;
  }

  // Any group and command opens the options sheet on its first page and returns when
  // it closes: 1 when the sheet reports true (it always does), else 0.
  HRESULT Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override {
    return ShowOptionsSheet(ModuleInstance(), kGeneralPage) ? 1 : 0;
  }
};

}  // namespace

HRESULT CreateOptionsObject(IUnknown*, REFIID riid, void** ppv) {
  auto* created = new (std::nothrow) CBHOTaviskoOptions;
  if (created == nullptr) return E_OUTOFMEMORY;
  ComPtr<CBHOTaviskoOptions> object;
  object.Attach(created);
  return object->QueryInterface(riid, ppv);
}

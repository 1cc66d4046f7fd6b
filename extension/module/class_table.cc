#include "extension/module/class_table.h"

#include <algorithm>

#include "extension/module/class_scripts.h"
#include "extension/module/module_ids.h"
#include "extension/module/options_object.h"
#include "platform/com/class_factory.h"
#include "platform/web/host/extension_contracts.h"

namespace {

// The helper object and the two bands are not part of the module yet: their class
// objects exist, so the browser finds them registered, but creation is refused.
HRESULT NotAvailable(IUnknown*, REFIID, void**) { return CLASS_E_CLASSNOTAVAILABLE; }

constexpr GUID kSidePanelCategories[] = {CATID_InfoBand};

const ClassEntry kClasses[] = {
    {"BHOTavisko", CLSID_BHOTavisko, false, NotAvailable, HelperObjectScript, {}},
    {"BHOTaviskoOptions", CLSID_BHOTaviskoOptions, false, CreateOptionsObject, OptionsObjectScript, {}},
    {"TBARTavisko", CLSID_TBARTavisko, true, NotAvailable, ToolbarBandScript, {}},
    {"VBANDTavisko", CLSID_VBANDTavisko, true, NotAvailable, SidePanelBandScript, kSidePanelCategories},
};

}  // namespace

std::span<const ClassEntry> ClassTable() { return kClasses; }

const ClassEntry* FindClass(REFCLSID clsid) {
  auto it = std::find_if(std::begin(kClasses), std::end(kClasses),
                         [&](const ClassEntry& entry) { return entry.clsid == clsid; });
  return it == std::end(kClasses) ? nullptr : &*it;
}

/*
 * Binds each class identifier to its creation function, registration script and categories in one
 * constant array. Registration walks the array in order. A lookup by identifier returns a pointer
 * into it, from which the factory cache derives its index by subtracting the array's start.
 */
#include "extension/module/class_table.h"

#include <algorithm>

#include "extension/core/module_ids.h"
#include "extension/hub/helper_object.h"
#include "extension/module/class_scripts.h"
#include "extension/module/module_state.h"
#include "extension/module/options_object.h"
#include "extension/toolbar/side_panel_band.h"
#include "extension/toolbar/toolbar_band.h"
#include "platform/com/class_factory.h"
#include "platform/web/host/extension_contracts.h"

namespace {

// Needs static storage: the table entry keeps a span over this array, not a copy.
constexpr GUID kSidePanelCategories[] = {CATID_InfoBand};

// The first two classes ignore the outer object; their false flag makes the factory refuse one
// before creation.
const ClassEntry kClasses[] = {
    {"BHOTavisko", CLSID_BHOTavisko, false,
     [](IUnknown*, REFIID riid, void** ppv) {
       return CreateHelperObject(ModuleLoginState(), ModuleInstance(), riid, ppv);
     },
     HelperObjectScript, {}},
    {"BHOTaviskoOptions", CLSID_BHOTaviskoOptions, false, CreateOptionsObject, OptionsObjectScript, {}},
    {"TBARTavisko", CLSID_TBARTavisko, true,
     [](IUnknown* outer, REFIID riid, void** ppv) {
       return CreateToolbarBand(ModuleLoginState(), ModuleInstance(), outer, riid, ppv);
     },
     ToolbarBandScript, {}},
    {"VBANDTavisko", CLSID_VBANDTavisko, true,
     [](IUnknown* outer, REFIID riid, void** ppv) {
       return CreateSidePanelBand(ModuleLoginState(), ModuleInstance(), outer, riid, ppv);
     },
     SidePanelBandScript, kSidePanelCategories},
};

}  // namespace

std::span<const ClassEntry> ClassTable() { return kClasses; }

const ClassEntry* FindClass(REFCLSID clsid) {
  auto it = std::find_if(std::begin(kClasses), std::end(kClasses),
                         [&](const ClassEntry& entry) { return entry.clsid == clsid; });
  return it == std::end(kClasses) ? nullptr : &*it;
}

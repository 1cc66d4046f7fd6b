// VBANDTavisko: the side panel band, a vertical explorer bar of the browser. Its
// content is the side panel's tree (extension/sidepanel). It tells the window's
// toolbar control when the panel is shown or hidden.
#pragma once

#include "platform/com/unknown.h"

// Creates a side panel band and asks it for riid. `outer` (aggregation) is accepted
// with IID_IUnknown only (else CLASS_E_NOAGGREGATION), which then gives the band's
// inner unknown. E_OUTOFMEMORY when the band cannot be allocated; a refused interface
// destroys it.
HRESULT CreateSidePanelBand(IUnknown* outer, REFIID riid, void** ppv);

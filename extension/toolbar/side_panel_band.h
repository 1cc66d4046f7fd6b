// VBANDTavisko: the side panel band, a vertical explorer bar of the browser. Its
// content is the side panel's tree (extension/sidepanel). It tells the window's
// toolbar control when the panel is shown or hidden.
#pragma once

#include "extension/dbclient/login_state.h"
#include "platform/com/unknown.h"
#include "platform/win/win_types.h"

// Creates a side panel band whose tree follows `login` and takes its icons from
// `module`, and asks it for riid. `outer` (aggregation) is accepted with IID_IUnknown
// only (else CLASS_E_NOAGGREGATION), which then gives the band's inner unknown.
// E_OUTOFMEMORY when the band cannot be allocated; a refused interface destroys it.
HRESULT CreateSidePanelBand(LoginState& login, HINSTANCE module, IUnknown* outer, REFIID riid, void** ppv);

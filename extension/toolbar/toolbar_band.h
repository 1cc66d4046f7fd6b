// TBARTavisko: the toolbar band, which the browser shows in its rebar. Its content is
// the toolbar control (CToolbarCtrl); it keeps the control's button arrangement in
// the settings key, sub-key "Toolbar", value "State".
#pragma once

#include "extension/dbclient/login_state.h"
#include "platform/com/unknown.h"
#include "platform/win/win_types.h"

// Creates a toolbar band whose control follows `login` and takes its artwork from
// `module`, and asks it for riid. `outer` (aggregation) is accepted with IID_IUnknown
// only (else CLASS_E_NOAGGREGATION), which then gives the band's inner unknown.
// E_OUTOFMEMORY when the band cannot be allocated; a refused interface destroys it.
HRESULT CreateToolbarBand(LoginState& login, HINSTANCE module, IUnknown* outer, REFIID riid, void** ppv);

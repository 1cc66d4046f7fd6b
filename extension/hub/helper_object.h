// BHOTavisko, the browser helper object: the browser creates one for every browser
// window and hands it the window's site. It subscribes to the browser's events (the
// object is its own DWebBrowserEvents2 sink: IBHOTavisko's methods carry the events'
// dispatch identifiers), owns the window's hub window with its timers, and finds the
// toolbar control so that the toolbar's commands reach the hub.
//
// It answers QueryInterface for IBHOTavisko, IDispatch, IOleCommandTarget,
// IObjectWithSite and IOleWindow, holds one module lock while it lives, and is used
// on the thread of its browser window only.
#pragma once

#include "extension/dbclient/login_state.h"
#include "platform/com/unknown.h"
#include "platform/win/win_types.h"

// The class's creation function: a new helper object that follows `login` and
// registers its hub window class under `module`, asked for riid. E_OUTOFMEMORY when
// it cannot be allocated; a refused interface destroys the new object again.
HRESULT CreateHelperObject(LoginState& login, HINSTANCE module, REFIID riid, void** ppv);

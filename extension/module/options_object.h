// BHOTaviskoOptions: the command object behind the browser's Tools-menu item
// "Tavisko! Options...". The browser creates it when the user picks the item and calls
// IOleCommandTarget::Exec. It answers IUnknown, IBHOTaviskoOptions and
// IOleCommandTarget, and holds one module lock while it lives.
#pragma once

#include "platform/com/unknown.h"

// The class's creation function (class_table.h): E_OUTOFMEMORY when the object cannot
// be allocated; a refused interface destroys the new object again.
HRESULT CreateOptionsObject(IUnknown* outer, REFIID riid, void** ppv);

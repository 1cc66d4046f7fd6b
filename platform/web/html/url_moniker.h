// URL monikers and bind contexts, as far as the hidden document needs them: a moniker
// carries an address, which its display name gives back. Any thread; the caller owns
// what it receives.
#pragma once

#include "platform/com/persistence.h"

// A URL moniker for szURL; with a context moniker pMkCtx, szURL is resolved against that
// moniker's address. E_POINTER without ppmk, E_INVALIDARG without szURL, or the context
// moniker's failure to give its address.
HRESULT CreateURLMoniker(IMoniker* pMkCtx, LPCOLESTR szURL, IMoniker** ppmk);
// A bind context (it carries no options here). E_POINTER without ppbc, E_INVALIDARG when
// reserved is not 0.
HRESULT CreateBindCtx(DWORD reserved, LPBC* ppbc);

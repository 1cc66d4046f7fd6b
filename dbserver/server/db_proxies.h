// The client side of the server's interfaces: typed proxies of IDBObjMgr and
// IDBConnection, so that a process holding a remote manager or connection calls it
// through the same C++ methods as the server's own objects.
//
// Each proxy method packs its arguments as the interface's description table says and
// makes one Invoke of the remote object. A missing out pointer is E_POINTER before any
// call is made, as no slot exists to carry. A failed call brings no values back, so a
// failed open gives no connection and the cookie 0xFFFFFFFF, and its error info stays
// as the caller left it.
#pragma once

// Registers the typed proxies for this process (the events interface's too, which the
// server needs for the sinks that clients advise). Clients call it once before their
// first activation; the server calls it too, for interface pointers coming back to it.
void RegisterDatabaseProxies();

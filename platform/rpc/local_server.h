// Activation of classes served by local servers: the activator that CoGetClassObject
// calls for CLSCTX_LOCAL_SERVER (class_factory.h). It finds the server's executable in
// the default value of HKEY_CLASSES_ROOT\CLSID\{CLSID}\LocalServer32 (the path alone,
// no arguments), connects to the server named after it (ServerNameForExecutable),
// starting it with -Embedding when none runs (start_on_demand.h), and hands out a class
// object whose CreateInstance asks the server's registered class object for a new
// object (ACTIVATE) and gives back its proxy.
//
// Each thread keeps one connection per server while any object of it is alive, so the
// proxies it gets follow the apartment rule of channel.h.
#pragma once

#include <string>
#include <string_view>

// Installs the activator for this process.
void InstallLocalServerActivator();

// The name a server serves for its executable: the file name up to its first '.'
// ("/opt/tavisko/TKDBSvr" gives "TKDBSvr").
std::string ServerNameForExecutable(std::string_view path);

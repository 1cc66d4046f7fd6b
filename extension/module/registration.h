// Registering and unregistering the extension: its classes, its type library and what
// it tells the browser (the helper object, the toolbar band, the explorer bar and the
// Tools-menu item). `module_path` is the extension file's full path, which becomes
// every class's in-process server.
#pragma once

#include <string>

#include "platform/base/hresult.h"

// 1. Lists the toolbar band as a value of the browser's Toolbar key (machine-wide).
// 2. Creates the side panel's key below the current user's Explorer Bars key.
// 3. Runs each class's script and enters its component categories, in class-table
//    order, stopping at the first failure; then registers the type library.
// Failures of steps 1 and 2 are not reported; the result is that of step 3.
HRESULT RegisterModule(const std::string& module_path);

// Undoes the same steps: deletes the Toolbar value and the Explorer Bars sub-key with
// everything below it; then for each class removes its categories and its script's
// keys; then unregisters the type library. The well-known parent keys stay. The
// result is that of the classes and the type library.
HRESULT UnregisterModule(const std::string& module_path);

// The module lock count: what keeps the extension loaded. Every live object of the
// extension's classes holds one lock, every LockServer(TRUE) one more, and a class
// factory one while anybody outside the module holds it. DllCanUnloadNow answers S_OK
// only at zero. Objects of several browser windows (threads) share it, so it is
// changed atomically.
#pragma once

#include "platform/com/class_factory.h"

ServerLockCount& ModuleLockCount();

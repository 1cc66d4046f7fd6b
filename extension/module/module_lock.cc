/*
 * Keeps the module's one lock count, constructed on first use.
 */
#include "extension/module/module_lock.h"

ServerLockCount& ModuleLockCount() {
  static ServerLockCount count;
  return count;
}

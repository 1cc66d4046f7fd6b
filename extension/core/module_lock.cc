/*
 * One static count, created on the first call, serves every caller.
 */
#include "extension/core/module_lock.h"

ServerLockCount& ModuleLockCount() {
  static ServerLockCount count;
  return count;
}

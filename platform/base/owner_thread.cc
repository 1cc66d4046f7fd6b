/*
 * Reports the misuse, flushing before abort, which need not flush streams itself.
 */
#include "platform/base/owner_thread.h"

#include <cstdio>
#include <cstdlib>

void OwnerThread::Fail(const char* what) {
  std::fprintf(stderr, "%s used on a thread that does not own it\n", what);
  std::fflush(stderr);
  std::abort();
}

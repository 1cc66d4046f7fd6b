// Critical sections: recursive locks behind a plain structure.
#include <mutex>

#include "platform/win/window.h"

// A recursive mutex lets the thread that holds the section enter it again; it must leave as often
// as it entered before another thread gets in.
struct CriticalSectionLock {
  std::recursive_mutex mutex;
};

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  lpCriticalSection->lock = new CriticalSectionLock;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  lpCriticalSection->lock->mutex.lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return lpCriticalSection->lock->mutex.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  lpCriticalSection->lock->mutex.unlock();
}

// No thread may still hold the section, and it needs initialising again before further use.
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  delete lpCriticalSection->lock;
  lpCriticalSection->lock = nullptr;
}

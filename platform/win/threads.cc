// Threads, events and waiting on them. Kernel objects live in a table of their own
// (HANDLE values, separate from window handles) under the window lock, so that
// MsgWaitForMultipleObjects can wait for objects and the queue together.
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/clock.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace win {
namespace {

using SteadyClock = std::chrono::steady_clock;

// An event or a thread, as seen by waits. exit_code has meaning for threads and manual_reset for
// events.
struct KernelObject {
  enum class Kind { kEvent, kThread } kind;
  bool manual_reset = true;
  bool signaled = false;
  DWORD exit_code = STILL_ACTIVE;
  std::string name;
};

// Events and threads share one table. named_events holds weak pointers, so a name alone does not
// keep an event alive; open handles do.
struct KernelTable {
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> handles;
  std::unordered_map<std::string, std::weak_ptr<KernelObject>> named_events;
  uintptr_t next_handle = 0x1000;
};

KernelTable& Kernel() {
  static auto* table = new KernelTable;
  return *table;
}

// Values go 0x1000, 0x1004, 0x1008 and are not handed out again after CloseHandle, so a stale
// handle is not found rather than naming a newer object.
HANDLE AddHandleLocked(std::shared_ptr<KernelObject> object) {
  KernelTable& kernel = Kernel();
  HANDLE handle = reinterpret_cast<HANDLE>(kernel.next_handle);
  kernel.next_handle += 4;
  kernel.handles[handle] = std::move(object);
  return handle;
}

// The pointer is borrowed from the table: use it only while the window lock is held, since
// CloseHandle on another thread may drop the object.
KernelObject* FindObjectLocked(HANDLE handle) {
  auto& handles = Kernel().handles;
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : it->second.get();
}

// No list of waiters is kept. Every thread is woken and looks at its own handles again, so of
// several waiters on one auto-reset event the first to get the lock takes the signal and the
// others sleep on.
void SignalLocked(KernelObject& object) {
  object.signaled = true;
  WakeAllThreadsLocked();
}

// A satisfied wait takes the signal of an auto-reset event.
void ConsumeLocked(KernelObject& object) {
  // Threads and manual-reset events stay signalled, so any number of waits on an ended thread
  // succeed.
  if (object.kind == KernelObject::Kind::kEvent && !object.manual_reset) object.signaled = false;
}

// Carries a reference to the object, so RunThread can still store the exit code after the creator
// has closed the handle.
struct StartInfo {
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
  DWORD id;
  std::shared_ptr<KernelObject> object;
};

void RunThread(StartInfo info) {
  // The routine runs on a thread of its own that this one joins, so the handle is
  // signalled only once that thread's thread_local state (registry connections and
  // the like) is gone: a waiter may then remove what that state used.
  DWORD exit_code = 0;
  std::thread([&] {
    AdoptThreadId(info.id);
    exit_code = info.start(info.parameter);
    EndCurrentThread();
  }).join();
  Lock lock(WindowMutex());
  // Stored under the same lock as the signal, so a waiter that sees the thread ended also reads
  // its final exit code.
  info.object->exit_code = exit_code;
  SignalLocked(*info.object);
}

// The one loop behind all three wait functions. Each pass tests objects, then input, then the
// deadline, and sleeps only if none of them ends the wait. A wake_mask makes it a message wait.
DWORD Wait(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
           std::optional<DWORD> wake_mask) {
  // Waiting for no objects is allowed only with a wake mask; without one, nothing but the timeout
  // could end the wait.
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles) || (count == 0 && !wake_mask)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Fixed once before the loop, so being woken for something else does not lengthen the wait.
  // INFINITE leaves it empty.
  std::optional<SteadyClock::time_point> deadline;
  if (milliseconds != INFINITE)
    deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked(/*queue=*/wake_mask.has_value());
  for (;;) {
    // Looked up afresh on each pass, because the lock is released while sleeping and a handle may
    // be closed meanwhile; the wait then fails with ERROR_INVALID_HANDLE.
    std::vector<KernelObject*> objects;
    for (DWORD i = 0; i < count; ++i) {
      KernelObject* object = FindObjectLocked(handles[i]);
      if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
      objects.push_back(object);
    }
    if (wait_all && count > 0) {
      bool all = true;
      for (KernelObject* object : objects) all = all && object->signaled;
      if (all) {
        // Signals are taken only once all objects are signalled, so an unfinished wait for all
        // leaves an auto-reset event available to others.
        for (KernelObject* object : objects) ConsumeLocked(*object);
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->signaled) {
          // Only the lowest signalled index is consumed. With objects 1 and 2 both signalled the
          // result is WAIT_OBJECT_0 + 1, and object 2 keeps its signal.
          ConsumeLocked(*objects[i]);
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    // Input is reported as the index after the last handle: with two handles, WAIT_OBJECT_0 + 2.
    if (wake_mask && HasInputLocked(self, *wake_mask)) return WAIT_OBJECT_0 + count;
    // Tested after the objects, so a timeout of 0 polls: it still takes a signal that is already
    // there.
    if (deadline && SteadyClock::now() >= *deadline) return WAIT_TIMEOUT;
    std::optional<SteadyClock::time_point> until = deadline;
    if (wake_mask && (*wake_mask & QS_TIMER)) {
      // A timer falls due without anyone telling us: look again when it does.
      if (std::optional<uint64_t> due = NextTimerDueLocked(self)) {
        uint64_t now = GetTickCount64();
        // Turns a due time in ticks into one on the steady clock. The comparison keeps an overdue
        // timer from wrapping the unsigned difference: due 900 at tick 1000 gives 0.
        auto timer_at = SteadyClock::now() + std::chrono::milliseconds(*due > now ? *due - now : 0);
        // Shortens this sleep only. With a deadline in 500 ms and a timer in 200 ms it wakes after
        // 200, and the deadline still stands.
        if (!until || timer_at < *until) until = timer_at;
      }
    }
    if (until) {
      self.wake.wait_until(lock, *until);
    } else {
      self.wake.wait(lock);
    }
  }
}

}  // namespace
}  // namespace win

using namespace win;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  // No creation flag is supported, so a request for a suspended thread fails rather than starting
  // at once.
  if (!lpStartAddress || dwCreationFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::kThread;
  StartInfo info{lpStartAddress, lpParameter, AllocateThreadId(), object};
  HANDLE handle;
  {
    Lock lock(WindowMutex());
    handle = AddHandleLocked(object);
  }
  // Written before the thread starts, so the routine may already read its own id there.
  if (lpThreadId) *lpThreadId = info.id;
  // Detached because the end is reported through the object's signal, not by joining.
  std::thread(RunThread, std::move(info)).detach();
  return handle;
}

// Reads STILL_ACTIVE until RunThread stores the result. A routine that itself returns STILL_ACTIVE
// looks as if it were running; a wait with timeout 0 tells the two apart.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  Lock lock(WindowMutex());
  KernelObject* object = FindObjectLocked(hThread);
  if (!object || object->kind != KernelObject::Kind::kThread || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *lpExitCode = object->exit_code;
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  Lock lock(WindowMutex());
  KernelTable& kernel = Kernel();
  if (lpName && *lpName) {
    auto it = kernel.named_events.find(lpName);
    if (it != kernel.named_events.end()) {
      // The weak pointer locks only while the event still exists. The caller then gets a second
      // handle to it, and its own reset mode and initial state are ignored.
      if (auto existing = it->second.lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return AddHandleLocked(existing);
      }
    }
  }
  auto object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::kEvent;
  object->manual_reset = bManualReset != FALSE;
  object->signaled = bInitialState != FALSE;
  if (lpName && *lpName) {
    object->name = lpName;
    kernel.named_events[lpName] = object;
  }
  // Clears an older error, so that a caller testing for ERROR_ALREADY_EXISTS after a successful
  // call is not misled.
  SetLastError(ERROR_SUCCESS);
  return AddHandleLocked(std::move(object));
}

BOOL SetEvent(HANDLE hEvent) {
  Lock lock(WindowMutex());
  KernelObject* object = FindObjectLocked(hEvent);
  // Thread handles are refused: only RunThread may signal that a thread has ended.
  if (!object || object->kind != KernelObject::Kind::kEvent) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SignalLocked(*object);
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  Lock lock(WindowMutex());
  KernelObject* object = FindObjectLocked(hEvent);
  if (!object || object->kind != KernelObject::Kind::kEvent) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->signaled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return Wait(1, &hHandle, false, dwMilliseconds, std::nullopt);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds) {
  return Wait(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds, std::nullopt);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask) {
  return Wait(nCount, pHandles, fWaitAll != FALSE, dwMilliseconds, dwWakeMask);
}

BOOL CloseHandle(HANDLE hObject) {
  Lock lock(WindowMutex());
  KernelTable& kernel = Kernel();
  auto it = kernel.handles.find(hObject);
  if (it == kernel.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<KernelObject> object = std::move(it->second);
  kernel.handles.erase(it);
  // The table's reference was moved into object, so a count of 1 means no other handle is open and
  // the name can go.
  if (!object->name.empty() && object.use_count() == 1) kernel.named_events.erase(object->name);
  return TRUE;
}

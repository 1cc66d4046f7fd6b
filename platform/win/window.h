// The headless window system: window classes, windows, per-thread message queues,
// sending and posting, timers, modal loops, and the threads, events and locks that
// go with them. Functions keep their customary names, signatures and semantics
// (the single-byte "A" forms, text in UTF-8). Windows have update areas and get
// WM_PAINT; what they draw goes into pictures (platform/win/shell), never a screen.
//
// Threads. Every function may be called from any thread. A window belongs to the
// thread that created it and its window procedure runs only on that thread: a send
// from another thread is queued and waits for the owner to handle it. Each thread
// gets a message queue on its first use of a message function. When a thread ends,
// the windows it still owns are destroyed and the sends waiting for it return 0.
//
// Errors. Functions fail in the customary way (FALSE, NULL or 0, with the reason in
// GetLastError). A stale or made-up HWND is never dereferenced: IsWindow is FALSE
// and calls fail with ERROR_INVALID_WINDOW_HANDLE. Handles are never reused.
//
// Choices made here, some simpler than usual:
// - Class names are process-wide and compared case-insensitively; the hInstance of
//   a class is kept but not part of its identity.
// - There is no non-client area: the client rectangle is the window's size.
// - The desktop window (class "#32769") is 1024x768 at (0, 0) and belongs to no
//   thread: a message sent to it is answered by DefWindowProcA on the caller's thread.
// - Creation sends WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, then WM_PARENTNOTIFY to
//   the parents, then (WS_VISIBLE) shows the window. Destruction sends
//   WM_PARENTNOTIFY, destroys owned windows, sends WM_DESTROY to the window and then
//   to its descendants (parents first), and WM_NCDESTROY children first; timers,
//   properties and queued posted messages of the destroyed windows go with them.
// - New top-level windows go to the top of the Z order; new children go after their
//   existing siblings (child order is creation order).
#pragma once

#include <functional>

#include "platform/base/clock.h"       // Sleep, GetTickCount64
#include "platform/base/last_error.h"  // GetLastError, SetLastError
#include "platform/win/win_types.h"

// ---- Window classes ----
// Registers a class; returns its atom, or 0 (ERROR_CLASS_ALREADY_EXISTS, or
// ERROR_INVALID_PARAMETER for a missing procedure, name or wrong cbSize).
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of
// the class exist.
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
// Fills *wc (cbSize untouched, lpszClassName = lpszClass) and returns the class atom
// as a BOOL; a superclass is registered from it under a new name and procedure.
BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, WNDCLASSEXA* wc);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);

// ---- Creating and destroying ----
// lpClassName is a name or MAKEINTATOM(atom). For WS_CHILD, hWndParent is the parent
// (required: ERROR_TLW_WITH_WSCHILD) and hMenu the control id; otherwise hWndParent
// is the owner (its top-level ancestor is taken), or HWND_MESSAGE for a message-only
// window. CW_USEDEFAULT gives position (0, 0) and size 640x480. Returns NULL when
// WM_NCCREATE answers FALSE or WM_CREATE answers -1 (the window is then destroyed).
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
// Only the owning thread may destroy a window (ERROR_ACCESS_DENIED otherwise).
BOOL DestroyWindow(HWND hWnd);
// TRUE from creation until its WM_NCDESTROY has returned.
BOOL IsWindow(HWND hWnd);

// ---- Relations and enumeration ----
// The parent of a child window; the owner of a WS_POPUP window; NULL otherwise.
HWND GetParent(HWND hWnd);
// Makes hWndNewParent (NULL: the desktop) the parent; the window goes first among its
// new siblings. Returns the previous parent (the desktop for a top-level window).
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
BOOL IsChild(HWND hWndParent, HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
// Top-level windows in Z order (most recently created or activated first); not the
// message-only ones. Returns FALSE when the callback stopped the enumeration.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// All descendants, depth first in child order (NULL parent: as EnumWindows).
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Top-level windows of a thread; FALSE when none or when the callback stopped.
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
// Class names compare case-insensitively, titles exactly; NULL matches any. Reads
// the stored text, sends nothing.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// Children of hWndParent (NULL: top-level windows, HWND_MESSAGE: message-only ones)
// after hWndChildAfter (NULL: from the first).
HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
HWND GetDesktopWindow();
// The creating thread's id; *lpdwProcessId (optional) receives the process id.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// ---- Text (through WM_GETTEXT / WM_SETTEXT / WM_GETTEXTLENGTH) ----
// Text is cut to the buffer without splitting a UTF-8 sequence; returns the bytes
// copied (without the terminating zero).
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);

// ---- Window data ----
// Indices GWLP_* / GWL_* or byte offsets into cbWndExtra (ERROR_INVALID_INDEX past
// its end). Setting GWLP_WNDPROC subclasses the window and returns the previous
// procedure, which the new one calls through CallWindowProcA. Setting GWL_STYLE or
// GWL_EXSTYLE sends WM_STYLECHANGING and WM_STYLECHANGED.
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// 32-bit forms; GWLP_WNDPROC does not fit and fails with ERROR_INVALID_INDEX.
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
// Properties by name (case-insensitive) or MAKEINTATOM; removed with the window.
BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
HANDLE GetPropA(HWND hWnd, LPCSTR lpString);
HANDLE RemovePropA(HWND hWnd, LPCSTR lpString);

// ---- Show state, position and size ----
// Returns whether the window was visible before. Showing a top-level window of the
// calling thread (SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMAXIMIZED, ...)
// activates it; SW_SHOWNA and SW_SHOWNOACTIVATE do not. Minimising keeps the
// rectangle; maximising fills the parent's client area (the desktop's for top-level
// windows) and restoring brings the earlier rectangle back. WM_SHOWWINDOW is sent
// when visibility changes, WM_SIZE when the show state changes.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Visible itself and all its parents.
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
// Sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; DefWindowProcA turns the latter
// into WM_MOVE and WM_SIZE for what changed. Without SWP_NOACTIVATE a top-level
// window of the calling thread is activated.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// Screen coordinates.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// NULL stands for the screen. Returns MAKELONG(dx, dy) of the shift applied.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);

// ---- Painting (what is drawn, and where to: platform/win/shell/paint.h) ----
// A window's update area is one rectangle in client coordinates: invalidating adds
// to it (the bounding rectangle of the old and the new part, cut to the client
// area), validating takes away a part that covers it whole, or all of it. A window
// gets an update area only from InvalidateRect: creating, showing or moving one does
// not invalidate it (pictures are painted on demand, platform/win/shell/window_picture.h).
// While a window of a thread has an update area and no sent or posted message is
// waiting, GetMessageA and PeekMessageA give it a WM_PAINT (before a due WM_TIMER);
// it keeps coming until the window is validated (BeginPaint, ValidateRect,
// DefWindowProcA's WM_PAINT). hWnd NULL (the screen) checks nothing and returns TRUE.
// lpRect NULL means the whole client area; bErase asks for WM_ERASEBKGND first.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// The update area (lpRect optional); FALSE when there is none. bErase is ignored.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT now (to another thread's window as SendMessageA does) when the
// window has an update area; TRUE for a valid window.
BOOL UpdateWindow(HWND hWnd);
// Whether the update area asked for the background to be erased, and forgets that
// (for BeginPaint; not part of the original platform's interface). FALSE for a bad
// window.
BOOL TakeUpdateErase(HWND hWnd);

// ---- Enabled state, focus and activation ----
// Returns whether the window was disabled before; sends WM_ENABLE on a change. A
// disabled window loses the focus.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
// Focus is per thread and only windows of the calling thread take it
// (ERROR_ACCESS_DENIED). Sends WM_KILLFOCUS to the old window, then WM_SETFOCUS to
// the new one, activating its top-level window first. Returns the previous focus.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// The active window is per thread (the top-level ancestor of hWnd is taken; windows
// of other threads fail with ERROR_ACCESS_DENIED): WM_ACTIVATE(WA_INACTIVE) to the
// old one, then
// WM_ACTIVATE(WA_ACTIVE) to the new one, which goes to the top of the Z order and
// becomes the foreground window; DefWindowProcA gives it the focus.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
// A window of another thread is activated on its own thread, asynchronously.
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();

// ---- Keyboard and mouse state ----
// One key-state model for the process (not one per thread), set by
// whoever plays the user: the high bit
// (value < 0) means "down", the low bit "toggled". TranslateMessage reads it for
// shift and control.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetKeyboardState(LPBYTE lpKeyState);  // 256 bytes
BOOL SetKeyboardState(LPBYTE lpKeyState);  // 256 bytes, high bit 0x80 = down
// The cursor position in screen coordinates; posted messages carry it in MSG::pt.
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
// MAKELONG(x, y) of MSG::pt of the message last retrieved by this thread.
DWORD GetMessagePos();

// ---- Messages ----
// hWnd NULL posts to the calling thread; HWND_BROADCAST to every top-level window.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The thread must have a queue (ERROR_INVALID_THREAD_ID).
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Same thread: a direct call of the window procedure. Another thread: queued to it;
// the caller waits and meanwhile handles the sends that reach its own thread.
// Returns 0 when the window is or becomes invalid before it answered.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Runs `work` on the thread of `hWnd` (at once on that thread, otherwise as a sent
// message: the caller waits, serving sends that reach it), for code that must use a
// window's thread-bound objects from another thread. FALSE, with
// ERROR_INVALID_WINDOW_HANDLE, when the window is gone before the work ran.
BOOL RunOnWindowThread(HWND hWnd, const std::function<void()>& work);
// As SendMessageA, but a send to another thread gives up after uTimeout milliseconds
// of real time (ERROR_TIMEOUT); SMTO_ABORTIFHUNG gives up at once when the receiving
// thread has not looked at its queue for 5 seconds; SMTO_BLOCK handles no incoming
// sends while waiting. A send that timed out is withdrawn: the window never sees it.
// Returns nonzero on success, the answer in *lpdwResult.
LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                            UINT uTimeout, PDWORD_PTR lpdwResult);
// A send that does not wait for the answer when the window is another thread's.
BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Handles incoming sends, then returns the first posted message matching the filter
// (hWnd: that window and its children; (HWND)-1: thread messages only), then
// WM_QUIT after PostQuitMessage, then a due WM_TIMER; otherwise waits. Returns 0 for
// WM_QUIT, -1 for a bad window or null lpMsg.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// As GetMessageA without waiting; PM_NOREMOVE leaves the message (a timer stays due).
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Handles incoming sends and waits until a posted message, a quit or a due timer is
// waiting (a moved ManualClock is noticed). A message already seen by
// PeekMessageA(PM_NOREMOVE) counts as waiting too.
BOOL WaitMessage();
// WM_KEYDOWN / WM_SYSKEYDOWN of a character key posts WM_CHAR / WM_SYSCHAR ahead of
// the queue (US layout, shift, control and caps lock from the key-state model;
// Ctrl+letter gives 1 to 26). Returns TRUE for every key message, FALSE otherwise.
BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window procedure (WM_TIMER with a TIMERPROC in lParam calls that); only
// for windows of the calling thread (ERROR_WINDOW_OF_OTHER_THREAD).
LRESULT DispatchMessageA(const MSG* lpMsg);
void PostQuitMessage(int nExitCode);
// TRUE while the calling thread handles a message sent by another thread.
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID lpReserved);
// Answers the message sent by another thread that is being handled, letting the
// sender go on; the procedure's own return value is then ignored.
BOOL ReplyMessage(LRESULT lResult);
// GetTickCount64() (as DWORD) when the message last retrieved was posted.
LONG GetMessageTime();

// ---- Window procedures ----
// WM_NCCREATE stores the creation text; WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH
// keep the text; WM_CLOSE destroys the window; WM_ACTIVATE sets the focus to it;
// WM_CONTEXTMENU and WM_HELP of a child go to its parent; WM_WINDOWPOSCHANGED sends
// WM_MOVE / WM_SIZE; WM_SYSCOMMAND SC_CLOSE / SC_MINIMIZE / SC_MAXIMIZE / SC_RESTORE;
// WM_PAINT validates (BeginPaint and EndPaint once the painting library is loaded,
// erasing when asked); WM_ERASEBKGND fills the client area with the class's brush;
// WM_NOTIFY and WM_COMMAND are not reflected; everything else answers 0.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Reflection, for a parent's procedure: WM_COMMAND (child in lParam), WM_NOTIFY
// (NMHDR::hwndFrom), WM_HSCROLL / WM_VSCROLL and WM_CTLCOLOR* (child in lParam) are
// sent to that child as the message + OCM__BASE (OCM_COMMAND, OCM_NOTIFY, ...).
// *handled (optional) is TRUE when a child received it; the child's answer is returned.
// Other messages, menu commands (lParam 0) and invalid children: 0, *handled FALSE.
LRESULT ReflectNotification(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled);

// ---- Timers ----
// Due by GetTickCount64() (platform/base/clock.h), so a ManualClock drives them.
// With a window (of the calling thread): re-arming the same (hWnd, nIDEvent) replaces
// the timer; returns nIDEvent (1 for 0). Without a window: a thread timer, a new id
// unless nIDEvent is an existing thread timer of this thread. WM_TIMER (wParam id,
// lParam lpTimerFunc) is made only when no posted or sent message is waiting, one
// for each expiry however late, earliest due first (equal due times in the order
// the timers were set); the next one is due an interval after it was made. Timers
// of a window end with it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- Modal loops ----
// Runs the calling thread's message loop for a modal window until done() is true.
// The owner (when it is a window other than the desktop and was enabled) is disabled
// for the duration, then enabled again and, when it is a window of this thread,
// activated. done() is checked before the first message and after each message.
// Every message of the thread is handled as usual (other windows keep working, sends
// from other threads are served); filter (optional) sees each posted message first
// and returns true when it handled it (IsDialogMessageA, menu keys, ...), otherwise it
// is translated and dispatched. Returns 1 when done() became true, 0 when `modal`
// (if given) was destroyed first, -1 when WM_QUIT arrived (it is posted again so the
// outer loop sees it too).
INT_PTR RunModalLoop(HWND modal, HWND owner, const std::function<bool()>& done,
                     const std::function<bool(MSG&)>& filter = {});

// The announcement of modal windows, for whoever plays the user (UI automation).
// A modal window (dialog, message box, menu, chooser) calls AnnounceModal once it is
// ready and before its loop runs, on its own thread. The hook runs synchronously in
// that call; it may answer at once (e.g. SendMessageA a click) or later from another
// thread through PostMessageA / SendMessageA, which the modal loop serves. One hook
// for the process, settable from any thread; an empty function removes it.
using ModalHook = std::function<void(HWND modal)>;
void SetModalHook(ModalHook hook);
void AnnounceModal(HWND modal);

// ---- Threads ----
// Runs lpStartAddress(lpParameter) on a new thread. dwCreationFlags must be 0
// (ERROR_INVALID_PARAMETER). The handle is signalled when the thread has ended and
// its windows have been destroyed; close it with CloseHandle.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);
// STILL_ACTIVE while it runs, then the start routine's result.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Small numbers from 1, stable for the thread's life; never 0.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// ---- Events and waiting ----
// A named event is shared by every CreateEventA of that name in the process
// (ERROR_ALREADY_EXISTS tells the later callers).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Threads and events. Time-outs are milliseconds of real time. A satisfied wait on
// an auto-reset event resets it. WAIT_FAILED with ERROR_INVALID_HANDLE for a bad handle.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);
// Also returns WAIT_OBJECT_0 + nCount when the queue has input of dwWakeMask (posted
// messages, sends, due timers). Incoming sends are not handled inside. With
// fWaitAll the objects are waited for together, input still ends the wait.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask);
BOOL CloseHandle(HANDLE hObject);

// ---- Interlocked operations on LONG ----
inline LONG InterlockedIncrement(LONG volatile* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
// Stores exchange when *destination equals comparand; returns the earlier value.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange,
                                               PVOID comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}

// ---- Critical sections (recursive locks) ----
struct CriticalSectionLock;
struct CRITICAL_SECTION {
  CriticalSectionLock* lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

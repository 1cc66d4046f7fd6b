/*
 * Records the messages that windows of one class receive, with how each was delivered. A window
 * carries a pointer to its recorder, through which the shared window procedure reaches the right
 * object. How a message came is worked out from a per-thread mark that the pump sets before
 * dispatching and the receiving window clears. Records and handler are guarded by a mutex, as
 * windows on several threads may share a recorder.
 */
#include "testing/message_recorder.h"

#include <memory>
#include <utility>

namespace win_test {
namespace {

// The posted message being dispatched on this thread, until its window sees it.
thread_local std::optional<MSG> dispatching;

}  // namespace

std::ostream& operator<<(std::ostream& out, const Recorded& r) {
  // Indexed by the value of Delivery, so the order must follow that enum.
  static const char* const kDelivery[] = {"sent", "sent-other", "posted"};
  return out << "{hwnd " << r.hwnd << ", msg 0x" << std::hex << r.message << ", w 0x" << r.wparam
             << ", l 0x" << r.lparam << std::dec << ", " << kDelivery[static_cast<int>(r.delivery)]
             << "}";
}

MessageRecorder::MessageRecorder(std::set<UINT> watched)
    : MessageRecorder(std::function<bool(UINT)>(
          [watched = std::move(watched)](UINT message) { return watched.empty() || watched.count(message) > 0; })) {}

MessageRecorder MessageRecorder::Between(UINT first, UINT last) {
  return MessageRecorder(
      std::function<bool(UINT)>([first, last](UINT message) { return message >= first && message <= last; }));
}

// The other constructor and Between both end up here, so the class is registered before any window
// can be created.
MessageRecorder::MessageRecorder(std::function<bool(UINT)> watches) : watches_(std::move(watches)) {
  RegisterRecordingClass();
}

void MessageRecorder::RegisterRecordingClass() {
  // A static's initializer runs once, even when threads race, so later recorders don't register
  // the class again.
  static const ATOM atom = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MessageRecorder::Proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = ClassName();
    return RegisterClassExA(&wc);
  }();
  (void)atom;
}

const char* MessageRecorder::ClassName() { return "TkRecordingWindow"; }

// The frame holds edges while the call wants a size: {10, 20, 310, 220} makes a window 300 by 200.
// The last argument hands `this` to Proc, so the recorder must outlive the window and stay at the
// same address.
HWND MessageRecorder::Create(const char* title, DWORD style, HWND parent, int id, DWORD ex_style, RECT frame) {
  return CreateWindowExA(ex_style, ClassName(), title, style, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                         this);
}

void MessageRecorder::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<Recorded> MessageRecorder::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(records_, {});
}

std::vector<Recorded> MessageRecorder::Of(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::vector<Recorded> result;
  for (const Recorded& r : records_) {
    if (r.hwnd == hwnd) result.push_back(r);
  }
  return result;
}

LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The first message that carries the creation parameters. Anything that arrives earlier, such as
  // WM_GETMINMAXINFO, finds no recorder below and goes unrecorded to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* recorder = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!recorder) return DefWindowProcA(hwnd, message, wparam, lparam);
  return recorder->Record(hwnd, message, wparam, lparam);
}

LRESULT MessageRecorder::Record(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Delivery delivery = InSendMessage() ? Delivery::kSentOther : Delivery::kSent;
  // All four fields must match, so a different message sent while the posted one is on its way
  // still counts as sent. Clearing the mark at the first match keeps an identical message, sent
  // later by the handler, from passing as posted.
  if (dispatching && dispatching->hwnd == hwnd && dispatching->message == message &&
      dispatching->wParam == wparam && dispatching->lParam == lparam) {
    delivery = Delivery::kPosted;
    dispatching.reset();
  }
  // The handler is copied under the lock but called outside it: it may send messages that come
  // back into Record, and std::mutex can't be locked twice by one thread. It sees unwatched
  // messages too.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (watches_(message)) {
      records_.push_back({hwnd, message, wparam, lparam, delivery});
    }
    handler = handler_;
  }
  if (handler) {
    if (std::optional<LRESULT> answer = handler(hwnd, message, wparam, lparam)) return *answer;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

HANDLE StartThread(std::function<void()> body) {
  // The new thread takes ownership and frees the function once the body has run.
  auto* owned = new std::function<void()>(std::move(body));
  return CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
        (*body)();
        return 0;
      },
      owned, 0, nullptr);
}

// The handle is closed even when the wait runs out, so it must not be used again; the thread
// itself goes on running.
bool JoinThread(HANDLE thread) {
  constexpr DWORD kPatience = 10000;
  bool ended = WaitForSingleObject(thread, kPatience) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

void MarkDispatch(const MSG& msg) { dispatching = msg; }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    MarkDispatch(msg);
    // May post a WM_CHAR for a key message, which a later turn of this loop then picks up.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    // A message may go to a window that has no recorder, leaving the mark set; a later sent
    // message with the same fields would then pass as posted.
    dispatching.reset();
  }
}

}  // namespace win_test

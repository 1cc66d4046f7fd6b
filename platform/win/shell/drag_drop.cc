/*
 * Runs drag and drop inside one process, with the end of a drag supplied by FinishDrag. DoDragDrop
 * claims the single running slot, makes a message-only window and waits in a modal loop;
 * FinishDrag stores an ending and posts a message to wake that loop, and Play then takes target
 * and source through their calls. Targets are called on the thread that registered them, through a
 * relay window when that is not the dragging thread. The state mutex guards the registrations and
 * the running drag, and is not held while DragEnter, Drop or the source's methods run.
 */
#include "platform/win/shell/drag_drop.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/global_memory.h"
#include "platform/win/window.h"

namespace {

// A registered target and the thread whose message-only window carries calls to it.
struct Registration {
  ComPtr<IDropTarget> target;
  DWORD thread = 0;
  HWND relay = nullptr;
};

// How the user ended a drag: over a window (released there) or with Escape (null).
struct Ending {
  HWND over = nullptr;
};

// Lives on DoDragDrop's stack; other threads reach it only through DragState::running, under the
// mutex.
struct Drag {
  HWND window = nullptr;
  std::optional<Ending> ending;
};

struct DragState {
  std::mutex mutex;
  std::unordered_map<HWND, Registration> targets;
  Drag* running = nullptr;
};

DragState& State() {
  static DragState* state = new DragState;  // never destroyed: used until exit
  return *state;
}

constexpr char kRelayClass[] = "TkDropTargetRelay";
// lParam: a std::function<void()>* to run on the relay's thread.
constexpr UINT kRelayCall = WM_USER + 1;

// The function object is on the sender's stack, which works because SendMessage waits for this
// return; a posted kRelayCall could find it gone.
LRESULT RelayProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRelayCall) {
    (*reinterpret_cast<std::function<void()>*>(lparam))();
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// The text of the dragged data, for the drag window's text form.
std::optional<std::string> DraggedText(IDataObject* data) {
  FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return std::nullopt;
  std::string text;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
      text.assign(bytes, strnlen(bytes, GlobalSize(medium.hGlobal)));
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  return text;
}

LRESULT DragWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TK_RENDERTEXT && lparam != 0) {
    // DoDragDrop stores this pointer without taking a reference, so the data object must live
    // through the drag. Text abc gives the line Drag "abc"; without text it is just Drag.
    auto* data = reinterpret_cast<IDataObject*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    std::string line = "Drag";
    if (auto text = data ? DraggedText(data) : std::nullopt) line += " \"" + *text + "\"";
    *reinterpret_cast<std::string*>(lparam) += line + "\n";
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA relay{};
    relay.cbSize = sizeof(relay);
    relay.lpfnWndProc = RelayProc;
    relay.lpszClassName = kRelayClass;
    RegisterClassExA(&relay);
    WNDCLASSEXA drag{};
    drag.cbSize = sizeof(drag);
    drag.lpfnWndProc = DragWindowProc;
    drag.lpszClassName = kDragWindowClass;
    RegisterClassExA(&drag);
  });
}

// Runs `call` on the target's thread: directly on that thread, else as a send to its
// relay. RPC_E_DISCONNECTED when that thread has gone.
HRESULT OnTargetThread(const Registration& registration, const std::function<HRESULT()>& call) {
  if (registration.thread == GetCurrentThreadId()) return call();
  // Stands unless the relay runs the call, so a vanished relay shows up as this result.
  HRESULT result = RPC_E_DISCONNECTED;
  std::function<void()> run = [&] { result = call(); };
  SendMessageA(registration.relay, kRelayCall, 0, reinterpret_cast<LPARAM>(&run));
  return result;
}

// The target of `window` or of its nearest ancestor that has one.
std::optional<Registration> FindTarget(HWND window) {
  DragState& state = State();
  HWND desktop = GetDesktopWindow();
  for (HWND h = window; h != nullptr && h != desktop; h = GetAncestor(h, GA_PARENT)) {
    std::lock_guard lock(state.mutex);
    auto it = state.targets.find(h);
    // Returned as a copy: its ComPtr keeps the target alive if it is revoked while Play is still
    // calling it.
    if (it != state.targets.end()) return it->second;
  }
  return std::nullopt;
}

// A window spanning 10 to 110 across and 20 to 60 down gives the point 60, 40.
POINTL Centre(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Plays one ending of the drag; the result of DoDragDrop, or nullopt when the source
// wants the drag to go on.
std::optional<HRESULT> Play(const Ending& ending, IDataObject* data, IDropSource* source,
                            DWORD ok_effects, DWORD* effect) {
  std::optional<Registration> target;
  if (ending.over != nullptr && IsWindow(ending.over)) target = FindTarget(ending.over);
  POINTL point{};
  if (ending.over != nullptr) point = Centre(ending.over);
  DWORD chosen = DROPEFFECT_NONE;
  bool entered = false;
  if (target) {
    // The target is shown the allowed effects and writes back its choice, which is then masked:
    // with ok_effects 3, a target that writes 4 leaves 4 & 3 = 0, so no drop follows.
    chosen = ok_effects;
    HRESULT hr = OnTargetThread(*target, [&] {
      return target->target->DragEnter(data, MK_LBUTTON, point, &chosen);
    });
    entered = SUCCEEDED(hr);
    chosen = entered ? chosen & ok_effects : DROPEFFECT_NONE;
  }
  source->GiveFeedback(chosen);
  // A release over a window is reported as no button held, a cancel as Escape with the left button
  // still down.
  HRESULT answer = ending.over != nullptr ? source->QueryContinueDrag(FALSE, 0)
                                          : source->QueryContinueDrag(TRUE, MK_LBUTTON);
  // A drop needs the source's consent, a successful DragEnter and a non-empty effect. An entered
  // target gets either Drop or DragLeave, not both.
  if (answer == DRAGDROP_S_DROP && entered && chosen != DROPEFFECT_NONE) {
    DWORD dropped = ok_effects;
    HRESULT hr = OnTargetThread(*target, [&] {
      return target->target->Drop(data, 0, point, &dropped);
    });
    *effect = SUCCEEDED(hr) ? dropped & ok_effects : DROPEFFECT_NONE;
    return DRAGDROP_S_DROP;
  }
  if (entered) OnTargetThread(*target, [&] { return target->target->DragLeave(); });
  // The source agreed but nothing took the data: still a drop, with *effect left at the
  // DROPEFFECT_NONE that DoDragDrop set.
  if (answer == DRAGDROP_S_DROP) return DRAGDROP_S_DROP;
  if (answer == DRAGDROP_S_CANCEL || FAILED(answer)) return answer;
  return std::nullopt;
}

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  if (target == nullptr) return E_INVALIDARG;
  RegisterClasses();
  DragState& state = State();
  {
    std::lock_guard lock(state.mutex);
    // Avoids making a relay for a duplicate. The lock is dropped while the window is created, so
    // another thread may register in between; the emplace below settles that.
    if (state.targets.count(window) != 0) return DRAGDROP_E_ALREADYREGISTERED;
  }
  HWND relay = CreateWindowExA(0, kRelayClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
  if (relay == nullptr) return E_OUTOFMEMORY;
  std::lock_guard lock(state.mutex);
  auto [it, added] = state.targets.emplace(
      window, Registration{ComPtr<IDropTarget>(target), GetCurrentThreadId(), relay});
  if (!added) {
    DestroyWindow(relay);
    return DRAGDROP_E_ALREADYREGISTERED;
  }
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  DragState& state = State();
  Registration registration;
  {
    std::lock_guard lock(state.mutex);
    auto it = state.targets.find(window);
    if (it == state.targets.end()) return DRAGDROP_E_NOTREGISTERED;
    // Moved out so that the target's reference is dropped when the function returns, after the
    // lock, since its Release may run foreign code.
    registration = std::move(it->second);
    state.targets.erase(it);
  }
  // Only its own thread may destroy the relay; another thread asks it to close.
  if (registration.thread == GetCurrentThreadId()) {
    DestroyWindow(registration.relay);
  } else {
    PostMessageA(registration.relay, WM_CLOSE, 0, 0);
  }
  return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD ok_effects, DWORD* effect) {
  if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  RegisterClasses();
  DragState& state = State();
  Drag drag;
  {
    std::lock_guard lock(state.mutex);
    // One drag per process, whichever thread runs it. The slot is claimed before the window
    // exists, which is why FinishDrag also tests for a null window.
    if (state.running != nullptr) return E_UNEXPECTED;
    state.running = &drag;
  }
  HWND window = CreateWindowExA(0, kDragWindowClass, "Drag", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, nullptr, nullptr);
  HRESULT result = window != nullptr ? DRAGDROP_S_CANCEL : E_OUTOFMEMORY;
  if (window != nullptr) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    {
      std::lock_guard lock(state.mutex);
      drag.window = window;
    }
    AnnounceModal(window);
    auto ended = [&] {
      std::lock_guard lock(state.mutex);
      return drag.ending.has_value();
    };
    // A drag window destroyed or a quit request ends the drag as cancelled.
    while (RunModalLoop(window, nullptr, ended) == 1) {
      Ending ending;
      {
        std::lock_guard lock(state.mutex);
        // Taking the ending clears it, so when Play returns nullopt the loop waits for a new one
        // instead of replaying this.
        ending = *std::exchange(drag.ending, std::nullopt);
      }
      if (auto outcome = Play(ending, data, source, ok_effects, effect)) {
        result = *outcome;
        break;
      }
    }
    if (IsWindow(window)) DestroyWindow(window);
  }
  std::lock_guard lock(state.mutex);
  // Cleared under the lock before `drag` leaves scope, or FinishDrag could follow a pointer to a
  // dead stack object.
  state.running = nullptr;
  return result;
}

bool FinishDrag(HWND target) {
  DragState& state = State();
  HWND window;
  {
    std::lock_guard lock(state.mutex);
    if (state.running == nullptr || state.running->window == nullptr) return false;
    // A second call before the loop takes the ending replaces the first. True means that the
    // ending was stored, not that the drag has finished.
    state.running->ending = Ending{target};
    window = state.running->window;
  }
  // Wakes the drag's modal loop so that it sees the ending.
  PostMessageA(window, WM_NULL, 0, 0);
  return true;
}

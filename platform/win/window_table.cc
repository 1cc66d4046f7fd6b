/*
 * Keeps the windows of the process in one map from handle to window, together with the parent and
 * child links that form their tree. The map shares ownership of each window, while the links
 * between windows are raw pointers, so linking, unlinking and removal have to keep both in step.
 * Functions ending in Locked expect the caller to hold WindowMutex and do not take it themselves.
 * New windows get a handle, are linked under their parent and then enter the map; removal takes
 * the subtree apart from the leaves up.
 */
#include "platform/win/window_table.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win/window.h"

namespace win {
namespace {

// Handles are never reused: a handle that outlived its window stays unknown.
constexpr uintptr_t kFirstHandle = 0x10010;
constexpr uintptr_t kHandleStep = 0x10;

constexpr LONG kDesktopWidth = 1024;
constexpr LONG kDesktopHeight = 768;

struct Table {
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  uintptr_t next_handle = kFirstHandle;
  std::shared_ptr<Window> desktop;
  // Has no handle and is not in the map, so no handle lookup can return it.
  Window message_root;

  Table() {
    auto window_class = std::make_shared<WindowClass>();
    window_class->name = "#32769";
    desktop = std::make_shared<Window>();
    desktop->window_class = window_class;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->rect = {0, 0, kDesktopWidth, kDesktopHeight};
    desktop->normal_rect = desktop->rect;
    // The desktop takes the first handle, 0x10010, so the first window created gets 0x10020.
    desktop->handle = NewHandle();
    windows[desktop->handle] = desktop;
  }

  HWND NewHandle() {
    HWND handle = reinterpret_cast<HWND>(next_handle);
    next_handle += kHandleStep;
    return handle;
  }
};

// Never destroyed: threads may still use windows while the process exits.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

std::mutex& WindowMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

Window* FindWindowLocked(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto& windows = TheTable().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

Window* CheckWindowLocked(HWND hwnd) {
  Window* window = FindWindowLocked(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

HWND& ForegroundLocked() {
  static HWND foreground = nullptr;
  return foreground;
}

Window* DesktopLocked() { return TheTable().desktop.get(); }
Window* MessageRootLocked() { return &TheTable().message_root; }

bool IsTopLevelLocked(const Window* window) { return window->parent == DesktopLocked(); }
bool IsMessageOnlyLocked(const Window* window) {
  for (const Window* w = window; w; w = w->parent) {
    if (w == MessageRootLocked()) return true;
  }
  return false;
}

// A top-level or message-only window directly under its root is its own result.
Window* RootLocked(Window* window) {
  Window* root = window;
  while (root->parent && root->parent != DesktopLocked() && root->parent != MessageRootLocked()) {
    root = root->parent;
  }
  return root;
}

HWND InsertWindowLocked(std::shared_ptr<Window> window, bool at_top) {
  Table& table = TheTable();
  window->handle = table.NewHandle();
  // The caller must have set window->parent already; here it is only completed with the entry in
  // the parent's list.
  LinkLocked(window.get(), window->parent, at_top);
  table.windows[window->handle] = window;
  return window->handle;
}

// Does not detach the window from a former parent, so UnlinkLocked has to come first when a window
// moves.
void LinkLocked(Window* window, Window* parent, bool at_top) {
  window->parent = parent;
  auto& siblings = parent->children;
  siblings.insert(at_top ? siblings.begin() : siblings.end(), window);
}

void UnlinkLocked(Window* window) {
  if (window->parent) std::erase(window->parent->children, window);
  window->parent = nullptr;
}

// Each recursive call unlinks the front child, so the loop ends. The final erase drops the map's
// ownership, and the pointer may be invalid afterwards.
void RemoveWindowLocked(Window* window) {
  // Children created while their parent was being destroyed go without messages.
  while (!window->children.empty()) RemoveWindowLocked(window->children.front());
  UnlinkLocked(window);
  TheTable().windows.erase(window->handle);
}

std::vector<HWND> ChildHandlesLocked(const Window* parent) {
  std::vector<HWND> handles;
  for (const Window* child : parent->children) handles.push_back(child->handle);
  return handles;
}

// Parents come before their children, and each subtree is finished before the next sibling: a, a1,
// a2, b, b1.
void DescendantHandlesLocked(const Window* parent, std::vector<HWND>* out) {
  for (const Window* child : parent->children) {
    out->push_back(child->handle);
    DescendantHandlesLocked(child, out);
  }
}

std::string FoldName(const char* name) {
  std::string folded(name ? name : "");
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Only the second name is folded here, so the first must come from FoldName. "edit" matches
// "EDIT".
bool SameFoldedName(const std::string& folded, const char* name) {
  // Compared in place: messages look up names (properties, classes) all the time.
  const char* text = name ? name : "";
  for (char want : folded) {
    char c = *text++;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The null test stops the loop when the name is shorter, as with "edit" and "ed", before
    // anything past its end is read.
    if (c == '\0' || c != want) return false;
  }
  // Catches a name that is longer than the folded one.
  return *text == '\0';
}

POINT ScreenOriginLocked(const Window* window) {
  POINT origin{0, 0};
  // Stops at the window without a parent, so the desktop's own rectangle is not added. A child at
  // 10,20 in a frame at 100,50 gives 110,70.
  for (const Window* w = window; w && w->parent; w = w->parent) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

}  // namespace win

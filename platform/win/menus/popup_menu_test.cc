/*
 * Tests tracked popup menus by playing the user. A hook receives the menu window while
 * TrackPopupMenuEx runs and answers by sending it messages that open sub-menus, choose items or
 * cancel. The owner's window procedure records the messages of interest in one global list, which
 * tests compare before and after pumping the queue to tell sent messages from posted ones.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/menus/menu.h"
#include "platform/win/window.h"

namespace {

// The defaulted comparison lets whole sequences of messages be compared with EXPECT_EQ.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;  // the messages of interest that the owner received

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP || message == WM_COMMAND) seen.push_back({message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

// What the hook does with the menu window; `menu` is the tracked menu.
using Answer = std::function<void(HWND window, HMENU menu)>;

// TRUE when the item was chosen, which also ends the tracking; FALSE when the menu is not open or
// the item cannot be chosen.
LRESULT Choose(HWND window, UINT position, HMENU menu) {
  return SendMessageA(window, MN_TK_CHOOSEITEM, position, reinterpret_cast<LPARAM>(menu));
}
// Returns the opened sub-menu, which Choose then needs as its menu, or null when the item opens
// nothing.
HMENU Open(HWND window, UINT position, HMENU menu) {
  return reinterpret_cast<HMENU>(
      SendMessageA(window, MN_TK_OPENSUBMENU, position, reinterpret_cast<LPARAM>(menu)));
}
// Closes the innermost sub-menu, or ends the tracking with 0 when only the tracked menu is open.
void Escape(HWND window) { SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0); }

// A frame window with a child that owns the menus, as a toolbar in a browser frame.
class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "PopupMenuTestOwner";
    RegisterClassExA(&wc);  // a second registration fails harmlessly
    frame_ = CreateWindowExA(0, "PopupMenuTestOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             400, 300, nullptr, nullptr, nullptr, nullptr);
    owner_ = CreateWindowExA(0, "PopupMenuTestOwner", "Toolbar", WS_CHILD | WS_VISIBLE, 0, 0, 400,
                             30, frame_, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);

    sub_ = CreatePopupMenu();
    AppendMenuA(sub_, MF_STRING, 202, "One Page");
    AppendMenuA(sub_, MF_STRING, 203, "Two Pages");
    menu_ = CreatePopupMenu();
    AppendMenuA(menu_, MF_STRING, 228, "Search This Page");
    AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "Depth");
    AppendMenuA(menu_, MF_STRING | MF_GRAYED, 204, "Advanced Settings...");
    // The list is global, so messages from an earlier test would otherwise carry over.
    seen.clear();
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must not outlive it.
    SetModalHook(nullptr);
    // Takes sub_ with it, as sub_ is attached to one of its items.
    DestroyMenu(menu_);
    if (IsWindow(frame_)) DestroyWindow(frame_);
  }

  // Tracks the menu with `answer` as the user; the result of TrackPopupMenuEx.
  BOOL Track(UINT flags, Answer answer) {
    SetModalHook([this, answer](HWND window) {
      answered_ = true;
      answer(window, menu_);
    });
    answered_ = false;
    BOOL result = TrackPopupMenuEx(menu_, flags, 10, 30, owner_, nullptr);
    // Without this check, a menu that never showed could pass for a cancelled one, since both give
    // 0.
    EXPECT_TRUE(answered_);
    return result;
  }

  // Dispatches what is queued on this thread and returns everything recorded since the last clear,
  // not only what the pumping added.
  std::vector<Seen> Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return seen;
  }

  HWND frame_ = nullptr;
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU sub_ = nullptr;
  bool answered_ = false;
};

// With TPM_RETURNCMD the id comes back as the result, so no case may leave a WM_COMMAND for the
// owner.
TEST_F(PopupMenuTest, ReturnCommandGivesTheChosenIdOrZero) {
  struct Case {
    const char* name;
    Answer answer;
    BOOL expected;
  };
  const Case cases[] = {
      {"first item", [](HWND w, HMENU m) { EXPECT_TRUE(Choose(w, 0, m)); }, 228},
      {"item of a sub-menu",
       [](HWND w, HMENU m) {
         // Position 2 is the pop-up, after the first item and the separator; position 1 inside it
         // is "Two Pages", id 203.
         HMENU sub = Open(w, 2, m);
         ASSERT_NE(sub, nullptr);
         EXPECT_TRUE(Choose(w, 1, sub));
       },
       203},
      {"cancel mode", [](HWND w, HMENU) { SendMessageA(w, WM_CANCELMODE, 0, 0); }, 0},
      {"escape closes the sub-menu, then the menu",
       [](HWND w, HMENU m) {
         HMENU sub = Open(w, 2, m);
         // The first Escape cuts the open chain from two menus to one, so sub refuses the choice
         // below; the second finds one menu left and ends the tracking.
         Escape(w);
         EXPECT_FALSE(Choose(w, 0, sub));  // no longer open
         Escape(w);
       },
       0},
      {"disabled items, separators and sub-menu items cannot be chosen",
       [](HWND w, HMENU m) {
         EXPECT_FALSE(Choose(w, 3, m));
         EXPECT_FALSE(Choose(w, 1, m));
         EXPECT_FALSE(Choose(w, 2, m));
         // The menu has four items, so position 9 does not exist.
         EXPECT_FALSE(Choose(w, 9, m));
         EXPECT_EQ(Open(w, 0, m), nullptr);  // a command item opens nothing
         // The refusals above did not end the tracking, so a valid choice still goes through.
         EXPECT_TRUE(Choose(w, 0, m));
       },
       228},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Track(TPM_RETURNCMD | TPM_LEFTALIGN, c.answer), c.expected);
    for (const Seen& s : Pump()) EXPECT_NE(s.message, WM_COMMAND);
    seen.clear();
  }
}

TEST_F(PopupMenuTest, MenuWindowIsOwnedAnnouncedAndGoneAfterwards) {
  HWND menu_window = nullptr;
  std::vector<Seen> seen_before_announce;
  Track(TPM_RETURNCMD, [&](HWND w, HMENU m) {
    menu_window = w;
    // Copied now to show that the owner was told before the menu window was announced, when it
    // could still change the items.
    seen_before_announce = seen;
    char name[16] = "";
    GetClassNameA(w, name, sizeof(name));
    EXPECT_STREQ(name, "#32768");
    // owner_ is a child window, and only a top-level window can own another, so the system reports
    // its frame.
    EXPECT_EQ(GetWindow(w, GW_OWNER), frame_);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageA(w, MN_GETHMENU, 0, 0)), m);
    std::string text;
    SendMessageA(w, WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text,
              "Search This Page\n"
              "---\n"
              "Depth >\n"
              "  One Page\n"
              "  Two Pages\n"
              "Advanced Settings... (disabled)\n");
    Escape(w);
  });
  EXPECT_EQ(seen_before_announce,
            (std::vector<Seen>{{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu_), 0}}));
  EXPECT_NE(menu_window, nullptr);
  EXPECT_FALSE(IsWindow(menu_window));
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(PopupMenuTest, WithoutReturnCommandTheOwnerGetsAPostedCommand) {
  // at_return is what was sent during the tracking; after_pump adds whatever had been posted.
  struct Case {
    UINT flags;
    std::vector<Seen> at_return;
    std::vector<Seen> after_pump;
  };
  const Seen init{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu_), 0};
  // The low word is the pop-up's position in its parent, 2; the high word is 0 as this is not a
  // window menu.
  const Seen init_sub{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub_), MAKELPARAM(2, FALSE)};
  const Seen command{WM_COMMAND, MAKEWPARAM(203, 0), 0};
  // TPM_NONOTIFY suppresses both the init messages and the command. TPM_RETURNCMD keeps the init
  // messages but returns the id instead of posting it.
  const Case cases[] = {
      {0, {init, init_sub}, {init, init_sub, command}},
      {TPM_NONOTIFY, {}, {}},
      {TPM_RETURNCMD, {init, init_sub}, {init, init_sub}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    seen.clear();
    BOOL result = Track(c.flags, [](HWND w, HMENU m) { Choose(w, 1, Open(w, 2, m)); });
    EXPECT_EQ(result, (c.flags & TPM_RETURNCMD) ? 203 : TRUE);
    EXPECT_EQ(seen, c.at_return);
    EXPECT_EQ(Pump(), c.after_pump);
  }
}

TEST_F(PopupMenuTest, AnsweredFromAnotherThread) {
  // Declared outside the hook so that it is joined after the tracking. A join inside the hook
  // would block the very thread that has to serve the sends.
  std::thread user;
  BOOL result = Track(TPM_RETURNCMD, [&user](HWND w, HMENU) {
    // The modal loop serves the sends of the other thread.
    user = std::thread([w] {
      HMENU tracked = reinterpret_cast<HMENU>(SendMessageA(w, MN_GETHMENU, 0, 0));
      HMENU sub = Open(w, 2, tracked);
      Choose(w, 0, sub);
    });
  });
  user.join();
  EXPECT_EQ(result, 202);
}

TEST_F(PopupMenuTest, DestroyingTheOwnerEndsTheMenu) {
  // The menu window goes down with the frame that owns it; its WM_NCDESTROY marks the tracking
  // done with nothing chosen, hence 0.
  EXPECT_EQ(Track(TPM_RETURNCMD, [this](HWND, HMENU) { DestroyWindow(frame_); }), 0);
  EXPECT_FALSE(IsWindow(owner_));
}

TEST_F(PopupMenuTest, BadArgumentsAndNestedTrackingFail) {
  // The calls below must fail before a window is shown, so reaching this hook is itself a failure.
  // Track replaces it later.
  SetModalHook([](HWND w) { ADD_FAILURE() << "no menu should show"; });
  HMENU gone = CreatePopupMenu();
  DestroyMenu(gone);
  EXPECT_FALSE(TrackPopupMenuEx(gone, TPM_RETURNCMD, 0, 0, owner_, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  EXPECT_FALSE(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, reinterpret_cast<HWND>(uintptr_t{0x77}),
                              nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // Both arguments are checked before the owner is notified, so it heard of neither attempt.
  EXPECT_TRUE(seen.empty());

  // Both start with values that the checks below reject, so the test fails if the hook never sets
  // them.
  DWORD nested_error = 0;
  BOOL nested = TRUE;
  Track(TPM_RETURNCMD, [&](HWND w, HMENU m) {
    // Without TPM_RECURSE, a second menu is refused while this thread tracks the first. The error
    // is read before Escape sends a message that could change it.
    nested = TrackPopupMenuEx(m, TPM_RETURNCMD, 0, 0, owner_, nullptr);
    nested_error = GetLastError();
    Escape(w);
  });
  EXPECT_FALSE(nested);
  EXPECT_EQ(nested_error, ERROR_POPUP_ALREADY_ACTIVE);
}

}  // namespace

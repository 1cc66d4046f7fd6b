// Test helpers: a parent window (of the recording class) that records the notifications
// its toolbar sends, and a toolbar created inside it.
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/toolbar/common_controls.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"

// One WM_COMMAND or WM_NOTIFY that reached the parent.
struct ParentNote {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;  // WM_COMMAND: the control's window
  UINT code;      // WM_NOTIFY: the notification code
  int item;       // TBN_DROPDOWN: iItem
  RECT button;    // TBN_DROPDOWN: rcButton
  UINT_PTR from;  // WM_NOTIFY: idFrom
};

class ToolbarTest : public ::testing::Test {
 protected:
  static constexpr int kToolbarId = 77;

  void SetUp() override {
    RegisterToolbarClasses();
    recorder_.SetHandler(
        [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return OnParentMessage(message, wParam, lParam); });
    parent_ = recorder_.Create("parent", WS_OVERLAPPEDWINDOW, nullptr, 0, 0, {0, 0, 800, 100});
    ASSERT_NE(parent_, nullptr);
  }

  void TearDown() override { DestroyWindow(parent_); }

  HWND CreateToolbar(DWORD style = 0) {
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | style, 0,
                                   0, 600, 30, parent_, reinterpret_cast<HMENU>(kToolbarId),
                                   nullptr, nullptr);
    EXPECT_NE(toolbar, nullptr);
    return toolbar;
  }

  // A list toolbar (with `style` besides) laid out as the extension lays out its own:
  // 16-pixel images, a padding of 5 beside each label, drop-down arrows drawn. Its
  // labels are `labels` (each ended by a zero); its buttons Login (a drop-down, image 1,
  // label 0) and Fill (image 2, label 1), both sized to their labels, a separator, and
  // then `rest`.
  HWND CreateListToolbar(DWORD style, const char* labels, const std::vector<TBBUTTON>& rest) {
    HWND toolbar = CreateToolbar(TBSTYLE_LIST | style);
    SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(labels));
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(16, 16));
    SendMessageA(toolbar, TB_SETPADDING, 0, MAKELONG(5, 0));
    SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    std::vector<TBBUTTON> buttons = {Button(1, 105, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, 0),
                                     Button(2, 106, TBSTATE_ENABLED, BTNS_AUTOSIZE, 1),
                                     Button(0, 0, TBSTATE_ENABLED, BTNS_SEP, -1)};
    buttons.insert(buttons.end(), rest.begin(), rest.end());
    AddButtons(toolbar, buttons);
    return toolbar;
  }

  static TBBUTTON Button(int image, int command, BYTE state, BYTE style, INT_PTR label) {
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = command;
    button.fsState = state;
    button.fsStyle = style;
    button.iString = label;
    return button;
  }

  static void AddButtons(HWND toolbar, const std::vector<TBBUTTON>& buttons) {
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageA(toolbar, TB_ADDBUTTONSA, buttons.size(),
                             reinterpret_cast<LPARAM>(buttons.data())));
  }

  static RECT ItemRect(HWND toolbar, int index) {
    RECT rect{-1, -1, -1, -1};
    SendMessageA(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }

  static std::string Render(HWND toolbar) {
    std::string text;
    SendMessageA(toolbar, WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&text));
    return text;
  }

  // A click (press and release) at a point of the toolbar.
  static void Click(HWND toolbar, int x, int y) {
    SendMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  HWND parent_ = nullptr;
  std::vector<ParentNote> notes_;
  LRESULT dropDownAnswer_ = TBDDRET_DEFAULT;
  // The answer the parent gives to tool tip text requests, and whether to keep it.
  std::string tipText_;
  bool tipKeep_ = false;

 private:
  // Records what the toolbar told the parent and gives the parent's answer.
  std::optional<LRESULT> OnParentMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
      notes_.push_back(ParentNote{message, wParam, lParam, 0, 0, {}, 0});
      return 0;
    }
    if (message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      ParentNote note{message, wParam, 0, header->code, 0, {}, header->idFrom};
      if (header->code == TBN_DROPDOWN) {
        auto* notify = reinterpret_cast<NMTOOLBARA*>(lParam);
        note.item = notify->iItem;
        note.button = notify->rcButton;
        notes_.push_back(note);
        return dropDownAnswer_;
      }
      if (header->code == TTN_GETDISPINFOA) {
        auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        request->lpszText = tipText_.data();
        if (tipKeep_) request->uFlags |= TTF_DI_SETITEM;
      }
      notes_.push_back(note);
      return 0;
    }
    return std::nullopt;
  }

  win_test::MessageRecorder recorder_{std::set<UINT>{WM_COMMAND, WM_NOTIFY}};
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

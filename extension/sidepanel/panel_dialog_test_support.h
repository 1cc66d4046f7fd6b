// Shared pieces of the side panel's dialog tests: a browser-like owner window on the
// test's thread, a user who answers the dialogs and message boxes through
// TestModalHandlers, a transcript of what the user saw, and what a dialog showed as it
// opened.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "extension/dbclient/dialog_user_test_support.h"
#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/window.h"

// How a modal dialog stood when the user first saw it.
struct OpenedDialog {
  HWND dialog = nullptr;
  HWND owner = nullptr;
  HWND focus = nullptr;
  bool centred = false;  // on its owner, to a pixel
};

class PanelDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExA(0, "Static", "Browser", WS_POPUP | WS_VISIBLE, 40, 30, 900, 700, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override { DestroyWindow(owner_); }

  static HINSTANCE Module() { return TestResourceModule(); }

  // Reads, from a handler's thread, how `dialog` stands.
  static OpenedDialog Look(const Automation& a, HWND dialog) {
    OpenedDialog seen;
    seen.dialog = dialog;
    seen.owner = GetWindow(dialog, GW_OWNER);
    RunOnWindowThread(dialog, [&] { seen.focus = GetFocus(); }, a.timeout());
    RECT inner{}, outer{};
    GetWindowRect(dialog, &inner);
    GetWindowRect(seen.owner, &outer);
    auto near = [](LONG x, LONG y) { return x - y <= 1 && y - x <= 1; };
    seen.centred = near(inner.left + inner.right, outer.left + outer.right) &&
                   near(inner.top + inner.bottom, outer.top + outer.bottom);
    return seen;
  }

  // The user answers the next "Tavisko Error" box with OK, noting it.
  void AnswerMessage() { AnswerMessageBox(handlers_, transcript_, "Tavisko Error", IDOK); }

  HWND owner_ = nullptr;
  Transcript transcript_;
  TestModalHandlers handlers_;
};

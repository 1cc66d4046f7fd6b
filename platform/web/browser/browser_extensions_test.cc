// Registered extensions loaded by real browser windows: the test extension library of
// platform/web/host, registered through tkregsvr, in two windows on two threads.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/web/browser/browser_test_support.h"
#include "platform/web/host/rebar_messages.h"
#include "platform/web/host/test_extension/test_extension.h"
#include "platform/win/automation/modal_handlers.h"
#include "platform/win/menus/menu.h"
#include "platform/win/toolbar/toolbar.h"
#include "testing/server_registration.h"

namespace {

// "object call" for each line of the extension's call log made on `thread`.
std::vector<std::string> CallsOnThread(DWORD thread) {
  std::vector<std::string> calls;
  std::ifstream in(TestExtensionLogPath());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    DWORD on = 0;
    std::string object, call;
    fields >> on >> object >> call;
    if (on == thread) calls.push_back(object + " " + call);
  }
  return calls;
}

int Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class BrowserExtensionsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TEST_EXTENSION));
  }
};

TEST_F(BrowserExtensionsTest, TwoWindowsOnTwoThreadsEachLoadTheRegisteredExtensions) {
  auto log_one = MakeComObject<EventLog>(), log_two = MakeComObject<EventLog>();
  BrowserWindow* windows[2] = {&Open(log_one.Get()), &Open(log_two.Get())};
  ASSERT_NE(windows[0]->thread_id, windows[1]->thread_id);
  for (BrowserWindow* window : windows) {
    HWND rebar = FindDescendantOfClass(window->frame, REBARCLASSNAMEA);
    ASSERT_NE(rebar, nullptr);
    EXPECT_EQ(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0), 1) << "the test toolbar is a band of each window";
    std::vector<std::string> calls = CallsOnThread(window->thread_id);
    EXPECT_EQ(Count(calls, "helper SetSite"), 1);
    EXPECT_EQ(Count(calls, "toolbar SetSite"), 1);
    EXPECT_EQ(Count(calls, "toolbar ShowDW"), 1);
  }
  // The explorer bar is created only when shown, in the window that shows it.
  Variant clsid(GuidToString(kTestExplorerBarClsid)), show(true);
  ASSERT_EQ(windows[1]->browser->ShowBrowserBar(clsid.Pointer(), show.Pointer(), nullptr), S_OK);
  EXPECT_EQ(Count(CallsOnThread(windows[0]->thread_id), "bar SetSite"), 0);
  EXPECT_EQ(Count(CallsOnThread(windows[1]->thread_id), "bar SetSite"), 1);

  for (BrowserWindow* window : windows) {
    const DWORD thread = window->thread_id;
    Close(*window);
    std::vector<std::string> calls = CallsOnThread(thread);
    EXPECT_EQ(Count(calls, "helper SetSite"), 2) << "attached, then detached on close";
    EXPECT_EQ(Count(calls, "toolbar CloseDW"), 1);
  }
}

}  // namespace

namespace {

// The menu bar's Tools button lists the registered Tools-menu items; the one picked
// runs its command in the window's thread, with its status text in the status bar.
TEST_F(BrowserExtensionsTest, ToolsMenuRunsThePickedItemsCommand) {
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  ModalHandlers user;
  std::string listed;
  user.WhenClass(kMenuWindowClass, [&](const Automation& automation, HWND menu) {
    listed = RenderWindow(menu);
    EXPECT_TRUE(automation.PickMenuItem(menu, {kTestMenuText}));
  });
  HWND menu_bar = FindDescendantOfClass(window.frame, TOOLBARCLASSNAMEA);
  ASSERT_NE(menu_bar, nullptr);
  ASSERT_EQ(user.automation().Text(menu_bar), "Menu Bar");
  ASSERT_TRUE(user.automation().ClickToolbarButton(menu_bar, 0xC005));
  EXPECT_NE(listed.find(kTestMenuText), std::string::npos) << listed;
  EXPECT_EQ(Count(CallsOnThread(window.thread_id), "command Exec"), 1);
}

}  // namespace

// The classes of the test extension library and the call log it writes, shared by the
// library and the tests that load it.
//
// Every call the browser makes on one of its objects is appended to the log file
// $TAVISKO_HOME/extension_calls.log as one line:
//   <thread id> <object> <call> [<detail>]
// with <object> one of helper, toolbar, bar, command; <detail> names the browser (by
// its LocationName) where the call carries a site.
//
// The toolbar band's window holds a toolbar with two buttons: "Hello", whose click asks
// kTestHelloText in a message box titled kTestHelloTitle (OK and Cancel) and logs
// "toolbar hello <answer>", and the drop-down "Pick", whose arrow opens a menu of
// "First" and "Second" and logs "toolbar pick <chosen id>" (0 when dismissed). The
// explorer bar's window holds a tree: "Userdata" with the children "My Bank" and
// "My Adresses".
#pragma once

#include <cstdlib>
#include <string>

#include "platform/com/guid.h"

constexpr CLSID kTestHelperClsid = {0x7E57B001, 0x1111, 0x4A00, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr CLSID kTestToolbarClsid = {0x7E57B001, 0x1111, 0x4A00, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr CLSID kTestExplorerBarClsid = {0x7E57B001, 0x1111, 0x4A00, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
constexpr CLSID kTestCommandClsid = {0x7E57B001, 0x1111, 0x4A00, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
// The Tools-menu item's key under Extensions.
constexpr GUID kTestMenuItemId = {0x7E57B001, 0x1111, 0x4A00, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};

// The browser service the objects ask their site for, and the browser interface they
// ask it in (they use only its IDispatch part).
constexpr GUID kTestSidWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kTestIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// The browser property the objects read to name their browser (LocationName).
constexpr int32_t kTestDispidLocationName = 210;

inline constexpr char kTestToolbarTitle[] = "Test Toolbar";
inline constexpr char kTestExplorerBarTitle[] = "Test Bar";
inline constexpr char kTestMenuText[] = "Test Command...";

// The toolbar band's buttons (command ids) and the items of Pick's menu.
constexpr int kTestHelloId = 101;
constexpr int kTestPickId = 102;
constexpr int kTestPickFirstId = 1;
constexpr int kTestPickSecondId = 2;
inline constexpr char kTestHelloTitle[] = "Test Band";
inline constexpr char kTestHelloText[] = "Hello from the test band";

inline std::string TestExtensionLogPath() {
  const char* home = std::getenv("TAVISKO_HOME");
  return std::string(home ? home : "/tmp") + "/extension_calls.log";
}

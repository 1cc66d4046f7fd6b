// The page of a browser window as text: its title and address, the selected text, and
// every form with its fields and their current values. Read through the document's
// interfaces, so it runs on the window's thread.
#pragma once

#include <string>

#include "platform/web/browser/web_browser.h"

// For example:
//   Title: "Sign in"
//   Address: http://127.0.0.1:4711/login.html
//   Form 0 "login" post http://127.0.0.1:4711/check
//     user (text) = "ada"
//     remember (checkbox) = "on"
//     size (radio "large") = "off"
//     colour (select-one) = "Red" of "Red" "Green"
// "" when the browser has no page yet.
std::string RenderPage(IWebBrowser2* browser);
// The page's title (the document's <title>, "" without one).
std::string PageTitle(IWebBrowser2* browser);

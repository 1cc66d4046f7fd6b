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
//   Frame 0 "inner" http://127.0.0.1:4711/inner.html
//     Form 0 "newsletter" get http://127.0.0.1:4711/inner.html
//       email (email) = "ada@example.invalid"
// Each frame follows the document's forms with the forms and frames of its own page
// below it, indented a level further. "" when the browser has no page yet.
std::string RenderPage(IWebBrowser2* browser);
// The page's title (the document's <title>, "" without one).
std::string PageTitle(IWebBrowser2* browser);

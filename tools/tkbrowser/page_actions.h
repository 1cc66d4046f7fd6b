// What a user does on a page: fill in form fields, select text, follow a link. Through
// the document's interfaces, so it runs on the window's thread; throws CommandError when
// the form, field, option, text or link is not there or does not take the action.
#pragma once

#include <string>

#include "platform/com/unknown.h"
#include "platform/web/browser/web_browser.h"

// Replaces the text of a text field or text area.
void TypeIntoField(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& text);
// Checks or unchecks a check box or radio button.
void CheckField(IWebBrowser2* browser, const std::string& form, const std::string& field, bool on);
// Selects the option with this text in a select, or the radio of the group whose value
// it is.
void SelectOption(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& option);
// The value of a field (see FieldValue).
std::string ReadField(IWebBrowser2* browser, const std::string& form, const std::string& field);
// Selects the first place in the page's text where `text` appears, as find-in-page does.
void SelectPageText(IWebBrowser2* browser, const std::string& text);
// Where a link loads: the browser (the top level's or a frame's) and the address.
struct LinkLoad {
  ComPtr<IWebBrowser2> browser;
  std::string address;
};
// The first link whose text (spaces collapsed) is `text`: in the page of the frame that
// `frame` names (see FindFrame), or with "" in the top page and then in every frame's
// page, depth first in document order. It loads where its target says: "" or "_self"
// its own page's browser, "_parent" the one above, "_top" the top level, else the frame
// of that name; a target naming no frame (a new window) throws.
LinkLoad FindLink(IWebBrowser2* top, const std::string& text, const std::string& frame);

// Reaching a page's forms, fields, frames and links through the document's COM interfaces.
// Everything here uses apartment objects of the window's thread, so it runs on that
// thread only (see RunOnPageThread). Lookups that find nothing throw CommandError.
#pragma once

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/html/html_interfaces.h"

// The UTF-8 text of a BSTR getter's answer; "" when it failed.
template <class I, class M>
std::string ReadText(I* object, M getter) {
  BStr text;
  if (FAILED((object->*getter)(text.Receive()))) return "";
  return Utf16ToUtf8(text.View());
}

// Every item of a collection, form or select (anything with get_length and item), in
// order.
template <class C>
std::vector<ComPtr<IDispatch>> ItemsOf(C* collection) {
  std::vector<ComPtr<IDispatch>> items;
  LONG length = 0;
  if (FAILED(collection->get_length(&length))) return items;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item;
    if (SUCCEEDED(collection->item(Variant(i).Get(), Variant().Get(), item.Receive())) && item) items.push_back(item);
  }
  return items;
}

// "0x80004005": how failures are shown.
std::string HresultText(HRESULT hr);

// The browser's current document; throws when it has none yet.
ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser);
// The forms in document order.
std::vector<ComPtr<IHTMLFormElement>> FormsOf(IHTMLDocument2* document);

// A frame or inline frame of a document: its name attribute, its browser's current
// address, and that browser (the frame's own page is its document).
struct PageFrame {
  std::string name;
  std::string address;
  ComPtr<IWebBrowser2> browser;
};
// The frames of the document (frame elements, then inline frames, each in document
// order), those without a browser left out.
std::vector<PageFrame> FramesOf(IHTMLDocument2* document);
// The browser of the frame that `path` names below `document`: frame names, addresses or
// positions (from 0, as FramesOf lists them) joined by "/", as in "outer/inner". Throws
// when a part names no frame.
ComPtr<IWebBrowser2> FindFrame(IHTMLDocument2* document, const std::string& path);

// A form as scripts name it: its position (all digits, from 0) or else its name in the
// document; or, when no form of the document is called so, a frame's path, "/" and a
// form of that frame's page ("main/feedback", "outer/inner/0"). Throws when there is none.
ComPtr<IHTMLFormElement> FindForm(IHTMLDocument2* document, const std::string& form);
// The fields of a form in order.
std::vector<ComPtr<IDispatch>> FieldsOf(IHTMLFormElement* form);
// The fields that `field` names in `form`: every field of that name (a radio group has
// several), or with "#N" after the name only the N-th of them (from 1; "phone#2"). A
// field whose whole name is `field` comes first, so a name holding "#" is still found.
// Throws when there is none.
std::vector<ComPtr<IDispatch>> FindFields(IHTMLDocument2* document, const std::string& form, const std::string& field);
// A field's name attribute, "" without one.
std::string FieldName(IDispatch* field);
// "text", "password", "checkbox", ... for inputs, "select-one" or "select-multiple",
// "textarea", else the lower-case tag name.
std::string FieldType(IDispatch* field);
// The value as a script compares it: the text of a text field, "on" or "off" for a check
// box or radio, the selected options' texts (joined by ", ") for a select, the value
// attribute of any other input.
std::string FieldValue(IDispatch* field);
// The texts of a select's options; empty for other fields.
std::vector<std::string> OptionTexts(IDispatch* field);
// Whitespace runs made single spaces, ends trimmed: how link texts are compared.
std::string CollapseSpaces(const std::string& text);

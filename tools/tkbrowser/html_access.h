// Reaching a page's forms, fields and links through the document's COM interfaces.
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
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    VARIANT none;
    VariantInit(&none);
    ComPtr<IDispatch> item;
    if (SUCCEEDED(collection->item(index, none, item.Receive())) && item) items.push_back(item);
  }
  return items;
}

// "0x80004005": how failures are shown.
std::string HresultText(HRESULT hr);

// The browser's current document; throws when it has none yet.
ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser);
// The forms in document order.
std::vector<ComPtr<IHTMLFormElement>> FormsOf(IHTMLDocument2* document);
// A form by its position (all digits, from 0) or else by its name.
ComPtr<IHTMLFormElement> FindForm(IHTMLDocument2* document, const std::string& form);
// The fields of a form in order.
std::vector<ComPtr<IDispatch>> FieldsOf(IHTMLFormElement* form);
// The fields of `form` whose name is `name` (a radio group has several); throws when
// there is none.
std::vector<ComPtr<IDispatch>> FindFields(IHTMLDocument2* document, const std::string& form, const std::string& name);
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

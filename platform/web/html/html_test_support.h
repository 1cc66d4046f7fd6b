// Helpers for the tests of the document objects: a document object over markup, and reading
// strings and elements through the interfaces.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/text.h"
#include "platform/web/dom/document.h"
#include "platform/web/html/html_document_factory.h"
#include "platform/web/html/html_interfaces.h"

inline ComPtr<IHTMLDocument2> DocumentOver(const std::shared_ptr<Document>& model) {
  ComPtr<IHTMLDocument2> document;
  EXPECT_EQ(CreateHtmlDocument(model, document.Receive()), S_OK);
  return document;
}

// Calls a BSTR getter and gives its text as UTF-8.
template <class I, class M>
std::string ReadText(I* object, M getter) {
  BStr text;
  EXPECT_EQ((object->*getter)(text.Receive()), S_OK);
  return Utf16ToUtf8(text.View());
}

inline VARIANT IntVariant(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// The item at `index` of anything with item(VARIANT, VARIANT, IDispatch**), asked as the
// callers ask: the position as VT_I4 and a second VT_I4 of 0.
template <class C>
ComPtr<IDispatch> ItemAt(C* collection, int32_t index) {
  ComPtr<IDispatch> item;
  EXPECT_EQ(collection->item(IntVariant(index), IntVariant(0), item.Receive()), S_OK);
  return item;
}

inline int32_t LengthOf(auto* collection) {
  LONG length = -1;
  EXPECT_EQ(collection->get_length(&length), S_OK);
  return length;
}

// Invokes a property get by name through IDispatch.
inline HRESULT GetByName(IDispatch* object, const char16_t* name, VARIANT* result) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DispatchArguments none;
  VariantInit(result);
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, none.Get(), result, nullptr, nullptr);
}

// Invokes a property put by name through IDispatch.
inline HRESULT PutByName(IDispatch* object, const char16_t* name, VARIANT value) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DispatchArguments params;
  params.AddBorrowed(value).NamePropertyPut();
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, params.Get(), nullptr, nullptr,
                        nullptr);
}

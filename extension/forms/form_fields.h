// Which elements of a form are fields, and their names and values. The same rules serve
// recording, refreshing and filling. The elements are taken from the form's element
// collection in its order; for each, the first rule that applies decides:
//   a text input (IHTMLInputTextElement): its name, its value;
//   a check box or radio button (IHTMLOptionButtonElement of type exactly "checkbox" or
//     "radio"): its name, its status as "-1" (set) or "0";
//   a select (IHTMLSelectElement): one field per option (IHTMLOptionElement), named
//     select name + "[" + option text + "]", valued "-1" (selected) or "0".
// Nothing else is a field: not the other kinds of input (hidden, submit, button, reset,
// image, file, ...), nor text areas.
#pragma once

#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/web/html/html_interfaces.h"

struct FormField {
  enum class Kind { kText, kOptionButton, kOption };
  Kind kind = Kind::kText;
  std::string name;
  std::string value;
  // The element that shows the field; only the one of `kind` is set.
  ComPtr<IHTMLInputTextElement> text;
  ComPtr<IHTMLOptionButtonElement> button;
  ComPtr<IHTMLOptionElement> option;
};

// The item at `index` of an element collection (a document's, a form's or a select's),
// asked for as these collections are: the index as a VT_I4 and a second VT_I4 of 0.
// Null when there is none.
template <typename Collection>
ComPtr<IDispatch> CollectionItem(Collection* collection, LONG index) {
  ComPtr<IDispatch> item;
  if (FAILED(collection->item(Variant(index).Get(), Variant(int32_t{0}).Get(), item.Receive()))) item.Reset();
  return item;
}

// The fields of `form`, in order. Elements whose interfaces fail to answer are left out.
std::vector<FormField> FormFields(IHTMLFormElement* form);

// The text of a set or cleared state: "-1" or "0".
const char* StateText(VARIANT_BOOL state);

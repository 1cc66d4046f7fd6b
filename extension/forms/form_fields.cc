/*
 * Flattens a form into a list of named fields by asking each element which interface it supports.
 * FormFields walks the collection in order and hands a select to AddSelectOptions, which appends
 * one field per option. Each field keeps a reference to its element, so a value can later be put
 * back into it.
 */
#include "extension/forms/form_fields.h"

#include "platform/base/text.h"
#include "platform/com/bstr.h"

namespace {

std::string Text(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

FormField MakeField(FormField::Kind kind, std::string name, std::string value) {
  FormField field;
  field.kind = kind;
  field.name = std::move(name);
  field.value = std::move(value);
  return field;
}

// A failing get_name is not checked, so it does not drop the field.
template <typename Element>
std::string NameOf(Element* element) {
  BStr name;
  element->get_name(name.Receive());
  return Text(name.Get());
}

void AddSelectOptions(IHTMLSelectElement* select, std::vector<FormField>* fields) {
  const std::string name = NameOf(select);
  LONG length = 0;
  if (FAILED(select->get_length(&length))) return;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item = CollectionItem(select, i);
    ComPtr<IHTMLOptionElement> option = item.As<IHTMLOptionElement>();
    if (!option) continue;
    BStr text;
    VARIANT_BOOL selected = VARIANT_FALSE;
    if (FAILED(option->get_text(text.Receive())) || FAILED(option->get_selected(&selected))) continue;
    // In a select named "size", a selected option "Large" becomes "size[Large]" with the value
    // "-1". Options with the same text get the same name.
    FormField field = MakeField(FormField::Kind::kOption, name + "[" + Text(text.Get()) + "]", StateText(selected));
    field.option = option;
    fields->push_back(std::move(field));
  }
}

}  // namespace

// Any state other than VARIANT_FALSE counts as set, so 1 also gives "-1".
const char* StateText(VARIANT_BOOL state) { return state != VARIANT_FALSE ? "-1" : "0"; }

std::vector<FormField> FormFields(IHTMLFormElement* form) {
  std::vector<FormField> fields;
  LONG length = 0;
  if (form == nullptr || FAILED(form->get_length(&length))) return fields;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item = CollectionItem(form, i);
    if (!item) continue;
    // The order of these tests matters: the first interface an element supports decides, and a
    // failure in that branch skips the element instead of trying the next one.
    if (ComPtr<IHTMLInputTextElement> text = item.As<IHTMLInputTextElement>()) {
      BStr value;
      if (FAILED(text->get_value(value.Receive()))) continue;
      FormField field = MakeField(FormField::Kind::kText, NameOf(text.Get()), Text(value.Get()));
      field.text = text;
      fields.push_back(std::move(field));
    } else if (ComPtr<IHTMLOptionButtonElement> button = item.As<IHTMLOptionButtonElement>()) {
      BStr type;
      VARIANT_BOOL status = VARIANT_FALSE;
      if (FAILED(button->get_type(type.Receive()))) continue;
      if (type.View() != u"checkbox" && type.View() != u"radio") continue;
      if (FAILED(button->get_status(&status))) continue;
      FormField field = MakeField(FormField::Kind::kOptionButton, NameOf(button.Get()), StateText(status));
      field.button = button;
      fields.push_back(std::move(field));
    } else if (ComPtr<IHTMLSelectElement> select = item.As<IHTMLSelectElement>()) {
      // Appends to the same list, so the options take the select's place in the form's order.
      AddSelectOptions(select.Get(), &fields);
    }
  }
  return fields;
}

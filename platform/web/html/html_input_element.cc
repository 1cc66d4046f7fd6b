/*
 * Serves an input element to COM callers through a general interface and one of two narrower ones,
 * chosen by whether the node takes typed text. Each interface has a table of readable and one of
 * writable properties, with an adapter for each entry, and DispatchTargets hands out the tables
 * that fit the node. Answers applies the same test to interface requests, so both ways in agree.
 * The accessors are written once for all the interfaces and keep no state here: they read and
 * write the node.
 */
#include "platform/web/html/html_input_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidValue;
using element_descriptions::kDispidForm;
using element_descriptions::kDispidSrc;
using element_descriptions::kDispidType;
using element_descriptions::kBstrValue;
using element_descriptions::kBoolValue;
using element_descriptions::kFormIid;
using element_descriptions::Describe;

// IHTMLInputElement
constexpr MethodDescription kInputGets[] = {
    {"type", kDispidType, {}, kBstr},   {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr},   {"status", 2002, {}, kBool},
    {"form", kDispidForm, {}, kDispatch, kFormIid}, {"checked", 2009, {}, kBool},
    {"src", kDispidSrc, {}, kBstr},
};
// Same order as kInputGets, entry for entry: index 3 is status in both, index 5 is checked.
constexpr MethodAdapter kInputGetAdapters[] = {
    AdaptHtml<&IHTMLInputElement::get_type>(),   AdaptHtml<&IHTMLInputElement::get_value>(),
    AdaptHtml<&IHTMLInputElement::get_name>(),   AdaptHtml<&IHTMLInputElement::get_status>(),
    AdaptHtml<&IHTMLInputElement::get_form>(),   AdaptHtml<&IHTMLInputElement::get_checked>(),
    AdaptHtml<&IHTMLInputElement::get_src>(),
};
// A property keeps one id for reading and writing: checked is 2009 here and in kInputGets.
constexpr MethodDescription kInputPuts[] = {
    {"value", kDispidValue, kBstrValue}, {"status", 2002, kBoolValue}, {"checked", 2009, kBoolValue}};
constexpr MethodAdapter kInputPutAdapters[] = {
    AdaptHtml<&IHTMLInputElement::put_value>(), AdaptHtml<&IHTMLInputElement::put_status>(),
    AdaptHtml<&IHTMLInputElement::put_checked>()};
constexpr auto kInputGetDescription = Describe<IHTMLInputElement>("IHTMLInputElement", kInputGets);
constexpr auto kInputPutDescription = Describe<IHTMLInputElement>("IHTMLInputElement", kInputPuts);
constexpr DescribedInterface kInput{kInputGetDescription, kInputGetAdapters, kInputPutDescription, kInputPutAdapters};

// IHTMLInputTextElement
constexpr MethodDescription kInputTextGets[] = {
    {"type", kDispidType, {}, kBstr}, {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr}, {"form", kDispidForm, {}, kDispatch, kFormIid}};
constexpr MethodAdapter kInputTextGetAdapters[] = {
    AdaptHtml<&IHTMLInputTextElement::get_type>(), AdaptHtml<&IHTMLInputTextElement::get_value>(),
    AdaptHtml<&IHTMLInputTextElement::get_name>(), AdaptHtml<&IHTMLInputTextElement::get_form>()};
// Value is the only property that can be set by name through this interface; type, name and form
// are read-only.
constexpr MethodDescription kInputTextPuts[] = {{"value", kDispidValue, kBstrValue}};
constexpr MethodAdapter kInputTextPutAdapters[] = {AdaptHtml<&IHTMLInputTextElement::put_value>()};
constexpr auto kInputTextGetDescription = Describe<IHTMLInputTextElement>("IHTMLInputTextElement", kInputTextGets);
constexpr auto kInputTextPutDescription = Describe<IHTMLInputTextElement>("IHTMLInputTextElement", kInputTextPuts);
constexpr DescribedInterface kInputText{kInputTextGetDescription, kInputTextGetAdapters, kInputTextPutDescription,
                                        kInputTextPutAdapters};

// IHTMLOptionButtonElement
constexpr MethodDescription kOptionButtonGets[] = {
    {"value", kDispidValue, {}, kBstr}, {"type", kDispidType, {}, kBstr}, {"name", kDispidName, {}, kBstr},
    {"checked", 2009, {}, kBool},       {"status", 2002, {}, kBool},      {"form", kDispidForm, {}, kDispatch, kFormIid}};
// This interface lists value before type and checked before status, unlike kInputGets, and the
// adapters follow that order.
constexpr MethodAdapter kOptionButtonGetAdapters[] = {
    AdaptHtml<&IHTMLOptionButtonElement::get_value>(),   AdaptHtml<&IHTMLOptionButtonElement::get_type>(),
    AdaptHtml<&IHTMLOptionButtonElement::get_name>(),    AdaptHtml<&IHTMLOptionButtonElement::get_checked>(),
    AdaptHtml<&IHTMLOptionButtonElement::get_status>(),  AdaptHtml<&IHTMLOptionButtonElement::get_form>()};
constexpr MethodDescription kOptionButtonPuts[] = {
    {"value", kDispidValue, kBstrValue}, {"checked", 2009, kBoolValue}, {"status", 2002, kBoolValue}};
constexpr MethodAdapter kOptionButtonPutAdapters[] = {
    AdaptHtml<&IHTMLOptionButtonElement::put_value>(), AdaptHtml<&IHTMLOptionButtonElement::put_checked>(),
    AdaptHtml<&IHTMLOptionButtonElement::put_status>()};
constexpr auto kOptionButtonGetDescription =
    Describe<IHTMLOptionButtonElement>("IHTMLOptionButtonElement", kOptionButtonGets);
constexpr auto kOptionButtonPutDescription =
    Describe<IHTMLOptionButtonElement>("IHTMLOptionButtonElement", kOptionButtonPuts);
constexpr DescribedInterface kOptionButton{kOptionButtonGetDescription, kOptionButtonGetAdapters,
                                           kOptionButtonPutDescription, kOptionButtonPutAdapters};

}  // namespace

// Fills three entries whatever the type is, so the array must have room for three.
size_t HtmlInputElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kInput, static_cast<IHTMLInputElement*>(this)};
  // The object inherits both narrower interfaces, so the cast alone would succeed for either; the
  // node's type picks the one that applies.
  if (node().IsTextInput()) targets[2] = {&kInputText, static_cast<IHTMLInputTextElement*>(this)};
  else targets[2] = {&kOptionButton, static_cast<IHTMLOptionButtonElement*>(this)};
  return 3;
}

bool HtmlInputElement::Answers(REFIID iid) const {
  // Must stay in step with the choice in DispatchTargets. For a text input this IID gives true and
  // the option-button IID false; for a check box it is the other way round.
  if (iid == IHTMLInputTextElement::kIid) return node().IsTextInput();
  if (iid == IHTMLOptionButtonElement::kIid) return !node().IsTextInput();
  return true;
}

HRESULT HtmlInputElement::get_type(BSTR* p) { return PutText(p, node().Type()); }

// One body fills the put_value slot of all three interfaces, since their signatures are the same.
// It has no type test, so a check box's value is set the same way as a text field's.
HRESULT HtmlInputElement::put_value(BSTR v) {
  node().PutValue(Text(v));
  return S_OK;
}

HRESULT HtmlInputElement::get_value(BSTR* p) { return PutText(p, node().Value()); }
HRESULT HtmlInputElement::get_name(BSTR* p) { return PutText(p, node().Name()); }

HRESULT HtmlInputElement::put_status(VARIANT_BOOL v) {
  // Not the same test as IsTextInput: an input can answer IHTMLOptionButtonElement because it
  // takes no typed text, and still be refused here when it is not an option button.
  if (!node().IsOptionButton()) return E_NOTIMPL;
  // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE; a caller that passes 1 also checks
  // the button.
  node().PutStatus(v != VARIANT_FALSE);
  return S_OK;
}

// Unlike put_status, reads the node without asking whether it is an option button.
HRESULT HtmlInputElement::get_status(VARIANT_BOOL* p) { return PutBool(p, node().Status()); }
HRESULT HtmlInputElement::get_form(IHTMLFormElement** p) { return FormObject(node().Form(), p); }
// Checked and status are one state under two names, so the refusal for other input types holds
// here too.
HRESULT HtmlInputElement::put_checked(VARIANT_BOOL v) { return put_status(v); }
HRESULT HtmlInputElement::get_checked(VARIANT_BOOL* p) { return get_status(p); }
HRESULT HtmlInputElement::get_src(BSTR* p) { return PutText(p, node().Src()); }

#include "tools/tkbrowser/html_access.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/base/text.h"
#include "tools/tkbrowser/command_error.h"

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool IsChecked(IHTMLInputElement* input) {
  VARIANT_BOOL checked = VARIANT_FALSE;
  input->get_checked(&checked);
  return checked != VARIANT_FALSE;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
  return joined;
}

}  // namespace

std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<uint32_t>(hr));
  return text;
}

ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser) {
  ComPtr<IDispatch> document;
  if (browser->get_Document(document.Receive()) != S_OK || !document) throw CommandError("the window has no page yet");
  ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
  if (!html) throw CommandError("the window's document is not a page");
  return html;
}

std::vector<ComPtr<IHTMLFormElement>> FormsOf(IHTMLDocument2* document) {
  std::vector<ComPtr<IHTMLFormElement>> forms;
  ComPtr<IHTMLElementCollection> collection;
  if (FAILED(document->get_forms(collection.Receive())) || !collection) return forms;
  for (const ComPtr<IDispatch>& item : ItemsOf(collection.Get())) {
    if (ComPtr<IHTMLFormElement> form = item.As<IHTMLFormElement>()) forms.push_back(form);
  }
  return forms;
}

ComPtr<IHTMLFormElement> FindForm(IHTMLDocument2* document, const std::string& form) {
  std::vector<ComPtr<IHTMLFormElement>> forms = FormsOf(document);
  if (AllDigits(form)) {
    size_t index = std::stoul(form);
    if (index < forms.size()) return forms[index];
  } else {
    for (const ComPtr<IHTMLFormElement>& candidate : forms) {
      if (ReadText(candidate.Get(), &IHTMLFormElement::get_name) == form) return candidate;
    }
  }
  throw CommandError("the page has no form \"" + form + "\" (" + std::to_string(forms.size()) + " form(s))");
}

std::vector<ComPtr<IDispatch>> FieldsOf(IHTMLFormElement* form) { return ItemsOf(form); }

std::vector<ComPtr<IDispatch>> FindFields(IHTMLDocument2* document, const std::string& form, const std::string& name) {
  // The form's item by name gives its fields whose id or name it is (one, or a collection
  // of several) without a walk over every field; those whose name it is are kept.
  BStr wanted = BStr::FromUtf8(name);
  VARIANT by_name;
  VariantInit(&by_name);
  by_name.vt = VT_BSTR;
  by_name.bstrVal = wanted.Get();
  VARIANT none;
  VariantInit(&none);
  ComPtr<IDispatch> named;
  if (FAILED(FindForm(document, form)->item(by_name, none, named.Receive()))) named.Reset();
  std::vector<ComPtr<IDispatch>> candidates;
  if (ComPtr<IHTMLElementCollection> several = named.As<IHTMLElementCollection>()) {
    candidates = ItemsOf(several.Get());
  } else if (named) {
    candidates.push_back(named);
  }
  std::vector<ComPtr<IDispatch>> found;
  for (const ComPtr<IDispatch>& field : candidates) {
    if (FieldName(field.Get()) == name) found.push_back(field);
  }
  if (found.empty()) throw CommandError("form \"" + form + "\" has no field \"" + name + "\"");
  return found;
}

std::string FieldName(IDispatch* field) {
  ComPtr<IHTMLElement> element = ComPtr<IDispatch>(field).As<IHTMLElement>();
  if (!element) return "";
  BStr attribute = BStr::FromUtf8("name");
  VARIANT value;
  VariantInit(&value);
  std::string name;
  if (SUCCEEDED(element->getAttribute(attribute.Get(), 0, &value)) && value.vt == VT_BSTR)
    name = Utf16ToUtf8(BstrView(value.bstrVal));
  VariantClear(&value);
  return name;
}

std::string FieldType(IDispatch* field) {
  ComPtr<IDispatch> object(field);
  if (ComPtr<IHTMLInputElement> input = object.As<IHTMLInputElement>())
    return ReadText(input.Get(), &IHTMLInputElement::get_type);
  if (ComPtr<IHTMLSelectElement> select = object.As<IHTMLSelectElement>())
    return ReadText(select.Get(), &IHTMLSelectElement::get_type);
  if (object.As<IHTMLTextAreaElement>()) return "textarea";
  std::string tag;
  if (ComPtr<IHTMLElement> element = object.As<IHTMLElement>())
    tag = ReadText(element.Get(), &IHTMLElement::get_tagName);
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
  return tag;
}

std::string FieldValue(IDispatch* field) {
  ComPtr<IDispatch> object(field);
  if (ComPtr<IHTMLInputElement> input = object.As<IHTMLInputElement>()) {
    std::string type = ReadText(input.Get(), &IHTMLInputElement::get_type);
    if (type == "checkbox" || type == "radio") return IsChecked(input.Get()) ? "on" : "off";
    return ReadText(input.Get(), &IHTMLInputElement::get_value);
  }
  if (ComPtr<IHTMLTextAreaElement> area = object.As<IHTMLTextAreaElement>())
    return ReadText(area.Get(), &IHTMLTextAreaElement::get_value);
  if (ComPtr<IHTMLSelectElement> select = object.As<IHTMLSelectElement>()) {
    std::vector<std::string> selected;
    for (const ComPtr<IDispatch>& item : ItemsOf(select.Get())) {
      ComPtr<IHTMLOptionElement> option = item.As<IHTMLOptionElement>();
      VARIANT_BOOL on = VARIANT_FALSE;
      if (option && SUCCEEDED(option->get_selected(&on)) && on != VARIANT_FALSE)
        selected.push_back(ReadText(option.Get(), &IHTMLOptionElement::get_text));
    }
    return Joined(selected);
  }
  return "";
}

std::vector<std::string> OptionTexts(IDispatch* field) {
  std::vector<std::string> texts;
  ComPtr<IHTMLSelectElement> select = ComPtr<IDispatch>(field).As<IHTMLSelectElement>();
  if (!select) return texts;
  for (const ComPtr<IDispatch>& item : ItemsOf(select.Get())) {
    if (ComPtr<IHTMLOptionElement> option = item.As<IHTMLOptionElement>())
      texts.push_back(ReadText(option.Get(), &IHTMLOptionElement::get_text));
  }
  return texts;
}

std::string CollapseSpaces(const std::string& text) {
  std::string out;
  bool space = false;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += static_cast<char>(c);
  }
  return out;
}

#include "tools/tkbrowser/page_actions.h"

#include "platform/web/dom/document.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/html_access.h"
#include "tools/tkdb/words.h"

namespace {

std::string Named(const std::string& form, const std::string& field) {
  return "field \"" + field + "\" of form \"" + form + "\"";
}

void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw CommandError(what + " failed (" + HresultText(hr) + ")");
}

}  // namespace

void TypeIntoField(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& text) {
  ComPtr<IDispatch> target = FindFields(DocumentOf(browser).Get(), form, field).front();
  BStr value = BStr::FromUtf8(text);
  if (ComPtr<IHTMLInputTextElement> input = target.As<IHTMLInputTextElement>())
    return Check(input->put_value(value.Get()), "typing into the " + Named(form, field));
  if (ComPtr<IHTMLTextAreaElement> area = target.As<IHTMLTextAreaElement>())
    return Check(area->put_value(value.Get()), "typing into the " + Named(form, field));
  throw CommandError("the " + Named(form, field) + " is a " + FieldType(target.Get()) + ", which takes no text");
}

void CheckField(IWebBrowser2* browser, const std::string& form, const std::string& field, bool on) {
  std::vector<ComPtr<IDispatch>> fields = FindFields(DocumentOf(browser).Get(), form, field);
  if (fields.size() > 1) throw CommandError("several fields are named \"" + field + "\"; use select to pick a radio");
  std::string type = FieldType(fields.front().Get());
  ComPtr<IHTMLInputElement> input = fields.front().As<IHTMLInputElement>();
  if (!input || (type != "checkbox" && type != "radio"))
    throw CommandError("the " + Named(form, field) + " is a " + type + ", not a check box");
  Check(input->put_checked(on ? VARIANT_TRUE : VARIANT_FALSE), "checking the " + Named(form, field));
}

void SelectOption(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& option) {
  std::vector<ComPtr<IDispatch>> fields = FindFields(DocumentOf(browser).Get(), form, field);
  if (ComPtr<IHTMLSelectElement> select = fields.front().As<IHTMLSelectElement>()) {
    for (const ComPtr<IDispatch>& item : ItemsOf(select.Get())) {
      ComPtr<IHTMLOptionElement> candidate = item.As<IHTMLOptionElement>();
      if (candidate && ReadText(candidate.Get(), &IHTMLOptionElement::get_text) == option)
        return Check(candidate->put_selected(VARIANT_TRUE), "selecting " + QuoteValue(option));
    }
    throw CommandError("the " + Named(form, field) + " has no option " + QuoteValue(option));
  }
  for (const ComPtr<IDispatch>& candidate : fields) {
    ComPtr<IHTMLInputElement> radio = candidate.As<IHTMLInputElement>();
    if (radio && FieldType(candidate.Get()) == "radio" &&
        ReadText(radio.Get(), &IHTMLInputElement::get_value) == option)
      return Check(radio->put_checked(VARIANT_TRUE), "selecting " + QuoteValue(option));
  }
  throw CommandError("the " + Named(form, field) + " is neither a select nor a radio group with the value " +
                     QuoteValue(option));
}

std::string ReadField(IWebBrowser2* browser, const std::string& form, const std::string& field) {
  std::vector<ComPtr<IDispatch>> fields = FindFields(DocumentOf(browser).Get(), form, field);
  // A radio group's value is the value of its checked radio.
  if (fields.size() > 1) {
    for (const ComPtr<IDispatch>& candidate : fields) {
      ComPtr<IHTMLInputElement> radio = candidate.As<IHTMLInputElement>();
      if (radio && FieldValue(candidate.Get()) == "on") return ReadText(radio.Get(), &IHTMLInputElement::get_value);
    }
    return "";
  }
  return FieldValue(fields.front().Get());
}

void SelectPageText(IWebBrowser2* browser, const std::string& text) {
  std::shared_ptr<Document> model = DocumentModelOf(DocumentOf(browser).Get());
  if (!model) throw CommandError("the page's text cannot be selected");
  if (!model->SelectText(text)) throw CommandError("the page does not contain " + QuoteValue(text));
}

std::string LinkAddress(IWebBrowser2* browser, const std::string& text) {
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(DocumentOf(browser)->get_all(all.Receive())) || !all) throw CommandError("the page has no elements");
  VARIANT tag;
  VariantInit(&tag);
  tag.vt = VT_BSTR;
  tag.bstrVal = SysAllocStringUtf8("a");
  ComPtr<IDispatch> anchors_object;
  HRESULT hr = all->tags(tag, anchors_object.Receive());
  VariantClear(&tag);
  ComPtr<IHTMLElementCollection> anchors = anchors_object.As<IHTMLElementCollection>();
  if (FAILED(hr) || !anchors) throw CommandError("the page has no links");
  std::string wanted = CollapseSpaces(text);
  for (const ComPtr<IDispatch>& item : ItemsOf(anchors.Get())) {
    ComPtr<IHTMLElement> element = item.As<IHTMLElement>();
    ComPtr<IHTMLAnchorElement> anchor = item.As<IHTMLAnchorElement>();
    if (!element || !anchor || CollapseSpaces(ReadText(element.Get(), &IHTMLElement::get_innerText)) != wanted)
      continue;
    std::string href = ReadText(anchor.Get(), &IHTMLAnchorElement::get_href);
    if (href.empty()) throw CommandError("the link " + QuoteValue(text) + " has no address");
    return href;
  }
  throw CommandError("the page has no link " + QuoteValue(text));
}

/*
 * Walks a page's element collection and passes each form's fields to the form manager to record,
 * update or fill. WalkForms calls itself on frame elements, and each call that reaches a document
 * reads that document's address, which HandleForm passes on with the form's name. A document or
 * form that cannot be read is skipped without an error to the caller.
 */
#include "extension/forms/form_walk.h"

#include <string>

#include "extension/forms/form_fields.h"
#include "extension/forms/form_fill.h"
#include "extension/forms/form_manager.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/html/html_interfaces.h"

namespace {

void HandleForm(IHTMLFormElement* form, const std::string& url, FormWalkMode mode, FormManager& manager) {
  BStr name_text;
  if (FAILED(form->get_name(name_text.Receive()))) return;
  const std::string name = Utf16ToUtf8(name_text.View());
  for (const FormField& field : FormFields(form)) {
    switch (mode) {
      case FormWalkMode::kRecord:
        manager.RecordField(url, name, field.name, field.value);
        break;
      case FormWalkMode::kUpdate:
        manager.UpdateField(url, name, field.name, field.value);
        break;
      case FormWalkMode::kFill:
        // The optional is tested, not the text, so a stored empty value is still handed to
        // FillField, while a field with nothing stored is left as it is.
        if (std::optional<std::string> stored = manager.LookupField(url, name, field.name)) FillField(field, *stored);
        break;
    }
  }
}

}  // namespace

void WalkForms(IDispatch* browser_or_frame, FormWalkMode mode, FormManager& manager) {
  if (browser_or_frame == nullptr) return;
  ComPtr<IWebBrowser2> browser = ComPtr<IDispatch>(browser_or_frame).As<IWebBrowser2>();
  if (!browser) return;
  ComPtr<IDispatch> document_object;
  if (browser->get_Document(document_object.Receive()) == E_FAIL) return;
  ComPtr<IHTMLDocument2> document = document_object.As<IHTMLDocument2>();
  if (!document) return;
  BStr url_text;
  document->get_URL(url_text.Receive());
  const std::string url = Utf16ToUtf8(url_text.View());
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.Receive())) || !all) return;

  LONG length = 0;
  if (FAILED(all->get_length(&length))) return;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item = CollectionItem(all.Get(), i);
    if (!item) continue;
    if (item.As<IHTMLFrameElement>() || item.As<IHTMLIFrameElement>()) {
      // The element itself is passed on; the nested call asks it for IWebBrowser2 and returns at
      // once if it has none.
      WalkForms(item.Get(), mode, manager);
    } else if (ComPtr<IHTMLFormElement> form = item.As<IHTMLFormElement>()) {
      HandleForm(form.Get(), url, mode, manager);
    }
  }
}

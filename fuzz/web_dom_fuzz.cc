// Parses arbitrary bytes as a page and runs every walk over the document: all
// elements, body text and markup, forms and their fields, a selection and saving to a
// string. Nothing may crash, leak or run out of stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/web/dom/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  auto document = Document::Parse(html, "http://example.com/dir/page.html");
  size_t total = document->Serialize().size() + document->Title().size();
  for (const Node* element : document->All()) {
    total += element->TagName().size() + element->Src().size() + element->Href().size();
  }
  if (Node* body = document->Body()) {
    total += body->InnerText().size() + body->InnerHTML().size();
    document->Select(*body, size % 7, size % 31);
    total += document->SelectionText().size() + document->SelectionHtml().size();
  }
  for (Node* form : document->Forms()) {
    for (Node* field : form->Elements()) {
      total += field->Value().size() + field->Type().size();
      if (field->IsTextInput()) field->PutValue("v&\"<");
      if (field->IsOptionButton()) field->PutStatus(!field->Status());
      for (Node* option : field->Options()) option->PutSelected(!option->Selected());
    }
    total += form->OuterHTML().size();
  }
  if (size > 3) {
    document->SelectText(html.substr(size / 2, 3));
    total += document->SelectionHtml().size();
  }
  return total == 0 ? 0 : 0;
}

/*
 * Turns the page of a browser window into indented text by reading its document's COM interfaces.
 * RenderPage writes the title, the address and the selected text, then hands the document to
 * RenderForms, which writes a line for a form, one below it for a field, and calls itself for the
 * page inside a frame. The indent string passed down is the only state, two blanks longer for a
 * nested page. An interface that cannot be had shortens the text instead of raising an error.
 */
#include "tools/tkbrowser/page_view.h"

#include "tools/tkbrowser/html_access.h"
#include "tools/common/words.h"

namespace {

// A missing selection object, a selection whose type is not "Text" and a failed range all come out
// as "", which RenderPage takes as nothing selected.
std::string SelectedText(IHTMLDocument2* document) {
  ComPtr<IHTMLSelectionObject> selection;
  if (FAILED(document->get_selection(selection.Receive())) || !selection) return "";
  if (ReadText(selection.Get(), &IHTMLSelectionObject::get_type) != "Text") return "";
  ComPtr<IDispatch> range;
  if (FAILED(selection->createRange(range.Receive())) || !range) return "";
  ComPtr<IHTMLTxtRange> text = range.As<IHTMLTxtRange>();
  return text ? ReadText(text.Get(), &IHTMLTxtRange::get_text) : "";
}

// A radio shows its value beside its type, as radios of a group share their name; a
// password field never shows its value.
std::string RenderField(IDispatch* field, const std::string& indent) {
  // The field's line sits two blanks deeper than its form's. The type gets the value appended for
  // a radio, giving size (radio "large") = "off", where the part after the equals sign is the
  // checked state.
  std::string type = FieldType(field);
  if (ComPtr<IHTMLInputElement> input = ComPtr<IDispatch>(field).As<IHTMLInputElement>(); input && type == "radio")
    type += " " + QuoteValue(ReadText(input.Get(), &IHTMLInputElement::get_value));
  // A password field shows only how long its value is, as a page on a screen would.
  const std::string value = FieldValue(field);
  // The password branch must come before quoting: "open sesame" is shown as (11 characters), and
  // its text does not reach the output.
  const std::string shown =
      type == "password" ? "(" + std::to_string(value.size()) + " characters)" : QuoteValue(value);
  std::string line = indent + "  " + FieldName(field) + " (" + type + ") = " + shown;
  // Fields without options return an empty list and get no "of" part.
  std::vector<std::string> options = OptionTexts(field);
  if (!options.empty()) {
    line += " of";
    for (const std::string& option : options) line += " " + QuoteValue(option);
  }
  return line + "\n";
}

// The document's forms with their fields, then each frame with the forms and frames of
// its own page, a level further in.
std::string RenderForms(IHTMLDocument2* document, const std::string& indent) {
  std::string text;
  std::vector<ComPtr<IHTMLFormElement>> forms = FormsOf(document);
  for (size_t i = 0; i < forms.size(); ++i) {
    IHTMLFormElement* form = forms[i].Get();
    // The number is the form's position in its own document, counting from 0 again in a frame's
    // page. Commands accept it in place of the name, which may be "".
    text += indent + "Form " + std::to_string(i) + " " + QuoteValue(ReadText(form, &IHTMLFormElement::get_name)) +
            " " + ReadText(form, &IHTMLFormElement::get_method) + " " +
            ReadText(form, &IHTMLFormElement::get_action) + "\n";
    for (const ComPtr<IDispatch>& field : FieldsOf(form)) text += RenderField(field.Get(), indent);
  }
  std::vector<PageFrame> frames = FramesOf(document);
  for (size_t i = 0; i < frames.size(); ++i) {
    text += indent + "Frame " + std::to_string(i) + " " + QuoteValue(frames[i].name) + " " + frames[i].address + "\n";
    ComPtr<IDispatch> object;
    // A frame without a page keeps its own line and just has nothing below it; the loop goes on
    // with the next frame.
    if (frames[i].browser->get_Document(object.Receive()) != S_OK || !object) continue;
    if (ComPtr<IHTMLDocument2> page = object.As<IHTMLDocument2>()) text += RenderForms(page.Get(), indent + "  ");
  }
  return text;
}

}  // namespace

// An empty result means that there is no HTML document to read, whereas a page without forms still
// gives its title and address lines.
std::string RenderPage(IWebBrowser2* browser) {
  ComPtr<IDispatch> object;
  if (browser->get_Document(object.Receive()) != S_OK || !object) return "";
  ComPtr<IHTMLDocument2> document = object.As<IHTMLDocument2>();
  if (!document) return "";
  std::string text = "Title: " + QuoteValue(ReadText(document.Get(), &IHTMLDocument2::get_title)) + "\n";
  text += "Address: " + ReadText(document.Get(), &IHTMLDocument2::get_URL) + "\n";
  std::string selected = SelectedText(document.Get());
  if (!selected.empty()) text += "Selection: " + QuoteValue(selected) + "\n";
  return text + RenderForms(document.Get(), "");
}

std::string PageTitle(IWebBrowser2* browser) { return ReadText(DocumentOf(browser).Get(), &IHTMLDocument2::get_title); }

/*
 * Resolves textual names to the COM objects of a page and reads those objects back as UTF-8 text.
 * Lookups go from browser to document, from there to frames and forms, and from a form to its
 * fields, asking the page anew each time. What an object is gets decided by the interfaces it
 * answers to. The inner helpers report a miss as null or an empty list, and the public Find
 * functions turn that into a CommandError.
 */
#include "tools/tkbrowser/html_access.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/base/text.h"
#include "tools/tkbrowser/command_error.h"

namespace {

// Empty text is refused, so "" is not taken for a position, and neither is "-1". Taking unsigned
// char keeps bytes above 127 valid for isdigit.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool IsChecked(IHTMLInputElement* input) {
  VARIANT_BOOL checked = VARIANT_FALSE;
  input->get_checked(&checked);
  // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1. A failed getter leaves the
  // initial false.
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
  // The cast to unsigned makes a negative HRESULT print as eight hex digits; with "0x" and the
  // terminator that takes 11 of the 16 bytes.
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<uint32_t>(hr));
  return text;
}

ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser) {
  ComPtr<IDispatch> document;
  // Tested against S_OK rather than with FAILED, so a success code such as S_FALSE also counts as
  // no page.
  if (browser->get_Document(document.Receive()) != S_OK || !document) throw CommandError("the window has no page yet");
  ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
  if (!html) throw CommandError("the window's document is not a page");
  return html;
}

// A failed call gives an empty list, the same as a page without forms. The index in this list is
// the position by which FormOfDocument picks a form.
std::vector<ComPtr<IHTMLFormElement>> FormsOf(IHTMLDocument2* document) {
  std::vector<ComPtr<IHTMLFormElement>> forms;
  ComPtr<IHTMLElementCollection> collection;
  if (FAILED(document->get_forms(collection.Receive())) || !collection) return forms;
  for (const ComPtr<IDispatch>& item : ItemsOf(collection.Get())) {
    if (ComPtr<IHTMLFormElement> form = item.As<IHTMLFormElement>()) forms.push_back(form);
  }
  return forms;
}

std::vector<PageFrame> FramesOf(IHTMLDocument2* document) {
  std::vector<PageFrame> frames;
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.Receive())) || !all) return frames;
  for (const char* tag : {"frame", "iframe"}) {
    ComPtr<IDispatch> found;
    if (FAILED(all->tags(Variant(tag).Get(), found.Receive()))) continue;
    ComPtr<IHTMLElementCollection> elements = found.As<IHTMLElementCollection>();
    if (!elements) continue;
    for (const ComPtr<IDispatch>& element : ItemsOf(elements.Get())) {
      ComPtr<IWebBrowser2> browser = element.As<IWebBrowser2>();
      ComPtr<IHTMLFrameBase> base = element.As<IHTMLFrameBase>();
      // Skipped before it is added, so it takes up no position; FrameNamed and FormAt both count
      // positions by this list.
      if (!browser) continue;
      frames.push_back({base ? ReadText(base.Get(), &IHTMLFrameBase::get_name) : "",
                        ReadText(browser.Get(), &IWebBrowser2::get_LocationURL), browser});
    }
  }
  return frames;
}

namespace {

// The frame of `frames` that `part` names: by name, then address, then position.
const PageFrame* FrameNamed(const std::vector<PageFrame>& frames, const std::string& part) {
  // Names are tried over the whole list before any address, so a later frame's name beats an
  // earlier frame's address, and a frame named "1" beats position 1. The test for an empty part
  // keeps it from matching a nameless frame. The result points into `frames`, which must outlive
  // it.
  for (const PageFrame& frame : frames)
    if (!part.empty() && frame.name == part) return &frame;
  for (const PageFrame& frame : frames)
    if (!part.empty() && frame.address == part) return &frame;
  if (AllDigits(part) && std::stoul(part) < frames.size()) return &frames[std::stoul(part)];
  return nullptr;
}

ComPtr<IHTMLFormElement> FormOfDocument(IHTMLDocument2* document, const std::string& form) {
  std::vector<ComPtr<IHTMLFormElement>> forms = FormsOf(document);
  // Digits are a position and nothing else: "7" on a page with two forms gives null without a look
  // at the names.
  if (AllDigits(form)) {
    size_t index = std::stoul(form);
    if (index < forms.size()) return forms[index];
    return nullptr;
  }
  for (const ComPtr<IHTMLFormElement>& candidate : forms) {
    if (ReadText(candidate.Get(), &IHTMLFormElement::get_name) == form) return candidate;
  }
  return nullptr;
}

// The form that `form` names in `document` or, through a frame's path in front of it,
// in a frame's page; null when there is none. An address holds "/" itself, so every
// frame whose name, address or position starts the path is tried.
ComPtr<IHTMLFormElement> FormAt(IHTMLDocument2* document, const std::string& form) {
  // The document's own forms come first, so a form whose name holds "/" is found before the text
  // is read as a path.
  if (ComPtr<IHTMLFormElement> found = FormOfDocument(document, form)) return found;
  if (form.find('/') == std::string::npos) return nullptr;
  std::vector<PageFrame> frames = FramesOf(document);
  for (size_t i = 0; i < frames.size(); ++i) {
    for (const std::string& id : {frames[i].name, frames[i].address, std::to_string(i)}) {
      // For "main/feedback" the id "main" fits because the character at index 4 is "/", whereas
      // "mainly/x" has "l" there. The size test comes first to keep that index in range.
      if (id.empty() || form.size() <= id.size() || form.compare(0, id.size(), id) != 0 || form[id.size()] != '/')
        continue;
      ComPtr<IDispatch> object;
      // DocumentOf is not used here because it throws; a frame without a page must only drop this
      // candidate so that the others are still tried.
      if (frames[i].browser->get_Document(object.Receive()) != S_OK || !object) continue;
      ComPtr<IHTMLDocument2> page = object.As<IHTMLDocument2>();
      if (!page) continue;
      // The rest is shorter by the id and its slash, so the recursion ends. A miss goes on to the
      // next id or frame instead of failing.
      if (ComPtr<IHTMLFormElement> found = FormAt(page.Get(), form.substr(id.size() + 1))) return found;
    }
  }
  return nullptr;
}

}  // namespace

// Goes one frame deeper per round and does not go back to a shorter part once a longer one has
// matched. An empty path runs no round and gives an empty pointer.
ComPtr<IWebBrowser2> FindFrame(IHTMLDocument2* document, const std::string& path) {
  ComPtr<IHTMLDocument2> page(document);
  ComPtr<IWebBrowser2> browser;
  std::string rest = path;
  // A part is the longest start of the rest that names a frame, as addresses hold "/".
  while (!rest.empty()) {
    std::vector<PageFrame> frames = FramesOf(page.Get());
    const PageFrame* frame = nullptr;
    size_t used = rest.size();
    // For "a/b/c" this tries "a/b/c", then "a/b", then "a". When no slash is left, `used` becomes
    // 0 and the loop ends with `frame` null.
    while (used > 0 && (frame = FrameNamed(frames, rest.substr(0, used))) == nullptr) {
      size_t slash = rest.rfind('/', used - 1);
      used = slash == std::string::npos ? 0 : slash;
    }
    if (frame == nullptr)
      throw CommandError("the page has no frame \"" + rest.substr(0, rest.find('/')) + "\" (" +
                         std::to_string(frames.size()) + " frame(s))");
    // Copied out of the list because `frame` points into `frames`, which is gone after this round.
    browser = frame->browser;
    page = DocumentOf(browser.Get());
    // The extra 1 steps over the slash: "outer/inner" with 5 used leaves "inner".
    rest = used < rest.size() ? rest.substr(used + 1) : "";
  }
  return browser;
}

ComPtr<IHTMLFormElement> FindForm(IHTMLDocument2* document, const std::string& form) {
  if (ComPtr<IHTMLFormElement> found = FormAt(document, form)) return found;
  size_t forms = FormsOf(document).size();
  // Frames are counted for the message only when the name holds a slash, since only then were they
  // searched.
  size_t frames = form.find('/') == std::string::npos ? 0 : FramesOf(document).size();
  throw CommandError("the page has no form \"" + form + "\" (" + std::to_string(forms) + " form(s)" +
                     (frames > 0 ? ", " + std::to_string(frames) + " frame(s)" : "") + ")");
}

std::vector<ComPtr<IDispatch>> FieldsOf(IHTMLFormElement* form) { return ItemsOf(form); }

namespace {

// The fields of `form` whose name is `name`. The form's item by name gives its fields
// whose id or name it is (one, or a collection of several) without a walk over every
// field; those whose name it is are kept.
std::vector<ComPtr<IDispatch>> FieldsNamed(IHTMLFormElement* form, const std::string& name) {
  ComPtr<IDispatch> named;
  // Reset on failure so that both branches below see no object and the result is empty.
  if (FAILED(form->item(Variant(name).Get(), Variant().Get(), named.Receive()))) named.Reset();
  std::vector<ComPtr<IDispatch>> candidates;
  if (ComPtr<IHTMLElementCollection> several = named.As<IHTMLElementCollection>()) {
    candidates = ItemsOf(several.Get());
  } else if (named) {
    candidates.push_back(named);
  }
  std::vector<ComPtr<IDispatch>> found;
  for (const ComPtr<IDispatch>& field : candidates) {
    // A field whose id is "phone" but whose name is "tel" is dropped here when "phone" is asked
    // for.
    if (FieldName(field.Get()) == name) found.push_back(field);
  }
  return found;
}

}  // namespace

std::vector<ComPtr<IDispatch>> FindFields(IHTMLDocument2* document, const std::string& form, const std::string& field) {
  ComPtr<IHTMLFormElement> element = FindForm(document, form);
  std::vector<ComPtr<IDispatch>> found = FieldsNamed(element.Get(), field);
  if (!found.empty()) return found;
  // The last "#" splits the text, so "a#b#2" means the second field named "a#b".
  size_t mark = field.rfind('#');
  std::string number = mark == std::string::npos ? "" : field.substr(mark + 1);
  // At most eight digits keeps stoul within range. "#0" is refused because counting starts at 1.
  if (AllDigits(number) && number.size() < 9 && std::stoul(number) > 0) {
    std::string name = field.substr(0, mark);
    size_t n = std::stoul(number);
    std::vector<ComPtr<IDispatch>> named = FieldsNamed(element.Get(), name);
    // "phone#2" takes named[1]. With only one such field the message below tells how many there
    // are; with none, the general error follows.
    if (n <= named.size()) return {named[n - 1]};
    if (!named.empty())
      throw CommandError("form \"" + form + "\" has no field \"" + field + "\" (" + std::to_string(named.size()) +
                         " field(s) named \"" + name + "\")");
  }
  throw CommandError("form \"" + form + "\" has no field \"" + field + "\"");
}

// Reads the attribute through IHTMLElement, which serves every kind of field alike. A missing
// attribute does not come back as a string, so the type test turns it into "".
std::string FieldName(IDispatch* field) {
  ComPtr<IHTMLElement> element = ComPtr<IDispatch>(field).As<IHTMLElement>();
  if (!element) return "";
  BStr attribute = BStr::FromUtf8("name");
  Variant value;
  if (FAILED(element->getAttribute(attribute.Get(), 0, value.Receive())) || value->vt != VT_BSTR) return "";
  return value.Text();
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
  // HTML documents report tag names in upper case, so "BUTTON" becomes "button".
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
  return tag;
}

std::string FieldValue(IDispatch* field) {
  ComPtr<IDispatch> object(field);
  if (ComPtr<IHTMLInputElement> input = object.As<IHTMLInputElement>()) {
    std::string type = ReadText(input.Get(), &IHTMLInputElement::get_type);
    // The state is returned for these two because their value attribute stays the same whether
    // they are checked or not.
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
      // With "Red" and "Blue" selected the result is "Red, Blue"; with nothing selected it is "".
      // An option whose state can't be read counts as not selected.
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
      // A space is only noted here and written once another character follows, which drops
      // trailing ones; leading ones are dropped because `out` is still empty. "  a \n b " becomes
      // "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += static_cast<char>(c);
  }
  return out;
}

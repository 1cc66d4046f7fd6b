/*
 * Plays a user's actions on a page through its document interfaces. The field functions find their
 * target by form and field name, then ask which interfaces it has to learn what it can take.
 * FindLink flattens the window into a list of browsers, searches their pages in that order, and
 * works out which browser the link's target loads into. It only reports that browser and the
 * address; the caller does the loading. Failures leave as CommandError with a text that names the
 * field, option, text or link.
 */
#include "tools/tkbrowser/page_actions.h"

#include <algorithm>

#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/html_access.h"
#include "tools/common/words.h"

namespace {

std::string Named(const std::string& form, const std::string& field) {
  return "field \"" + field + "\" of form \"" + form + "\"";
}

// Only failing codes throw: a success code such as S_FALSE passes, so a caller that needs a result
// must also look at the output value.
void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw CommandError(what + " failed (" + HresultText(hr) + ")");
}

// findText's count that searches forward to the end of the range, as its callers give it
// when they leave the count out.
constexpr LONG kToTheRangesEnd = 1073741823;

}  // namespace

void TypeIntoField(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& text) {
  // When several fields share the name, the first one is used; front() needs a list with at least
  // one entry.
  ComPtr<IDispatch> target = FindFields(DocumentOf(browser).Get(), form, field).front();
  BStr value = BStr::FromUtf8(text);
  if (ComPtr<IHTMLInputTextElement> input = target.As<IHTMLInputTextElement>())
    return Check(input->put_value(value.Get()), "typing into the " + Named(form, field));
  if (ComPtr<IHTMLTextAreaElement> area = target.As<IHTMLTextAreaElement>())
    return Check(area->put_value(value.Get()), "typing into the " + Named(form, field));
  throw CommandError("the " + Named(form, field) + " is a " + FieldType(target.Get()) + ", which takes no text");
}

void CheckField(IWebBrowser2* browser, const std::string& form, const std::string& field, bool on) {
  ComPtr<IDispatch> target = FindFields(DocumentOf(browser).Get(), form, field).front();
  std::string type = FieldType(target.Get());
  ComPtr<IHTMLInputElement> input = target.As<IHTMLInputElement>();
  // The interface alone does not settle it, as text inputs can have it too; the type decides.
  // Radios pass as well as check boxes.
  if (!input || (type != "checkbox" && type != "radio"))
    throw CommandError("the " + Named(form, field) + " is a " + type + ", not a check box");
  Check(input->put_checked(on ? VARIANT_TRUE : VARIANT_FALSE), "checking the " + Named(form, field));
}

void SelectOption(IWebBrowser2* browser, const std::string& form, const std::string& field, const std::string& option) {
  std::vector<ComPtr<IDispatch>> fields = FindFields(DocumentOf(browser).Get(), form, field);
  if (ComPtr<IHTMLSelectElement> select = fields.front().As<IHTMLSelectElement>()) {
    // The option's text must match exactly, and the first match wins. Items that are not options
    // are passed over. A select without the option throws below and does not fall through to the
    // radio search.
    for (const ComPtr<IDispatch>& item : ItemsOf(select.Get())) {
      ComPtr<IHTMLOptionElement> candidate = item.As<IHTMLOptionElement>();
      if (candidate && ReadText(candidate.Get(), &IHTMLOptionElement::get_text) == option)
        return Check(candidate->put_selected(VARIANT_TRUE), "selecting " + QuoteValue(option));
    }
    throw CommandError("the " + Named(form, field) + " has no option " + QuoteValue(option));
  }
  // Here `option` is compared with the value attribute of each radio, not with the text shown
  // beside it. All fields of the name are tried, since the radios of a group share one.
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
  // A radio group's value is the value of its checked radio; of other fields sharing a
  // name the first is read, as the first is typed into.
  bool group = fields.size() > 1 && std::all_of(fields.begin(), fields.end(), [](const ComPtr<IDispatch>& candidate) {
                 return FieldType(candidate.Get()) == "radio";
               });
  // A lone radio is read like any other field, so it gives its checked state. With two radios of
  // values "a" and "b" and the second checked, the loop below gives "b".
  if (!group) return FieldValue(fields.front().Get());
  for (const ComPtr<IDispatch>& candidate : fields) {
    ComPtr<IHTMLInputElement> radio = candidate.As<IHTMLInputElement>();
    if (radio && FieldValue(candidate.Get()) == "on") return ReadText(radio.Get(), &IHTMLInputElement::get_value);
  }
  // A group with no radio checked reads as empty, not as an error.
  return "";
}

void SelectPageText(IWebBrowser2* browser, const std::string& text) {
  ComPtr<IHTMLDocument2> document = DocumentOf(browser);
  ComPtr<IHTMLSelectionObject> selection;
  ComPtr<IHTMLElement> body;
  if (FAILED(document->get_selection(selection.Receive())) || !selection || FAILED(document->get_body(body.Receive())))
    throw CommandError("the page's text cannot be selected");
  // What was selected goes, whether the text is found or not.
  Check(selection->empty(), "clearing the selection");
  ComPtr<IHTMLBodyElement> body_element = body.As<IHTMLBodyElement>();
  ComPtr<IHTMLTxtRange> range;
  // A body that is not a body element, such as a frameset, leaves the range null; the search is
  // then skipped and the text reported as not found.
  if (body_element) Check(body_element->createTextRange(range.Receive()), "reading the page's text");
  BStr wanted = BStr::FromUtf8(text);
  VARIANT_BOOL found = VARIANT_FALSE;
  if (range) Check(range->findText(wanted.Get(), kToTheRangesEnd, 0, &found), "finding " + QuoteValue(text));
  // This also guards the next line: `found` can be true only when there was a range to search.
  if (found == VARIANT_FALSE) throw CommandError("the page does not contain " + QuoteValue(text));
  Check(range->select(), "selecting " + QuoteValue(text));
}

namespace {

// The address and target of the first link of `document` whose text (spaces collapsed) is
// `wanted`; false when it has none. Throws for a link without an address.
bool LinkIn(IHTMLDocument2* document, const std::string& wanted, std::string* address, std::string* target) {
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.Receive())) || !all) return false;
  ComPtr<IDispatch> anchors_object;
  HRESULT hr = all->tags(Variant("a").Get(), anchors_object.Receive());
  ComPtr<IHTMLElementCollection> anchors = anchors_object.As<IHTMLElementCollection>();
  if (FAILED(hr) || !anchors) return false;
  for (const ComPtr<IDispatch>& item : ItemsOf(anchors.Get())) {
    ComPtr<IHTMLElement> element = item.As<IHTMLElement>();
    ComPtr<IHTMLAnchorElement> anchor = item.As<IHTMLAnchorElement>();
    // Only the page's side is collapsed here, so `wanted` must come in collapsed, as FindLink
    // passes it. A link shown as "Read   more" then matches "Read more".
    if (!element || !anchor || CollapseSpaces(ReadText(element.Get(), &IHTMLElement::get_innerText)) != wanted)
      continue;
    *address = ReadText(anchor.Get(), &IHTMLAnchorElement::get_href);
    // Ends the whole search: a later link with the same text is not tried.
    if (address->empty()) throw CommandError("the link " + QuoteValue(wanted) + " has no address");
    *target = ReadText(anchor.Get(), &IHTMLAnchorElement::get_target);
    return true;
  }
  return false;
}

// A browser of the window and the browser of the page that holds its frame (itself for
// the top level).
struct FramedBrowser {
  ComPtr<IWebBrowser2> browser;
  ComPtr<IWebBrowser2> parent;
};

// `start` and, depth first in document order, the frames below it.
void CollectBrowsers(const FramedBrowser& start, std::vector<FramedBrowser>* out) {
  // Added before its document is read, so a browser without a page is still listed, and the first
  // entry is the top level. A top page with frames A and B, where A holds A1, gives top, A, A1, B.
  out->push_back(start);
  ComPtr<IDispatch> object;
  // Compared with S_OK because a browser without a document can answer with another success code.
  if (start.browser->get_Document(object.Receive()) != S_OK || !object) return;
  ComPtr<IHTMLDocument2> document = object.As<IHTMLDocument2>();
  if (!document) return;
  for (const PageFrame& frame : FramesOf(document.Get())) CollectBrowsers({frame.browser, start.browser}, out);
}

// The browser that a link of `from` with `target` loads into.
ComPtr<IWebBrowser2> TargetBrowser(const std::vector<FramedBrowser>& browsers, const FramedBrowser& from,
                                   const std::string& target, const std::string& text) {
  if (target.empty() || target == "_self") return from.browser;
  // For a link in the top page this is the top level itself, since FindLink enters it as its own
  // parent.
  if (target == "_parent") return from.parent;
  if (target == "_top") return browsers.front().browser;
  for (const FramedBrowser& candidate : browsers) {
    // The top level is its own parent in the list and is no frame of that page, so it has no frame
    // name to compare.
    if (candidate.browser == browsers.front().browser) continue;
    ComPtr<IDispatch> object;
    // A frame's name is that of its element in the page above it.
    if (candidate.parent->get_Document(object.Receive()) != S_OK || !object) continue;
    ComPtr<IHTMLDocument2> above = object.As<IHTMLDocument2>();
    if (!above) continue;
    // The page above may hold several frames: the browser comparison picks out the candidate's own
    // entry, and only then does its name count.
    for (const PageFrame& frame : FramesOf(above.Get()))
      if (frame.browser == candidate.browser && frame.name == target) return candidate.browser;
  }
  throw CommandError("the link " + QuoteValue(text) + " opens in a new window named " + QuoteValue(target) +
                     ", which tkbrowser does not open");
}

}  // namespace

LinkLoad FindLink(IWebBrowser2* top, const std::string& text, const std::string& frame) {
  std::vector<FramedBrowser> browsers;
  CollectBrowsers({ComPtr<IWebBrowser2>(top), ComPtr<IWebBrowser2>(top)}, &browsers);
  ComPtr<IWebBrowser2> only = frame.empty() ? nullptr : FindFrame(DocumentOf(top).Get(), frame);
  std::string wanted = CollapseSpaces(text);
  for (const FramedBrowser& candidate : browsers) {
    // Limits the search to the named frame's own page; frames nested inside it are not searched.
    if (only && candidate.browser != only) continue;
    ComPtr<IDispatch> object;
    // A browser without a document is passed over, so one empty frame does not stop the search in
    // the others.
    if (candidate.browser->get_Document(object.Receive()) != S_OK || !object) continue;
    ComPtr<IHTMLDocument2> document = object.As<IHTMLDocument2>();
    std::string address, target;
    // The full list goes along even when the search was limited to one frame, because the target
    // may name a frame anywhere in the window.
    if (document && LinkIn(document.Get(), wanted, &address, &target))
      return {TargetBrowser(browsers, candidate, target, text), address};
  }
  if (only) throw CommandError("the frame " + QuoteValue(frame) + " has no link " + QuoteValue(text));
  throw CommandError("the page has no link " + QuoteValue(text));
}

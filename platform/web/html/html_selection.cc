/*
 * Implements the selection object and the text ranges handed to COM callers, both working on the
 * document's model. HtmlSelection holds no boundaries and asks the model on each call, while
 * HtmlTextRange keeps its own pair, copied when it is made. A range changes the model's selection
 * only through select, and for a moment while its text or markup is read. MakeSelection and
 * MakeTextRange create the objects, and createRange uses the latter to turn the current selection
 * into a range.
 */
#include "platform/web/html/html_selection.h"

#include "platform/base/text.h"
#include "platform/web/dom/text_range.h"
#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_element.h"

namespace {

using enum ValueKind;
using enum Direction;

constexpr MethodDescription kSelectionGets[] = {
    {"createRange", 1001, {}, kDispatch},
    {"empty", 1002, {}},
    {"type", 1004, {}, kBstr},
};
constexpr MethodAdapter kSelectionAdapters[] = {
    AdaptHtml<&IHTMLSelectionObject::createRange>(),
    AdaptHtml<&IHTMLSelectionObject::empty>(),
    AdaptHtml<&IHTMLSelectionObject::get_type>(),
};
constexpr InterfaceDescription kSelectionDescription{"IHTMLSelectionObject", IHTMLSelectionObject::kIid,
                                                     kSelectionGets};
constexpr InterfaceDescription kSelectionPuts{"IHTMLSelectionObject", IHTMLSelectionObject::kIid, {}};
constexpr DescribedInterface kSelectionDescribed{kSelectionDescription, kSelectionAdapters, kSelectionPuts, {}};

constexpr ParameterDescription kMoveToElementParams[] = {{"element", kDispatch, kIn, &IHTMLElement::kIid}};
constexpr MethodDescription kRangeGets[] = {
    {"htmlText", 1003, {}, kBstr},
    {"text", 1004, {}, kBstr},
    {"moveToElementText", 2008, kMoveToElementParams},
};
constexpr MethodAdapter kRangeAdapters[] = {
    AdaptHtml<&IHTMLTxtRange::get_htmlText>(),
    AdaptHtml<&IHTMLTxtRange::get_text>(),
    AdaptHtml<&IHTMLTxtRange::moveToElementText>(),
};
constexpr InterfaceDescription kRangeDescription{"IHTMLTxtRange", IHTMLTxtRange::kIid, kRangeGets};
constexpr InterfaceDescription kRangePuts{"IHTMLTxtRange", IHTMLTxtRange::kIid, {}};
constexpr DescribedInterface kRangeDescribed{kRangeDescription, kRangeAdapters, kRangePuts, {}};

// A collapsed range counts as empty, and so does one whose end comes before its start. The null
// test comes first so that KeyOf is not asked about a missing start node.
bool IsEmpty(const Boundary& start, const Boundary& end) {
  return start.node == nullptr || !(KeyOf(start) < KeyOf(end));
}

class HtmlTextRange final : public HtmlDispatchObject<HtmlTextRange, IHTMLTxtRange> {
 public:
  HtmlTextRange(HtmlDocument& document, Boundary start, Boundary end)
      : document_(&document), model_(document.model()), start_(start), end_(end) {}

  size_t DispatchTargets(DispatchTarget* targets) {
    targets[0] = {&kRangeDescribed, static_cast<IHTMLTxtRange*>(this)};
    return 1;
  }

  HRESULT get_htmlText(BSTR* p) override {
    return Read(p, [](const Document& model) { return model.SelectionHtml(); });
  }
  HRESULT get_text(BSTR* p) override {
    return Read(p, [](const Document& model) { return model.SelectionText(); });
  }
  HRESULT moveToElementText(IHTMLElement* element) override {
    ComPtr<HtmlElement> ours = OurObject<HtmlElement>(element);
    // The boundaries must lie in model_, so an element of another document is refused, as is an
    // object OurObject does not recognise. The range then stays as it was.
    if (!ours || &ours->node().OwnerDocument() != model_.get()) return E_INVALIDARG;
    const Node& node = ours->node();
    start_ = {&node, 0};
    // Offsets count children: an element with three runs from 0 to 3. One without children runs
    // from 0 to 0, which IsEmpty treats as empty.
    end_ = {&node, node.Children().size()};
    return S_OK;
  }
  HRESULT findText(BSTR text, LONG, LONG, VARIANT_BOOL* success) override {
    if (success == nullptr) return E_POINTER;
    Boundary start, end;
    // The match goes into locals first, so a failed search leaves the range untouched. A hit
    // narrows the range to the match, and a repeated call starts from those new boundaries.
    bool found = !IsEmpty(start_, end_) &&
                 model_->FindText(Utf16ToUtf8(BstrView(text)), start_, end_, &start, &end);
    if (found) {
      start_ = start;
      end_ = end;
    }
    *success = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT select() override {
    model_->SetSelection(start_, end_);
    return S_OK;
  }

 private:
  // The model renders a stretch as text or markup only as its selection, so the range is
  // made the selection for the moment of reading and the user's selection put back.
  template <class Render>
  HRESULT Read(BSTR* p, Render render) {
    if (p == nullptr) return E_POINTER;
    std::string text;
    // An empty range leaves the selection alone and yields an empty string with S_OK.
    if (!IsEmpty(start_, end_)) {
      Document& model = *model_;
      bool had = model.HasSelection();
      // Copied before SetSelection replaces them. They are put back only if there was a selection;
      // otherwise it is cleared again.
      Boundary old_start = model.SelectionStart(), old_end = model.SelectionEnd();
      model.SetSelection(start_, end_);
      text = render(model);
      if (had) model.SetSelection(old_start, old_end);
      else model.ClearSelection();
    }
    *p = SysAllocStringUtf8(text);
    return S_OK;
  }

  ComPtr<HtmlDocument> document_;
  // Shared ownership keeps the model alive as long as the range, whose boundaries point to nodes
  // in it.
  std::shared_ptr<Document> model_;
  Boundary start_;
  Boundary end_;
};

class HtmlSelection final : public HtmlDispatchObject<HtmlSelection, IHTMLSelectionObject> {
 public:
  explicit HtmlSelection(HtmlDocument& document) : document_(&document) {}

  size_t DispatchTargets(DispatchTarget* targets) {
    targets[0] = {&kSelectionDescribed, static_cast<IHTMLSelectionObject*>(this)};
    return 1;
  }

  HRESULT createRange(IDispatch** range) override {
    if (range == nullptr) return E_POINTER;
    const Document& model = *document_->model();
    Boundary start, end;
    // Without a selection a range is still made, from default boundaries. The range gets copies,
    // so later changes of the selection do not move it.
    if (model.HasSelection()) {
      start = model.SelectionStart();
      end = model.SelectionEnd();
    }
    ComPtr<IHTMLTxtRange> made;
    HRESULT hr = MakeTextRange(*document_.Get(), start, end, made.Receive());
    *range = made.Detach();
    return hr;
  }
  HRESULT empty() override {
    document_->model()->ClearSelection();
    return S_OK;
  }
  HRESULT get_type(BSTR* p) override {
    if (p == nullptr) return E_POINTER;
    const Document& model = *document_->model();
    // A selection whose ends coincide reports None, just like no selection at all.
    bool text = model.HasSelection() && !IsEmpty(model.SelectionStart(), model.SelectionEnd());
    *p = SysAllocStringView(text ? u"Text" : u"None");
    return S_OK;
  }

 private:
  ComPtr<HtmlDocument> document_;
};

}  // namespace

// Detach passes the reference to the caller, who must release it; the object in turn holds a
// reference to the document.
HRESULT MakeSelection(HtmlDocument& document, IHTMLSelectionObject** result) {
  if (result == nullptr) return E_POINTER;
  *result = MakeComObject<HtmlSelection>(document).Detach();
  return S_OK;
}

HRESULT MakeTextRange(HtmlDocument& document, Boundary start, Boundary end, IHTMLTxtRange** result) {
  if (result == nullptr) return E_POINTER;
  *result = MakeComObject<HtmlTextRange>(document, start, end).Detach();
  return S_OK;
}

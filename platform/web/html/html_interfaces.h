// The page's document object model as COM interfaces: the document, element collections,
// elements and their kinds (forms and fields, frames, images, anchors, embedded objects,
// parameters), the selection and its text range. What the document object answers besides
// (saving to a file, loading itself from a URL moniker as the hidden document does, and
// reporting its ready state to property sinks) is in platform/com/persistence.h.
//
// Every interface has its usual IID and method order. The members this platform serves have
// pure declarations here and real bodies in the document objects; every other member keeps
// its vtable slot and answers E_NOTIMPL. The dual interfaces also answer IDispatch by name
// for the members served.
//
// The objects live on the thread of the window that shows the page, like the document model
// under them, which is not thread-safe.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/persistence.h"

// An incomplete type is enough, as it is only passed by pointer, to write and writeln.
struct SAFEARRAY;

// Declared ahead because the interfaces name one another: IHTMLDocument2 hands out elements and
// collections that are defined after it.
struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLFormElement;
struct IHTMLSelectionObject;
struct IHTMLTxtRange;
// Interfaces named by members that answer E_NOTIMPL; never defined here.
struct IHTMLFramesCollection2;
// Pointers to these fill out the signatures, so the slots keep their usual parameters without the
// types being defined.
struct IHTMLLocation;
struct IHTMLWindow2;
struct IHTMLStyle;
struct IHTMLStyleSheet;
struct IHTMLStyleSheetsCollection;
struct IHTMLFiltersCollection;

// Stands where a declaration would have its semicolon and gives the member a body. That body does
// not touch the out parameters: after get_Script returns E_NOTIMPL, *p is what the caller left in
// it, so the HRESULT must be tested first.
#define HTML_NOT_IMPLEMENTED \
  { return E_NOTIMPL; }
// A VARIANT-valued property (event handlers, colours, sizes): its put and get slots.
#define HTML_EVENT_PROPERTY(name)                          \
  virtual HRESULT put_##name(VARIANT v) HTML_NOT_IMPLEMENTED \
  virtual HRESULT get_##name(VARIANT* p) HTML_NOT_IMPLEMENTED

// The id that IPropertyNotifySink::OnChanged carries when an object's ready state changes. The
// call brings the id alone, so a sink reads the new state from the object. The standard OLE ids
// are negative, which keeps them apart from an interface's own ids, such as 1005 for an image's
// href.
constexpr DISPID DISPID_READYSTATE = -525;

// ---- Document ----

struct IHTMLDocument : IDispatch {
  // A static member takes no vtable slot and no room in the object, so it can sit in the interface
  // without changing its binary layout.
  static constexpr IID kIid = {0x626FC520, 0xA41E, 0x11CF, {0xA7, 0x31, 0x00, 0xA0, 0xC9, 0x08, 0x26, 0x37}};
  using Base = IDispatch;
  // The usual three methods of IUnknown and four of IDispatch come first, so this is slot 7
  // counting from 0, and get_all, the first member of IHTMLDocument2, is slot 8.
  virtual HRESULT get_Script(IDispatch** p) HTML_NOT_IMPLEMENTED
};

// Extends IHTMLDocument, so one vtable pointer can serve for both interfaces and for IDispatch. A
// pure member here has to be overridden before an object can be made, while one with the E_NOTIMPL
// body can be left alone; making such a member pure therefore breaks the build of a class that
// does not supply it.
struct IHTMLDocument2 : IHTMLDocument {
  static constexpr IID kIid = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
  using Base = IHTMLDocument;
  // Every element in document order.
  virtual HRESULT get_all(IHTMLElementCollection** p) = 0;
  // Typed as a plain element. The body's own interface, IHTMLBodyElement, is not derived from
  // IHTMLElement, so a caller reaches createTextRange through QueryInterface and not by a cast.
  virtual HRESULT get_body(IHTMLElement** p) = 0;
  // Of the ready-made collections only get_all and get_forms are served. Images or links can be
  // had by taking get_all and asking its tags for the tag name.
  virtual HRESULT get_activeElement(IHTMLElement** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_images(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_applets(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_links(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_forms(IHTMLElementCollection** p) = 0;
  // These two slots lie between get_forms and get_title. Without them get_title and what follows
  // would move up by two, and a caller using the usual interface would land in the wrong method.
  virtual HRESULT get_anchors(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_title(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_title(BSTR* p) = 0;
  // Three slots that are not served, between get_title and get_selection.
  virtual HRESULT get_scripts(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_designMode(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_designMode(BSTR* p) HTML_NOT_IMPLEMENTED
  // Always an object; its type is "None" when nothing is selected.
  virtual HRESULT get_selection(IHTMLSelectionObject** p) = 0;
  // "uninitialized", "loading" or "complete".
  virtual HRESULT get_readyState(BSTR* p) = 0;
  // Seventeen slots separate get_readyState from get_URL: three collections, two for each of the
  // five colours, then the referrer, location, last change and put_URL.
  virtual HRESULT get_frames(IHTMLFramesCollection2** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_embeds(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_plugins(IHTMLElementCollection** p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(alinkColor)
  HTML_EVENT_PROPERTY(bgColor)
  HTML_EVENT_PROPERTY(fgColor)
  HTML_EVENT_PROPERTY(linkColor)
  HTML_EVENT_PROPERTY(vlinkColor)
  virtual HRESULT get_referrer(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_location(IHTMLLocation** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_lastModified(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_URL(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_URL(BSTR* p) = 0;
  // No member from here to the end of the interface is served. The address can be read but not
  // set, the cookie can be neither read nor set, and the write, open and command methods change
  // nothing. The query commands leave *pfRet alone when they answer E_NOTIMPL, so it must not be
  // read as a "no".
  virtual HRESULT put_domain(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_domain(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_cookie(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_cookie(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_expando(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_expando(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_charset(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_charset(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_defaultCharset(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultCharset(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_mimeType(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileSize(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileCreatedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileModifiedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileUpdatedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_security(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_protocol(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_nameProp(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT write(SAFEARRAY* psarray) HTML_NOT_IMPLEMENTED
  virtual HRESULT writeln(SAFEARRAY* psarray) HTML_NOT_IMPLEMENTED
  virtual HRESULT open(BSTR url, VARIANT name, VARIANT features, VARIANT replace,
                       IDispatch** pomWindowResult) HTML_NOT_IMPLEMENTED
  virtual HRESULT close() HTML_NOT_IMPLEMENTED
  virtual HRESULT clear() HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandSupported(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandState(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandIndeterm(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandText(BSTR cmdID, BSTR* pcmdText) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandValue(BSTR cmdID, VARIANT* pcmdValue) HTML_NOT_IMPLEMENTED
  virtual HRESULT execCommand(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT execCommandShowHelp(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT createElement(BSTR eTag, IHTMLElement** newElem) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onhelp)
  HTML_EVENT_PROPERTY(onclick)
  HTML_EVENT_PROPERTY(ondblclick)
  HTML_EVENT_PROPERTY(onkeyup)
  HTML_EVENT_PROPERTY(onkeydown)
  HTML_EVENT_PROPERTY(onkeypress)
  HTML_EVENT_PROPERTY(onmouseup)
  HTML_EVENT_PROPERTY(onmousedown)
  HTML_EVENT_PROPERTY(onmousemove)
  HTML_EVENT_PROPERTY(onmouseout)
  HTML_EVENT_PROPERTY(onmouseover)
  HTML_EVENT_PROPERTY(onreadystatechange)
  HTML_EVENT_PROPERTY(onafterupdate)
  HTML_EVENT_PROPERTY(onrowexit)
  HTML_EVENT_PROPERTY(onrowenter)
  HTML_EVENT_PROPERTY(ondragstart)
  HTML_EVENT_PROPERTY(onselectstart)
  virtual HRESULT elementFromPoint(LONG x, LONG y, IHTMLElement** elementHit) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_parentWindow(IHTMLWindow2** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_styleSheets(IHTMLStyleSheetsCollection** p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onbeforeupdate)
  HTML_EVENT_PROPERTY(onerrorupdate)
  virtual HRESULT toString(BSTR* String) HTML_NOT_IMPLEMENTED
  virtual HRESULT createStyleSheet(BSTR bstrHref, LONG lIndex, IHTMLStyleSheet** ppnewStyleSheet) HTML_NOT_IMPLEMENTED
};

// ---- Collections and elements ----

struct IHTMLElementCollection : IDispatch {
  // From this interface to IHTMLParamElement the IIDs differ only in their first field, 0x3050F21F
  // here and 0x3050F1FF for IHTMLElement. A copied line with that field unchanged would give two
  // interfaces one identity, and QueryInterface could not tell them apart.
  static constexpr IID kIid = {0x3050F21F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The length is read-only: callers can count a collection but not cut or extend it.
  virtual HRESULT toString(BSTR* String) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_length(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_length(LONG* p) = 0;
  // There is no enumerator, so a caller walks the collection by position: with a length of 3, item
  // is asked for VT_I4 0, 1 and 2. A null object is to be tested for besides the HRESULT, as a
  // miss is S_OK.
  virtual HRESULT get__newEnum(IUnknown** p) HTML_NOT_IMPLEMENTED
  // name VT_I4: the element at that position (null past the end).
  // name VT_BSTR: the elements whose id or name it is; with index VT_I4 the index-th of
  // them, otherwise the only one or a collection of them. Not found: S_OK with null.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) = 0;
  // The elements of a tag name (VT_BSTR), as a collection.
  virtual HRESULT tags(VARIANT tagName, IDispatch** pdisp) = 0;
};

// The members common to elements of every kind. The interfaces for one kind, such as
// IHTMLInputElement, derive from IDispatch and not from this one, so each has a vtable of its own
// and QueryInterface is the way from one to the other.
struct IHTMLElement : IDispatch {
  static constexpr IID kIid = {0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Attributes can be read but not written through this interface. A field is changed through the
  // interface of its kind instead, with put_value or put_status.
  virtual HRESULT setAttribute(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) HTML_NOT_IMPLEMENTED
  // The attribute's value as VT_BSTR, or VT_NULL when the element has none.
  virtual HRESULT getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) = 0;
  // Of the members from here to get_id only get_id is served. The class name has a getter too, but
  // it answers E_NOTIMPL.
  virtual HRESULT removeAttribute(BSTR strAttributeName, LONG lFlags, VARIANT_BOOL* pfSuccess) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_className(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_className(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_id(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_id(BSTR* p) = 0;
  // Upper case ("DIV").
  virtual HRESULT get_tagName(BSTR* p) = 0;
  // This is the way up the tree and get_all the way down; get_children and get_offsetParent are
  // not served.
  virtual HRESULT get_parentElement(IHTMLElement** p) = 0;
  // Twenty-three slots up to get_document: the style, then a put and a get for each of eleven
  // events. The events are not in the order of IHTMLDocument2, which has onkeyup before onkeydown,
  // so neither list can be copied over the other.
  virtual HRESULT get_style(IHTMLStyle** p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onhelp)
  HTML_EVENT_PROPERTY(onclick)
  HTML_EVENT_PROPERTY(ondblclick)
  HTML_EVENT_PROPERTY(onkeydown)
  HTML_EVENT_PROPERTY(onkeyup)
  HTML_EVENT_PROPERTY(onkeypress)
  HTML_EVENT_PROPERTY(onmouseout)
  HTML_EVENT_PROPERTY(onmouseover)
  HTML_EVENT_PROPERTY(onmousemove)
  HTML_EVENT_PROPERTY(onmousedown)
  HTML_EVENT_PROPERTY(onmouseup)
  // The document object (IHTMLDocument2) the element belongs to.
  virtual HRESULT get_document(IDispatch** p) = 0;
  // From here to put_innerHTML nothing is served. In particular an element does not tell its
  // offsets or its size, and contains gives no result, so a caller that needs to know whether one
  // element holds another climbs with get_parentElement.
  virtual HRESULT put_title(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_title(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_language(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_language(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onselectstart)
  virtual HRESULT scrollIntoView(VARIANT varargStart) HTML_NOT_IMPLEMENTED
  virtual HRESULT contains(IHTMLElement* pChild, VARIANT_BOOL* pfResult) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_sourceIndex(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_recordNumber(VARIANT* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_lang(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_lang(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_offsetLeft(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_offsetTop(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_offsetWidth(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_offsetHeight(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_offsetParent(IHTMLElement** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_innerHTML(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_innerHTML(BSTR* p) = 0;
  // The text and markup getters are served and their setters are not, so the page's content cannot
  // be replaced through an element.
  virtual HRESULT put_innerText(BSTR v) HTML_NOT_IMPLEMENTED
  // As rendered, lines ending in CR LF.
  virtual HRESULT get_innerText(BSTR* p) = 0;
  // The outer markup has the element's own tag around what get_innerHTML gives: for a B element
  // that holds the letter x, the inner markup is x alone and the outer one is x inside the B tags.
  virtual HRESULT put_outerHTML(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_outerHTML(BSTR* p) = 0;
  // A caller after the text uses get_innerText, as get_outerText is not served. Nor is click, so a
  // button cannot be pressed from here. Near the end, get_children and get_all differ in depth as
  // well as in being served: get_all also takes in the elements nested further down.
  virtual HRESULT put_outerText(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_outerText(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT insertAdjacentHTML(BSTR where, BSTR html) HTML_NOT_IMPLEMENTED
  virtual HRESULT insertAdjacentText(BSTR where, BSTR text) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_parentTextEdit(IHTMLElement** p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_isTextEdit(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT click() HTML_NOT_IMPLEMENTED
  virtual HRESULT get_filters(IHTMLFiltersCollection** p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(ondragstart)
  virtual HRESULT toString(BSTR* String) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onbeforeupdate)
  HTML_EVENT_PROPERTY(onafterupdate)
  HTML_EVENT_PROPERTY(onerrorupdate)
  HTML_EVENT_PROPERTY(onrowexit)
  HTML_EVENT_PROPERTY(onrowenter)
  HTML_EVENT_PROPERTY(ondatasetchanged)
  HTML_EVENT_PROPERTY(ondataavailable)
  HTML_EVENT_PROPERTY(ondatasetcomplete)
  HTML_EVENT_PROPERTY(onfilterchange)
  virtual HRESULT get_children(IDispatch** p) HTML_NOT_IMPLEMENTED
  // The elements under this one, in document order (an IHTMLElementCollection).
  virtual HRESULT get_all(IDispatch** p) = 0;
};

// Reached by QueryInterface from the element that IHTMLDocument2::get_body gives. Its one served
// member is the last, the start of the path to a text search: createTextRange, then findText on
// the range, then select to show the match.
struct IHTMLBodyElement : IDispatch {
  static constexpr IID kIid = {0x3050F1D8, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The slots down to get_onbeforeunload number 34 and are there to hold createTextRange in its
  // place. After the seven of IUnknown and IDispatch that puts it in slot 41, counting from 0.
  virtual HRESULT put_background(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_background(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_bgProperties(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_bgProperties(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(leftMargin)
  HTML_EVENT_PROPERTY(topMargin)
  HTML_EVENT_PROPERTY(rightMargin)
  HTML_EVENT_PROPERTY(bottomMargin)
  virtual HRESULT put_noWrap(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_noWrap(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(bgColor)
  HTML_EVENT_PROPERTY(text)
  HTML_EVENT_PROPERTY(link)
  HTML_EVENT_PROPERTY(vLink)
  HTML_EVENT_PROPERTY(aLink)
  HTML_EVENT_PROPERTY(onload)
  HTML_EVENT_PROPERTY(onunload)
  virtual HRESULT put_scroll(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_scroll(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onselect)
  HTML_EVENT_PROPERTY(onbeforeunload)
  // A range over the body's contents.
  virtual HRESULT createTextRange(IHTMLTxtRange** range) = 0;
};

// ---- Selection ----

struct IHTMLSelectionObject : IDispatch {
  // Comes from IHTMLDocument2::get_selection. To read the selected text a caller takes
  // createRange, which is typed IDispatch, asks the result for IHTMLTxtRange and calls get_text.
  // In the other direction a range becomes the selection through its select.
  static constexpr IID kIid = {0x3050F25A, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // An IHTMLTxtRange over the selection as it is now (empty without one).
  virtual HRESULT createRange(IDispatch** range) = 0;
  // Clears the selection.
  virtual HRESULT empty() = 0;
  // Not the same as empty: in the usual interface empty drops the selection and leaves the page as
  // it is, while clear deletes what is selected.
  virtual HRESULT clear() HTML_NOT_IMPLEMENTED
  // "Text" or "None".
  virtual HRESULT get_type(BSTR* p) = 0;
};

// A stretch of the page that can be read, searched and selected. The served methods that move it
// are findText and moveToElementText. Because a match narrows the range to itself, the next
// findText looks only inside that match: over "one two one", finding "two" and then "one" ends in
// VARIANT_FALSE. Another search of the whole text needs the range spread again with
// moveToElementText, or a new one from createTextRange.
struct IHTMLTxtRange : IDispatch {
  static constexpr IID kIid = {0x3050F220, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The markup of the fragment: every element the range touches, with its part of the text.
  virtual HRESULT get_htmlText(BSTR* p) = 0;
  // The text can be read and not replaced; the same goes for the markup, as pasteHTML is not
  // served either.
  virtual HRESULT put_text(BSTR v) HTML_NOT_IMPLEMENTED
  // As rendered, lines ending in CR LF.
  virtual HRESULT get_text(BSTR* p) = 0;
  // The ends cannot be moved by characters or words, and there is no copy of a range: duplicate,
  // collapse, expand and the three move methods are not served. A caller that wants to keep its
  // range while searching therefore makes a second one before it calls findText.
  virtual HRESULT parentElement(IHTMLElement** parent) HTML_NOT_IMPLEMENTED
  virtual HRESULT duplicate(IHTMLTxtRange** Duplicate) HTML_NOT_IMPLEMENTED
  virtual HRESULT inRange(IHTMLTxtRange* Range, VARIANT_BOOL* InRange) HTML_NOT_IMPLEMENTED
  virtual HRESULT isEqual(IHTMLTxtRange* Range, VARIANT_BOOL* IsEqual) HTML_NOT_IMPLEMENTED
  virtual HRESULT scrollIntoView(VARIANT_BOOL fStart) HTML_NOT_IMPLEMENTED
  virtual HRESULT collapse(VARIANT_BOOL Start) HTML_NOT_IMPLEMENTED
  virtual HRESULT expand(BSTR Unit, VARIANT_BOOL* Success) HTML_NOT_IMPLEMENTED
  virtual HRESULT move(BSTR Unit, LONG Count, LONG* ActualCount) HTML_NOT_IMPLEMENTED
  virtual HRESULT moveStart(BSTR Unit, LONG Count, LONG* ActualCount) HTML_NOT_IMPLEMENTED
  virtual HRESULT moveEnd(BSTR Unit, LONG Count, LONG* ActualCount) HTML_NOT_IMPLEMENTED
  // Makes the range the document's selection.
  virtual HRESULT select() = 0;
  // The slot stands between select and moveToElementText. Those two work as a pair the other way
  // round: spanning an element does not itself select it, so select comes after.
  virtual HRESULT pasteHTML(BSTR html) HTML_NOT_IMPLEMENTED
  // Makes the range span the element's contents.
  virtual HRESULT moveToElementText(IHTMLElement* element) = 0;
  // Two ranges can be neither joined at their ends nor compared, and inRange and isEqual above
  // give no answer either.
  virtual HRESULT setEndPoint(BSTR how, IHTMLTxtRange* SourceRange) HTML_NOT_IMPLEMENTED
  virtual HRESULT compareEndPoints(BSTR how, IHTMLTxtRange* SourceRange, LONG* ret) HTML_NOT_IMPLEMENTED
  // Looks for String inside the range, from its start forward, as find-in-page does: ASCII
  // letters match without regard to case and any run of whitespace matches any other
  // (count and Flags are not used). Found: the range spans the first match and *Success
  // is VARIANT_TRUE; else the range stays and *Success is VARIANT_FALSE. E_POINTER without
  // Success.
  virtual HRESULT findText(BSTR String, LONG count, LONG Flags, VARIANT_BOOL* Success) = 0;
  // The served part ends with findText. As bookmarks are not served, a position cannot be saved as
  // a string and restored; a caller has to hold on to the range object. The command methods repeat
  // those of IHTMLDocument2 and are not served there either.
  virtual HRESULT moveToPoint(LONG x, LONG y) HTML_NOT_IMPLEMENTED
  virtual HRESULT getBookmark(BSTR* Boolmark) HTML_NOT_IMPLEMENTED
  virtual HRESULT moveToBookmark(BSTR Bookmark, VARIANT_BOOL* Success) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandSupported(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandState(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandIndeterm(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandText(BSTR cmdID, BSTR* pcmdText) HTML_NOT_IMPLEMENTED
  virtual HRESULT queryCommandValue(BSTR cmdID, VARIANT* pcmdValue) HTML_NOT_IMPLEMENTED
  virtual HRESULT execCommand(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
  virtual HRESULT execCommandShowHelp(BSTR cmdID, VARIANT_BOOL* pfRet) HTML_NOT_IMPLEMENTED
};

// ---- Forms and fields ----

struct IHTMLFormElement : IDispatch {
  // A form is also the collection of its fields: get_elements gives the form back, and get_length
  // and item work on it directly.
  static constexpr IID kIid = {0x3050F1F7, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The address can be read but not redirected through this interface.
  virtual HRESULT put_action(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute.
  virtual HRESULT get_action(BSTR* p) = 0;
  // The encoding is not served, so a caller that builds the request itself learns the address and
  // the method from here but not how the body is to be encoded.
  virtual HRESULT put_dir(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_dir(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_encoding(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_encoding(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_method(BSTR v) HTML_NOT_IMPLEMENTED
  // Lower case, "get" by default.
  virtual HRESULT get_method(BSTR* p) = 0;
  // The form itself, which is the collection of its fields.
  virtual HRESULT get_elements(IDispatch** p) = 0;
  // The target is not served for a form, though it is for an anchor, in
  // IHTMLAnchorElement::get_target.
  virtual HRESULT put_target(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_target(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // A caller can find the fields and fill them in, but submit and reset answer E_NOTIMPL, so the
  // form cannot be sent or restored through this interface.
  HTML_EVENT_PROPERTY(onsubmit)
  HTML_EVENT_PROPERTY(onreset)
  virtual HRESULT submit() HTML_NOT_IMPLEMENTED
  virtual HRESULT reset() HTML_NOT_IMPLEMENTED
  virtual HRESULT put_length(LONG v) HTML_NOT_IMPLEMENTED
  // The number of fields.
  virtual HRESULT get_length(LONG* p) = 0;
  // Without an enumerator the fields are taken by position, from 0 up to one less than get_length.
  virtual HRESULT get__newEnum(IUnknown** p) HTML_NOT_IMPLEMENTED
  // As IHTMLElementCollection::item over the fields.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) = 0;
  // Served by IHTMLElementCollection but not here. A caller that wants one kind of field goes
  // through item and asks each object for the interface of that kind.
  virtual HRESULT tags(VARIANT tagName, IDispatch** pdisp) HTML_NOT_IMPLEMENTED
};

// Answered by every input element.
struct IHTMLInputElement : IDispatch {
  // HtmlInputElement answers this IID for every type, and one of IHTMLInputTextElement and
  // IHTMLOptionButtonElement besides. A caller that does not know the type can start here and read
  // get_type.
  static constexpr IID kIid = {0x3050F5D2, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Not served, so nothing in this interface changes the type by which HtmlInputElement chooses
  // its narrower interface.
  virtual HRESULT put_type(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_type(BSTR* p) = 0;
  // Declared with the same signature in IHTMLInputTextElement and IHTMLOptionButtonElement, so a
  // single method of HtmlInputElement overrides all three. Changing the signature in one place
  // would leave that slot pure and the class abstract.
  virtual HRESULT put_value(BSTR v) = 0;
  // HtmlInputElement reads this from the node's value for every type, check boxes included;
  // whether a box is checked is in get_status.
  virtual HRESULT get_value(BSTR* p) = 0;
  // The name can be read but not changed.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // Checked (check boxes and radios).
  virtual HRESULT put_status(VARIANT_BOOL v) = 0;
  // In HtmlInputElement the getter answers for every type, while the setter gives E_NOTIMPL unless
  // the input is an option button. A successful read is thus no sign that the state can be set.
  virtual HRESULT get_status(VARIANT_BOOL* p) = 0;
  // Neither slot is served, so a caller cannot learn from here that a field is disabled; it gets
  // E_NOTIMPL, not VARIANT_FALSE.
  virtual HRESULT put_disabled(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_disabled(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  // The field's form, or null.
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
  // Nothing is served from here to put_defaultChecked and its getter. The length limit cannot be
  // read before put_value is called, and the default value and default check state are not told
  // apart from the current ones. A text range comes from the body or the selection, as
  // createTextRange is refused here.
  virtual HRESULT put_size(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_size(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_maxLength(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_maxLength(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT select() HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onchange)
  HTML_EVENT_PROPERTY(onselect)
  virtual HRESULT put_defaultValue(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultValue(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_readOnly(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_readOnly(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT createTextRange(IHTMLTxtRange** range) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_indeterminate(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_indeterminate(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_defaultChecked(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultChecked(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_checked(VARIANT_BOOL v) = 0;
  // The same state as get_status under another name: HtmlInputElement forwards both checked
  // accessors to the status ones, so a change to those reaches both.
  virtual HRESULT get_checked(VARIANT_BOOL* p) = 0;
  // The border pair is written out but has the shape that HTML_EVENT_PROPERTY gives: a put and a
  // get of a VARIANT. The alternative text is not served for an image input, though
  // IHTMLImgElement serves it for an image.
  virtual HRESULT put_border(VARIANT v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_border(VARIANT* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_vspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_vspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_hspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_alt(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_alt(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_src(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute (image inputs).
  virtual HRESULT get_src(BSTR* p) = 0;
  // get_src was the last served member. Width and height are LONG here, as in IHTMLImgElement,
  // while IHTMLEmbedElement has them as VARIANT; the parameter types belong to the layout and
  // cannot be made alike.
  virtual HRESULT put_lowsrc(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_lowsrc(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_vrml(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_vrml(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_dynsrc(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_dynsrc(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_readyState(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_complete(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(loop)
  virtual HRESULT put_align(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_align(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onload)
  HTML_EVENT_PROPERTY(onerror)
  HTML_EVENT_PROPERTY(onabort)
  virtual HRESULT put_width(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_width(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_height(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_height(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_start(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_start(BSTR* p) HTML_NOT_IMPLEMENTED
};

// Answered by inputs that take typed text (text, password, email, search, tel, url, number).
struct IHTMLInputTextElement : IDispatch {
  // The same members are to be found in IHTMLInputElement in another arrangement, so a pointer to
  // one cannot stand for the other, even though one object may answer both.
  static constexpr IID kIid = {0x3050F2A6, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Tells the text types apart, for example "password" from "text", which answering this interface
  // does not.
  virtual HRESULT get_type(BSTR* p) = 0;
  // Sets what the field shows (and what serialising the page writes).
  virtual HRESULT put_value(BSTR v) = 0;
  // Shares its body with the other two input interfaces, so a value set through any one of them is
  // read back through this one.
  virtual HRESULT get_value(BSTR* p) = 0;
  // Not served; the slot keeps get_name and get_form in place.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // These take a VARIANT where IHTMLInputElement takes a VARIANT_BOOL, which makes them different
  // functions. The put_status and get_status of HtmlInputElement do not override them, so a text
  // input asked through this interface answers E_NOTIMPL.
  virtual HRESULT put_status(VARIANT v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_status(VARIANT* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_disabled(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_disabled(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
  // get_form was the last served member; the size, the length limit, read-only and the range over
  // the field are not.
  virtual HRESULT put_defaultValue(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultValue(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_size(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_size(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_maxLength(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_maxLength(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT select() HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onchange)
  HTML_EVENT_PROPERTY(onselect)
  virtual HRESULT put_readOnly(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_readOnly(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT createTextRange(IHTMLTxtRange** range) HTML_NOT_IMPLEMENTED
};

// Answered by inputs that take no typed text; callers check that the type is "checkbox"
// or "radio" before treating one as an option button.
struct IHTMLOptionButtonElement : IDispatch {
  // HtmlInputElement answers this for a type that takes no typed text, which can include a button.
  // Setting the status of such an input fails even though the interface was granted.
  static constexpr IID kIid = {0x3050F2BC, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // This interface starts with the value and IHTMLInputElement with the type, so the slot numbers
  // differ between them although one body serves both.
  virtual HRESULT put_value(BSTR v) = 0;
  // The value of the button itself, which stays the same whether or not it is checked.
  virtual HRESULT get_value(BSTR* p) = 0;
  // This is what the check for "checkbox" or "radio" reads.
  virtual HRESULT get_type(BSTR* p) = 0;
  // The name is read-only. For radios it matters beyond labelling, as in HTML the radios of a
  // group share their name.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // The same act as put_status under another name; HtmlInputElement has this one call the other.
  virtual HRESULT put_checked(VARIANT_BOOL v) = 0;
  // Like get_status, gives VARIANT_TRUE or VARIANT_FALSE for the state at the time of the call.
  virtual HRESULT get_checked(VARIANT_BOOL* p) = 0;
  // The state the page started with is not served, so only the current one can be read.
  virtual HRESULT put_defaultChecked(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultChecked(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onchange)
  virtual HRESULT put_disabled(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_disabled(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  // Checks or unchecks; checking a radio unchecks the others of its group.
  virtual HRESULT put_status(VARIANT_BOOL v) = 0;
  // A state set with put_checked is read back here as well, since both names stand for one state
  // in the node.
  virtual HRESULT get_status(VARIANT_BOOL* p) = 0;
  // The third state of a check box is not served; a caller sees checked or unchecked.
  virtual HRESULT put_indeterminate(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_indeterminate(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
};

// Like a form, a select is also a collection: get_options gives the select back, and its options
// are counted and fetched with get_length and item. A choice is made on the option and not here.
struct IHTMLSelectElement : IDispatch {
  static constexpr IID kIid = {0x3050F244, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The number of visible rows is not served; get_multiple tells a single choice from a multiple
  // one.
  virtual HRESULT put_size(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_size(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_multiple(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_multiple(VARIANT_BOOL* p) = 0;
  // The name can be read but not changed.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // The select itself, which is the collection of its options.
  virtual HRESULT get_options(IDispatch** p) = 0;
  // The choice cannot be made by position here. A caller takes the option with item, asks it for
  // IHTMLOptionElement and calls put_selected. Reading works: with A, B and C of which B and C are
  // selected, get_selectedIndex gives 1, the place of B, and C is found only by asking the option.
  HTML_EVENT_PROPERTY(onchange)
  virtual HRESULT put_selectedIndex(LONG v) HTML_NOT_IMPLEMENTED
  // The first selected option's position, -1 when none.
  virtual HRESULT get_selectedIndex(LONG* p) = 0;
  // "select-one" or "select-multiple".
  virtual HRESULT get_type(BSTR* p) = 0;
  // Not served either, so a choice by value means going through the options and comparing each
  // one's get_value.
  virtual HRESULT put_value(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_value(BSTR* p) = 0;
  // As with inputs, a disabled select cannot be recognised from here.
  virtual HRESULT put_disabled(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_disabled(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
  // The list of options is fixed as far as this interface goes: none can be added or removed, and
  // put_length cannot shorten it.
  virtual HRESULT add(IHTMLElement* element, VARIANT before) HTML_NOT_IMPLEMENTED
  virtual HRESULT remove(LONG index) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_length(LONG v) HTML_NOT_IMPLEMENTED
  // The number of options.
  virtual HRESULT get_length(LONG* p) = 0;
  // The options are walked by position, as there is no enumerator.
  virtual HRESULT get__newEnum(IUnknown** p) HTML_NOT_IMPLEMENTED
  // An option by position (name VT_I4), as IHTMLElementCollection::item.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) = 0;
  // Not served, and little missed, as the items are options already.
  virtual HRESULT tags(VARIANT tagName, IDispatch** pdisp) HTML_NOT_IMPLEMENTED
};

// One entry of a select. This is where a choice is made, and asking each option in turn is how all
// the choices of a multiple select are found.
struct IHTMLOptionElement : IDispatch {
  static constexpr IID kIid = {0x3050F211, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Selecting an option of a single-choice select deselects the others.
  virtual HRESULT put_selected(VARIANT_BOOL v) = 0;
  // In a multiple select more than one option can give VARIANT_TRUE, where get_selectedIndex
  // reports just the first.
  virtual HRESULT get_selected(VARIANT_BOOL* p) = 0;
  // The value is read-only and distinct from the text: the value is what a form sends, the text is
  // what the list shows.
  virtual HRESULT put_value(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_value(BSTR* p) = 0;
  // The default choice is not served, and an option cannot be moved by setting its index. The
  // index that can be read is the position IHTMLSelectElement::item takes.
  virtual HRESULT put_defaultSelected(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultSelected(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_index(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_index(LONG* p) = 0;
  // The label shown in the list can be read but not changed.
  virtual HRESULT put_text(BSTR v) HTML_NOT_IMPLEMENTED
  // Whitespace collapsed and trimmed.
  virtual HRESULT get_text(BSTR* p) = 0;
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
};

// A multi-line field. Its first twelve slots match IHTMLInputTextElement, but the thirteenth is
// select here and put_size there, so code written for the one cannot use a pointer to the other.
struct IHTMLTextAreaElement : IDispatch {
  static constexpr IID kIid = {0x3050F2AA, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  virtual HRESULT get_type(BSTR* p) = 0;
  // Along with a text input's put_value, the served way to put text into a field.
  virtual HRESULT put_value(BSTR v) = 0;
  // Gives the field's current content, the counterpart of put_value.
  virtual HRESULT get_value(BSTR* p) = 0;
  // Not served; the slot precedes get_name, as a put comes before its get in these interfaces.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // The status is a VARIANT, as in IHTMLInputTextElement, and is not served.
  virtual HRESULT put_status(VARIANT v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_status(VARIANT* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_disabled(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_disabled(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_form(IHTMLFormElement** p) = 0;
  // Nothing is served from here on, so the rows, columns and wrapping that shape the field are not
  // reported.
  virtual HRESULT put_defaultValue(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_defaultValue(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT select() HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onchange)
  HTML_EVENT_PROPERTY(onselect)
  virtual HRESULT put_readOnly(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_readOnly(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_rows(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_rows(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_cols(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_cols(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_wrap(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_wrap(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT createTextRange(IHTMLTxtRange** range) HTML_NOT_IMPLEMENTED
};

// ---- Frames ----
// A frame or inline frame element also answers QueryInterface for the frame's own browser
// (IWebBrowser2, IWebBrowserApp, IWebBrowser) through the document's FrameBrowserHook.

struct IHTMLFrameBase : IDispatch {
  // Common to both kinds of frame. IHTMLFrameElement and IHTMLIFrameElement do not derive from it,
  // so a caller holding one of those asks for this IID to read the address or the name.
  static constexpr IID kIid = {0x3050F311, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Setting the address is refused, so this is no way to send a frame to another page; the frame's
  // browser interfaces are reached through QueryInterface on the element.
  virtual HRESULT put_src(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute.
  virtual HRESULT get_src(BSTR* p) = 0;
  // The name can be read but not changed.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // Borders, margins, resizing and scrolling are not served; get_name was the last member that is.
  HTML_EVENT_PROPERTY(border)
  virtual HRESULT put_frameBorder(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_frameBorder(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(frameSpacing)
  HTML_EVENT_PROPERTY(marginWidth)
  HTML_EVENT_PROPERTY(marginHeight)
  virtual HRESULT put_noResize(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_noResize(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_scrolling(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_scrolling(BSTR* p) HTML_NOT_IMPLEMENTED
};

// Serves no member of its own. Its use is the question itself: HtmlFrameElement grants it for a
// frame tag alone, so success or refusal tells the two tags apart.
struct IHTMLFrameElement : IDispatch {
  static constexpr IID kIid = {0x3050F313, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Makes put_borderColor and get_borderColor, both of which answer E_NOTIMPL. With no pure member
  // here, HtmlFrameElement has nothing to override for this interface.
  HTML_EVENT_PROPERTY(borderColor)
};

// The counterpart for the inline frame: granted for that tag alone, and likewise without a served
// member.
struct IHTMLIFrameElement : IDispatch {
  static constexpr IID kIid = {0x3050F315, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Six slots for spacing and alignment, kept for the layout though none is served.
  virtual HRESULT put_vspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_vspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_hspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_align(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_align(BSTR* p) HTML_NOT_IMPLEMENTED
};

// ---- Images, anchors, embedded objects, parameters ----

struct IHTMLImgElement : IDispatch {
  // HtmlImageElement implements this directly and needs no choice by type, as there is one
  // interface for an image.
  static constexpr IID kIid = {0x3050F240, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Ten slots stand ahead of get_href, which makes it slot 17 after the seven of IUnknown and
  // IDispatch. The file's size, dates and type are not served.
  virtual HRESULT put_isMap(VARIANT_BOOL v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_isMap(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_useMap(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_useMap(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_mimeType(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileSize(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileCreatedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileModifiedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_fileUpdatedDate(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_protocol(BSTR* p) HTML_NOT_IMPLEMENTED
  // The image's absolute address (its src).
  virtual HRESULT get_href(BSTR* p) = 0;
  // Between the two address getters only get_alt is served.
  virtual HRESULT get_nameProp(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(border)
  virtual HRESULT put_vspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_vspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_hspace(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hspace(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_alt(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_alt(BSTR* p) = 0;
  // The picture cannot be exchanged through this interface.
  virtual HRESULT put_src(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute.
  virtual HRESULT get_src(BSTR* p) = 0;
  // Neither get_readyState nor get_complete is served, so a caller cannot tell from here whether
  // the picture has loaded.
  virtual HRESULT put_lowsrc(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_lowsrc(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_vrml(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_vrml(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_dynsrc(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_dynsrc(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_readyState(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_complete(VARIANT_BOOL* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(loop)
  virtual HRESULT put_align(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_align(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onload)
  HTML_EVENT_PROPERTY(onerror)
  HTML_EVENT_PROPERTY(onabort)
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // The dimensions are not served, neither the width nor the height.
  virtual HRESULT put_width(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_width(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_height(LONG v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_height(LONG* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_start(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_start(BSTR* p) HTML_NOT_IMPLEMENTED
};

// A link or a named place in the page, so the address and the name are separate and a caller
// should be ready for an anchor with no address.
struct IHTMLAnchorElement : IDispatch {
  static constexpr IID kIid = {0x3050F1DA, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // A link can be followed by its address but not changed.
  virtual HRESULT put_href(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute; empty without an href.
  virtual HRESULT get_href(BSTR* p) = 0;
  // Not served, while the getter is: the target says which window or frame the link opens in.
  virtual HRESULT put_target(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_target(BSTR* p) = 0;
  // The relation, urn and Methods properties are not served. They hold eight slots, and put_name
  // one more, between get_target and get_name.
  virtual HRESULT put_rel(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_rel(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_rev(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_rev(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_urn(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_urn(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_Methods(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_Methods(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // The separate parts of the address, from the host to the hash, are not served. A caller that
  // needs the host reads get_href and splits it. Focus and blur are refused too, and the tab index
  // is a 16-bit value where other counts here are LONG.
  virtual HRESULT put_host(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_host(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_hostname(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hostname(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_pathname(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_pathname(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_port(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_port(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_protocol(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_protocol(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_search(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_search(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_hash(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hash(BSTR* p) HTML_NOT_IMPLEMENTED
  HTML_EVENT_PROPERTY(onblur)
  HTML_EVENT_PROPERTY(onfocus)
  virtual HRESULT put_accessKey(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_accessKey(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_protocolLong(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_mimeType(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_nameProp(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_tabIndex(int16_t v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_tabIndex(int16_t* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT focus() HTML_NOT_IMPLEMENTED
  virtual HRESULT blur() HTML_NOT_IMPLEMENTED
};

// An embedded object's address and name. The plug-in's own interface is not part of this one.
struct IHTMLEmbedElement : IDispatch {
  static constexpr IID kIid = {0x3050F25F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // Five slots before get_src, none of them served.
  virtual HRESULT put_hidden(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_hidden(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_palette(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_pluginspage(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_src(BSTR v) HTML_NOT_IMPLEMENTED
  // Absolute.
  virtual HRESULT get_src(BSTR* p) = 0;
  // The units are not served, nor are the width and height they would apply to.
  virtual HRESULT put_units(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_units(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // Width and height go through the VARIANT macro here, unlike the LONG ones of an image.
  HTML_EVENT_PROPERTY(width)
  HTML_EVENT_PROPERTY(height)
};

// One name and value pair given to an embedded object. Both can be read and neither can be set.
struct IHTMLParamElement : IDispatch {
  static constexpr IID kIid = {0x3050F83D, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
  using Base = IDispatch;
  // The name can only be read.
  virtual HRESULT put_name(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_name(BSTR* p) = 0;
  // Not served, so the parameters are as the page gave them as far as this interface goes.
  virtual HRESULT put_value(BSTR v) HTML_NOT_IMPLEMENTED
  // As written (a parameter's value need not be an address).
  virtual HRESULT get_value(BSTR* p) = 0;
  // The value type, which in HTML says whether a value is data or an address, is not served, so a
  // caller has to judge that from the parameter it is reading.
  virtual HRESULT put_type(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_type(BSTR* p) HTML_NOT_IMPLEMENTED
  virtual HRESULT put_valueType(BSTR v) HTML_NOT_IMPLEMENTED
  virtual HRESULT get_valueType(BSTR* p) HTML_NOT_IMPLEMENTED
};

// A reference to the member and not a second copy, so the two spellings cannot come to differ.
// Being inline, it is one entity in all the sources that include the header.
inline constexpr const IID& IID_IHTMLDocument2 = IHTMLDocument2::kIid;
// For code that uses the usual IID_ spelling; the interfaces without such a name are asked for by
// their kIid.
inline constexpr const IID& IID_IHTMLElement = IHTMLElement::kIid;
// The class of the document object (the hidden document is made from it).
constexpr CLSID CLSID_HTMLDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

#undef HTML_EVENT_PROPERTY
#undef HTML_NOT_IMPLEMENTED

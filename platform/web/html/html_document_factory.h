// Making document objects, for the page engine that shows pages through them: a document
// object over a parsed page, how its frame elements reach their browsers, and the class
// that makes empty documents for the hidden page loader. Nothing above the page's
// interfaces calls these; they reach the document model beneath them.
//
// Threads: a document object and its model belong to the thread that made them (the
// window's thread); every call here runs there.
#pragma once

#include <functional>
#include <memory>

#include "platform/web/html/html_interfaces.h"

class Document;
class Node;

// Gives the browser object (IWebBrowser2) of a frame or inline frame element of the
// document; E_NOINTERFACE or another failure when the frame has none.
using FrameBrowserHook = std::function<HRESULT(const Node* frame, IDispatch** browser)>;

// A document object over a parsed page, in ready state "complete"; the caller owns the
// reference it receives. The document model stays shared with the caller. E_POINTER
// without `result`, E_INVALIDARG without a document.
HRESULT CreateHtmlDocument(std::shared_ptr<Document> document, IHTMLDocument2** result);
// Sets (or, with an empty hook, clears) how `document`'s frame elements reach their browsers.
// E_INVALIDARG when `document` is not one of ours.
HRESULT SetFrameBrowserHook(IUnknown* document, FrameBrowserHook hook);
// The model under one of our document objects, or null.
std::shared_ptr<Document> DocumentModelOf(IUnknown* document);
// Enters CLSID_HTMLDocument in this process's class table (once; later calls do nothing), so
// that CoCreateInstance(CLSID_HTMLDocument, ..., CLSCTX_INPROC_SERVER, ...) makes an empty
// document ready to Load from a moniker.
HRESULT RegisterHtmlDocumentClass();

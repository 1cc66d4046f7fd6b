// The page-engine seam: what the browser object needs of whatever fetches, parses and holds
// pages. The browser object keeps the events, the properties and the frames' browser
// objects; the engine navigates an address, reports how far it has got, lists the page's
// frames and hands back the document object that the page's interfaces (IHTML*) serve.
// Nothing above the seam sees how the engine does it, so another engine can stand behind
// it unchanged.
//
// Threads: an engine and its pages belong to the window's thread and are called there
// only; Navigate blocks that thread until the page is loaded. Ownership: the window's
// browser frame owns the engine; a browser object owns the page it shows; a page owns its
// document object (callers take references of their own).
#pragma once

#include <memory>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/win/shell/gdi.h"

// What an engine tells the browser object while it navigates, on the window's thread.
class NavigationProgress {
 public:
  virtual ~NavigationProgress() = default;
  // The engine starts loading `url` (before anything is fetched). False when the
  // navigation is to stop: the engine then gives up at once and loads nothing.
  virtual bool Loading(const std::string& url) = 0;
};

// One loaded page: its document object, its title, its text and its frames.
class EnginePage {
 public:
  virtual ~EnginePage() = default;

  // The document object (an IHTMLDocument2), never null; the page holds one reference.
  virtual IDispatch* DocumentObject() const = 0;
  // The page's title, "" when it has none.
  virtual std::string Title() const = 0;
  // The body's text as the document area shows it, lines ending in LF or CR LF.
  virtual std::string Text() const = 0;
  // Paints the page, the frames' content included, into `area` of `dc`: the picture of
  // the document area.
  virtual void Paint(HDC dc, const RECT& area) const = 0;

  // The page's frame and inline frame elements, in document order.
  virtual size_t FrameCount() const = 0;
  // The address frame `index` loads: absolute, "" when the element names none.
  virtual std::string FrameAddress(size_t index) const = 0;
  // Makes `browser` (the frame's IWebBrowser2) what the frame element answers for the
  // browser's interfaces; the page holds a reference until it goes. Ignored past the end.
  virtual void SetFrameBrowser(size_t index, IDispatch* browser) = 0;
  // The frame element's content is `content`, a page of this engine that the frame's
  // browser loaded. Ignored past the end.
  virtual void SetFrameContent(size_t index, const EnginePage& content) = 0;
};

class PageEngine {
 public:
  virtual ~PageEngine() = default;

  // Loads `url` ("" and "about:blank" give an empty page) and gives the page once it is
  // complete, with what it needs (such as its images) fetched too. Frames are not
  // loaded: the browser object loads each into a browser of its own. A page that cannot
  // be fetched (not http or https, a transport error, a status of 400 and above) comes
  // back as an error page that says why, so a navigation that goes on always ends with a
  // page. Null when `progress` stopped the navigation, or when the document object could
  // not be made.
  virtual std::unique_ptr<EnginePage> Navigate(const std::string& url, NavigationProgress& progress) = 0;
};

// The document saver of one browser window: saves the page shown as a text or HTML file
// named after its title, copies the page or the selection to the clipboard as text or
// HTML. It runs the hub's HUB_DOCUMENT_DEFAULT and HUB_DOCUMENT_COMMAND on the window's
// thread; the folder chooser and the message boxes it shows are modal.
//
// Failures are quiet (nothing saved or copied) but for the two questions the user sees:
// "File Exists" before a text file is replaced, and "No text selection found.".
#pragma once

#include <memory>
#include <string>

#include "extension/pagetools/document_codes.h"
#include "platform/base/file.h"
#include "platform/web/browser/web_browser.h"
#include "platform/win/win_types.h"

// What a page's text is collected for: a text file with a block per document, or one
// text without headers.
enum class TextMode { kSave, kCopy };

class DocumentSaver {
 public:
  // `browser` is the window's (it outlives the saver); `owner` the hub window, which owns
  // every message box, the folder chooser and the clipboard.
  DocumentSaver(IWebBrowser2* browser, HWND owner) : browser_(browser), owner_(owner) {}

  // Runs the code stored in DocDefaultOption (0 when it cannot be read). Nothing when the
  // settings key cannot be opened.
  void RunDocumentDefault();

  // Runs one document action (DocumentCode; other values do nothing). The settings are
  // read afresh: the folder from DocSavePath, whether to ask for it (DocPromptPathFlag
  // 1, for the two saves only; a folder chosen is stored back) and whether a copied
  // selection gets its header and footer (DocEnableFormatting 1). A save with no folder
  // set goes to the data folder's "My Web Docs", or asks when that is missing; it never
  // writes outside the folder chosen or set.
  void RunDocumentCommand(WPARAM code);

  // Collects the text of the document of `frame` (null: the window's top document) and
  // then, depth first in document order, of every frame and inline frame in it. kCopy
  // appends each document's text and the footer to `text`. kSave writes a block per
  // document to `file` (title, address, length, then the text and the footer, every
  // line ending in a line feed alone): the top-level call (file empty) asks before it
  // replaces a file, opens `file`, and commits it after the last frame, so a failure
  // midway leaves the old file or nothing. False when the document or its body is
  // missing, the user declined, or the file could not be written.
  bool CollectPageText(IDispatch* frame, TextMode mode, std::string& text, std::unique_ptr<AtomicFileWriter>& file);

  // kSave: the top document saves itself as "<folder>/<name>.html", replacing any file
  // there without asking. kCopy: `text` := the inner HTML of its body (empty when that
  // cannot be had).
  void PageHtml(TextMode mode, std::string& text);

  // Copies the selection's text (or its HTML) to the clipboard, line breaks doubled,
  // with the title, address and footer around it when `formatting`. No selection, no
  // text range or nothing selected: "No text selection found.".
  void CopySelection(bool html, bool formatting);

 private:
  // For a save: the folder to save in, asking the user when none is set and the default
  // folder is missing. False when there is none to use.
  bool EnsureSaveFolder();

  IWebBrowser2* const browser_;
  const HWND owner_;
  std::string folder_;  // where saves go: DocSavePath as the last command read it
};

// The footer each document's text ends with: the product and the maker's home page.
extern const std::string kDocumentFooter;

// Replaces the clipboard's contents with `text` as 8-bit text, `owner` its owner. False,
// with the clipboard as it was, when it cannot be opened.
bool PutTextOnClipboard(HWND owner, const std::string& text);

// "My Web Docs" in the user's data folder on the desktop, as the first run makes it;
// empty when the desktop or that folder is missing.
std::string DefaultDocumentFolder();

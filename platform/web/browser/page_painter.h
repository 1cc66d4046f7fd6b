// Paints a document the simple way, readable rather than faithful: text flows in lines
// that wrap at the area's width; headings are large and bold, paragraphs are set off,
// list items carry a bullet or their number, preformatted text keeps its lines, table
// cells follow each other on their row's line, links are blue and underlined; images
// show their pictures at their own size, cut to the element's width and height when it
// gives them (or, when none was fetched, a box of that size with their alt text); form
// fields show their current values (text fields sunken with the text, password fields
// as dots, check boxes and radio buttons with their mark, push buttons, drop-down lists
// with the selected option, text areas with their lines); frames and inline frames are
// boxes holding the documents loaded into them, a frameset's frames side by side or one
// above the other. Style sheets and colours are not read, and of the layout attributes
// only the sizes of images, inline frames and form fields (size, cols, rows) and a
// list's start; what does not fit below the area is cut off (there is no scrolling).
//
// Runs on the window's thread, like the document it reads (read only).
#pragma once

#include <functional>
#include <string>

#include "platform/web/dom/document.h"
#include "platform/win/shell/gdi.h"

// The bitmap of the image from an address, or null when there is none.
using ImageLookup = std::function<HBITMAP(const std::string& url)>;

// Paints `document` into `area` of `dc` on the page's white, starting at its top.
void PaintDocument(const Document& document, const ImageLookup& images, HDC dc, const RECT& area);

// The form walk over a page: every form of the document and, depth first in document
// order, of every frame and inline frame inside it, each field by the field rules
// (form_fields.h) handed to the form manager according to the mode. Each form is keyed
// with the address of the document that holds it, so a frame's forms belong to the
// frame's own page. Runs on the thread of the window that shows the page.
#pragma once

#include "platform/com/dispatch.h"

class FormManager;

enum class FormWalkMode {
  kRecord,  // RecordField with each field's current value
  kUpdate,  // UpdateField with each field's current value
  kFill,    // LookupField, and the field set from what comes back
};

// `browser` is the window's browser or a frame element; anything that does not give an
// IWebBrowser2 with an IHTMLDocument2 document is left alone.
void WalkForms(IDispatch* browser, FormWalkMode mode, FormManager& manager);

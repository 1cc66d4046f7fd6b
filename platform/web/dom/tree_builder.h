// Turns gumbo's parse tree into the document's own nodes, in document order, and finds
// the html, head and body elements and those that carry a form attribute.
#pragma once

#include <string_view>

class Document;

class TreeBuilder {
 public:
  // Parses `html` (valid UTF-8) into `document`, which must be empty.
  static void Build(Document& document, std::string_view html);
};

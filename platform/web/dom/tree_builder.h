// Turns gumbo's parse tree into the document's own nodes, in document order.
#pragma once

#include <string_view>

class Document;

class TreeBuilder {
 public:
  // Parses `html` (valid UTF-8) into `document`, which must be empty.
  static void Build(Document& document, std::string_view html);
};

// Markup from the model, as a browser serialises a document: attribute values and text
// escaped, void elements without end tags, the text of script and style as it is, and
// the current value of every field (inputs carry theirs in attributes, a text area's
// goes in as its text).
#pragma once

#include <string>

class Node;
struct TextRange;

// Appends the markup of `node`'s children to `out` (of the node itself, too, when
// `with_node`). With `clip`, only what the range touches is written, and text is cut
// to the range.
void SerializeHtml(const Node& node, bool with_node, const TextRange* clip, std::string& out);

// Text as a page is rendered, for innerText and selections: block elements and <br>
// end lines, a paragraph is set off by a blank line, table cells are separated by a
// tab, whitespace runs collapse to one space outside <pre>, and content that is not
// shown (head, script, style, noscript, template, form controls' own content, elements
// with the hidden attribute or display:none) is left out. Lines end in CR LF; no line
// break leads or trails the text.
#pragma once

#include <string>

class Node;
struct TextRange;

// The rendered text of `root`'s subtree (of the part inside `clip`, when given).
std::string RenderText(const Node& root, const TextRange* clip);

// An element whose subtree is not rendered.
bool IsHiddenElement(const Node& element);

// An element that starts and ends a line: a block, or <br>.
bool BreaksLine(const Node& element);

// Which text an XML 1.0 document can hold. The writer puts attribute values into the
// file as they are, escaping markup and writing other control characters as character
// references; a reference to a character that XML does not allow, or a raw U+FFFE or
// U+FFFF, makes a file that strict readers refuse whole.
#pragma once

#include <string_view>

// True when every character of the UTF-8 `text` may stand in an XML 1.0 document:
// tab, line feed, carriage return and everything from U+0020 up except U+FFFE and
// U+FFFF. A NUL is refused too (it would also end the text early). Invalid UTF-8 is
// not judged here: the document's callers turn it into U+FFFD before writing.
bool IsXmlText(std::string_view text);

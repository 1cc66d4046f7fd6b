// The name a saved page gets from its document's title.
#pragma once

#include <string>
#include <string_view>

// The name base (no extension) for a page titled `title`: of its first 24 characters
// (code points; the 25th and later are never looked at) every one remains except
// < " * . / : > ? \ and |, so the name can neither leave the folder it is saved in nor
// make a dot name. An empty title, or one of which nothing remains, gives "no title".
std::string FileNameFromTitle(std::string_view title);

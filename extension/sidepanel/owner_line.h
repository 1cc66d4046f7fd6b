// The owner line of the side panel's "Database Information": "Owner: " and the owner.
// The user edits the whole line in place; the caption is the panel's, not the owner's.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kOwnerCaption[] = "Owner: ";

// The line that shows `owner`.
std::string OwnerLine(std::string_view owner);

// The owner that an edited line names: the text after the caption when the line still
// begins with it, otherwise the whole text (the user replaced the caption too).
std::string OwnerOfLine(std::string_view line);

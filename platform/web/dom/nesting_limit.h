// A guard against markup nested absurdly deep. The HTML parser's cost grows with the
// square of the nesting depth (each start tag searches the stack of open elements), so
// a page of 100,000 nested elements would take minutes. Before parsing, the markup is
// scanned with a light tag tokenizer; where elements would nest deeper than the limit,
// each new element closes the previous one at that depth instead, so the elements are
// kept as siblings (as browsers do) and the end tags of those closed early are dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The depth at which elements are laid side by side rather than nested further.
inline constexpr size_t kMaxNestingDepth = 512;

// The rewritten markup, or nullopt when nothing nests deeper than `max_depth` (the
// markup is then parsed as it is). The scan errs towards counting too shallow, so that
// ordinary pages are never rewritten.
std::optional<std::string> LimitNesting(std::string_view html, size_t max_depth = kMaxNestingDepth);

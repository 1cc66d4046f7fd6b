// Key paths: components separated by "/", the first normally "Userdata" or "Webforms".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a key path (single-byte text). False for a path of fewer than two
// characters. One trailing and then one leading "/" are ignored; two separators in a
// row give an empty component.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>* components);

/*
 * Splits a path into views of the caller's text, which must therefore outlive the components.
 */
#include "dbserver/engine/key_path.h"

#include "platform/base/text.h"

bool SplitKeyPath(std::string_view path, std::vector<std::string_view>* components) {
  components->clear();
  // The two prefixes are equally long exactly when there is no second character.
  if (Utf8Prefix(path, 2).size() == Utf8Prefix(path, 1).size()) return false;
  if (path.ends_with('/')) path.remove_suffix(1);
  if (path.starts_with('/')) path.remove_prefix(1);
  size_t position = 0;
  while (position < path.size()) {
    size_t slash = path.find('/', position);
    if (slash == std::string_view::npos) slash = path.size();
    components->push_back(path.substr(position, slash - position));
    position = slash + 1;
  }
  return true;
}

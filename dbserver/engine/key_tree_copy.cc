#include "dbserver/engine/key_tree_copy.h"

#include <utility>
#include <vector>

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"

namespace {

bool IsPlainName(std::string_view tag) { return tag == kUserdata || tag == kWebforms; }

std::string NewTag(std::string_view tag, const ValueCipher& old_cipher, const ValueCipher& new_cipher) {
  if (IsPlainName(tag)) return std::string(tag);
  std::optional<std::u16string> name = old_cipher.DecipherFromHex(tag.substr(tag.empty() ? 0 : 1));
  return "T" + new_cipher.EncipherToHex(name ? *name : std::u16string());
}

}  // namespace

HRESULT CopyKeyTree(XmlDocument& source, XmlDocument& target, std::string_view tree,
                    const ValueCipher& old_cipher, const ValueCipher& new_cipher) {
  XmlNode source_root = source.SelectChild(source.DocumentElement(), tree);
  XmlNode target_root = target.SelectChild(target.DocumentElement(), tree);
  if (!source_root || !target_root) return DBE_KEY_NOT_FOUND;

  // Pairs of (source element, its copy) whose children are still to be copied.
  std::vector<std::pair<XmlNode, XmlNode>> pending{{source_root, target_root}};
  std::string text;
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (XmlNode child : source.ChildNodes(from)) {
      if (!child.IsElement()) continue;
      XmlNode copy = target.AppendElement(to, NewTag(child.Name(), old_cipher, new_cipher));
      if (!copy) return DBE_KEY_NOT_FOUND;
      if (source.GetAttribute(child, "value", &text)) {
        std::optional<std::u16string> value = old_cipher.DecipherFromHex(text);
        if (value && !value->empty()) target.SetAttribute(copy, "value", new_cipher.EncipherToHex(*value));
      }
      if (source.GetAttribute(child, "link", &text)) target.SetAttribute(copy, "link", text);
      if (child.HasChildNodes()) pending.emplace_back(child, copy);
    }
  }
  return S_OK;
}

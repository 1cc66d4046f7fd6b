#include "dbserver/engine/key_tree_copy.h"

#include <utility>
#include <vector>

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "platform/base/text.h"

namespace {

// Re-enciphers one element's name and value; the buffers are reused from key to key.
class Rekeyer {
 public:
  Rekeyer(const ValueCipher& old_cipher, const ValueCipher& new_cipher)
      : old_(old_cipher), new_(new_cipher) {}

  // Every tag below a tree root: a tree name that an older version stored plain there
  // is enciphered now like any other name.
  const std::string& Tag(std::string_view tag) {
    if (IsTreeName(tag))
      plain_ = Utf8ToUtf16(tag);
    else
      old_.DecipherFromHex(tag.substr(tag.empty() ? 0 : 1), &plain_);
    new_.EncipherToHex(plain_, &hex_);
    tag_.assign("T").append(hex_);
    return tag_;
  }

  // False when the value deciphers to empty text, which is stored as no value at all.
  bool Value(std::string_view hex, std::string* rekeyed) {
    if (!old_.DecipherFromHex(hex, &plain_) || plain_.empty()) return false;
    new_.EncipherToHex(plain_, rekeyed);
    return true;
  }

 private:
  const ValueCipher& old_;
  const ValueCipher& new_;
  std::u16string plain_;
  std::string hex_;
  std::string tag_;
};

}  // namespace

HRESULT CopyKeyTree(XmlDocument& source, XmlDocument& target, std::string_view tree,
                    const ValueCipher& old_cipher, const ValueCipher& new_cipher) {
  XmlNode source_root = source.SelectChild(source.DocumentElement(), tree);
  XmlNode target_root = target.SelectChild(target.DocumentElement(), tree);
  if (!source_root || !target_root) return DBE_KEY_NOT_FOUND;

  // Pairs of (source element, its copy) whose children are still to be copied.
  std::vector<std::pair<XmlNode, XmlNode>> pending{{source_root, target_root}};
  Rekeyer rekey(old_cipher, new_cipher);
  std::string text, value;
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (XmlNode child : source.ChildNodes(from)) {
      if (!child.IsElement()) continue;
      XmlNode copy = target.AppendElement(to, rekey.Tag(child.Name()));
      if (!copy) return DBE_KEY_NOT_FOUND;
      if (source.GetAttribute(child, "value", &text) && rekey.Value(text, &value))
        target.SetAttribute(copy, "value", value);
      if (source.GetAttribute(child, "link", &text)) target.SetAttribute(copy, "link", text);
      if (child.HasChildNodes()) pending.emplace_back(child, copy);
    }
  }
  return S_OK;
}

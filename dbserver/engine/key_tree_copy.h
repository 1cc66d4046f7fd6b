// Re-keying a key tree for a password change.
#pragma once

#include <string_view>

#include "platform/base/hresult.h"
#include "platform/xml/xml_document.h"
#include "shared/cipher/value_cipher.h"

// Copies every key below the document element's child `tree` of `source` into the
// same child of `target`, element by element in document order: names and values
// deciphered with `old_cipher` and enciphered with `new_cipher`, links kept as they
// are. A tree name that an older version stored plain below the root is enciphered
// like any other name, so a re-keyed file holds no such element. Working on elements
// rather than key paths keeps keys whose names a path cannot address (empty names,
// names holding a NUL). Iterative, so depth costs no stack. DBE_KEY_NOT_FOUND when
// either tree root is missing or an element cannot be made.
HRESULT CopyKeyTree(XmlDocument& source, XmlDocument& target, std::string_view tree,
                    const ValueCipher& old_cipher, const ValueCipher& new_cipher);

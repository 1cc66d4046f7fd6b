// tkdb's way to the database server: the connection manager of the running TKDBSvr
// (started on demand), and helpers that turn the server's BSTR and array results into
// UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/server/db_interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// Installs cross-process activation and the database proxies, then creates the
// server's connection manager.
HRESULT ConnectToServer(ComPtr<IDBObjMgr>* manager);

// `path` made absolute against this process's working folder, since the server's
// working folder is another.
std::string AbsoluteDbPath(std::string_view path);

inline BStr Utf8Bstr(std::string_view text) { return BStr::FromUtf8(text); }
// UTF-8 of a BSTR; nothing for the absent string.
std::optional<std::string> BstrUtf8(const BStr& text);

struct KeyChild {
  std::string name;
  std::string flags;  // the server's "%X" text
};

// The children of `key` as ListKeyValues gives them.
HRESULT ListChildren(IDBConnection* connection, const BStr& master_key, std::string_view key,
                     std::vector<KeyChild>* children);
// Bits of the flags text: 0x1 the child has sub-keys, 0x2 a value, 0x10 a link.
bool HasSubKeys(const KeyChild& child);
bool HasValue(const KeyChild& child);
bool IsLink(const KeyChild& child);

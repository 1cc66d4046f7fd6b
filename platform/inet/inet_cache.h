// The per-user cache of fetched addresses, below UserStateFolder(kCache). Each address
// has one file, named after a hash of the address and replaced atomically, holding the
// address, the response's status and content type, and the body. Addresses are compared
// after normalising them (scheme and host in lower case, a default port and the fragment
// dropped). Safe to use from several threads and processes: a reader sees either the
// old or the new file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

struct CachedResponse {
  std::string url;  // normalised
  DWORD status = 0;
  std::string content_type;
  std::string body;
};

// Stores (or replaces) the answer for `url`. False when the cache folder or file cannot
// be written, or the address or content type holds a line break.
bool CacheStore(std::string_view url, std::string_view bytes, std::string_view content_type,
                DWORD status = 200);

// The stored answer for `url`, or nothing.
std::optional<CachedResponse> CacheLookup(std::string_view url);

// The form of `url` that the cache compares; `url` itself when it does not parse.
std::string CacheKey(std::string_view url);

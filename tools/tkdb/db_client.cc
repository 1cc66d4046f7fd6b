/*
 * Reaches the database server through COM and turns its results into ordinary C++ values.
 * ConnectToServer yields the manager from which callers obtain connections, and ListChildren works
 * on one such connection. The flags text that ListChildren stores with each child is what the
 * predicates at the end decode.
 */
#include "tools/tkdb/db_client.h"

#include <cstdlib>
#include <filesystem>

#include "dbserver/server/db_proxies.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/com/safearray.h"
#include "platform/rpc/local_server.h"

HRESULT ConnectToServer(ComPtr<IDBObjMgr>* manager) {
  // Both set-up steps come before CoCreateInstance, since creating the object in another process
  // relies on the activator and on proxies for its interfaces.
  InstallLocalServerActivator();
  RegisterDatabaseProxies();
  return CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(),
                          manager->ReceiveVoid());
}

std::string AbsoluteDbPath(std::string_view path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  // If no absolute form can be computed, the path goes on as given.
  if (error) return std::string(path);
  return absolute.lexically_normal().string();
}

std::optional<std::string> BstrUtf8(const BStr& text) {
  if (text.IsNull()) return std::nullopt;
  return Utf16ToUtf8(text.View());
}

namespace {

// Element [row, column] of the listing array as UTF-8.
HRESULT ListingElement(SAFEARRAY* array, LONG row, LONG column, std::string* text) {
  LONG indices[2] = {row, column};
  BStr element;
  HRESULT hr = SafeArrayGetElement(array, indices, element.Receive());
  if (FAILED(hr)) return hr;
  *text = Utf16ToUtf8(element.View());
  return S_OK;
}

}  // namespace

HRESULT ListChildren(IDBConnection* connection, const BStr& master_key, std::string_view key,
                     std::vector<KeyChild>* children) {
  children->clear();
  BStr key_text = Utf8Bstr(key);
  Variant result;
  HRESULT hr = connection->ListKeyValues(master_key.Get(), key_text.Get(), result.Receive());
  // A successful call whose result holds no array counts as a key without children.
  if (SUCCEEDED(hr) && (result->vt & VT_ARRAY) && result->parray != nullptr) {
    // An array with no rows has an upper bound one below its lower bound, so the loop is skipped.
    LONG first = 0, last = -1;
    hr = SafeArrayGetLBound(result->parray, 1, &first);
    if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(result->parray, 1, &last);
    for (LONG row = first; SUCCEEDED(hr) && row <= last; ++row) {
      KeyChild child;
      hr = ListingElement(result->parray, row, 0, &child.name);
      if (SUCCEEDED(hr)) hr = ListingElement(result->parray, row, 1, &child.flags);
      // A child is added once both its columns were read; after a failure the earlier rows stay in
      // the list.
      if (SUCCEEDED(hr)) children->push_back(std::move(child));
    }
  }
  return hr;
}

namespace {

bool HasFlag(const KeyChild& child, unsigned long bit) {
  // The text is hexadecimal: "12" parses to 0x12, so bits 0x10 and 0x2 are set and the child is a
  // link with a value.
  return (std::strtoul(child.flags.c_str(), nullptr, 16) & bit) != 0;
}

}  // namespace

bool HasSubKeys(const KeyChild& child) { return HasFlag(child, 0x1); }
bool HasValue(const KeyChild& child) { return HasFlag(child, 0x2); }
bool IsLink(const KeyChild& child) { return HasFlag(child, 0x10); }

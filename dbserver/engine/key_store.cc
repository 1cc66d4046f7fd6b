// The key operations of CDBConnection: looking up, creating, linking, deleting and
// listing keys of the two key trees by key path.
#include <algorithm>

#include "dbserver/engine/db_connection.h"
#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/key_path.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "shared/cipher/value_cipher.h"

namespace {

BSTR ToBstr(const std::optional<std::u16string>& text) {
  return text ? SysAllocStringView(*text) : nullptr;
}

// The listing flags as "%X" prints them.
BSTR FlagsText(uint32_t flags) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t text[8];
  size_t length = 0;
  do {
    text[length++] = kDigits[flags & 0xF];
    flags >>= 4;
  } while (flags != 0);
  std::reverse(text, text + length);
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

// An empty listing of `rows` rows of two cells, or null when memory runs out.
SAFEARRAY* NewListing(size_t rows) {
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 0}, {2, 0}};
  return SafeArrayCreate(VT_BSTR, 2, bounds);
}

// The cells of a listing, row i holding cells 2i (name) and 2i + 1 (flags) as the array
// stores them; the caller undoes the access.
BSTR* ListingCells(SAFEARRAY* array) {
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  return static_cast<BSTR*>(data);
}

}  // namespace

HRESULT CDBConnection::LockAndValidate(std::u16string_view master, Lock* lock) {
  *lock = Lock(data_lock_);
  document_.Reset();
  if (master.empty() || FAILED(ValidateMasterKey(master))) {
    lock->unlock();
    return DBE_BAD_PASSWORD;
  }
  return S_OK;
}

HRESULT CDBConnection::WalkKeyPath(std::u16string_view master, std::string_view path, bool create,
                                   WalkResult* result) {
  std::vector<std::string_view> components;
  if (!SplitKeyPath(path, &components)) return DBE_BAD_KEY_PATH;
  for (std::string_view component : components) {
    const bool plain = component == kUserdata || component == kWebforms;
    document_.SetNameMode(!plain);
    result->last_name = plain ? std::string(component) : EncipherToHex(master, Utf8ToUtf16(component));
    if (FAILED(document_.FindChild(result->last_name, create))) return DBE_KEY_NOT_FOUND;
  }
  result->components = components.size();
  return S_OK;
}

HRESULT CDBConnection::LookupKey(BSTR master, BSTR key, BSTR* value) {
  if (!value) return E_POINTER;
  Lock lock;
  HRESULT hr = LockAndValidate(BstrView(master), &lock);
  if (FAILED(hr)) return hr;
  WalkResult walk;
  hr = WalkKeyPath(BstrView(master), Utf16ToUtf8(BstrView(key)), false, &walk);
  if (FAILED(hr)) return hr;

  // An absent value reads as empty text, so the read fails only when the path had no
  // component to stand on ("//"): there is no key there, nor a link to follow.
  std::string text;
  if (FAILED(document_.GetAttributeText("value", &text))) return DBE_KEY_NOT_FOUND;
  *value = ToBstr(DecipherFromHex(BstrView(master), text));
  document_.Reset();
  StampAccessTimes();
  return S_OK;
}

HRESULT CDBConnection::WriteKey(BSTR master, BSTR key, std::string_view attribute, BSTR text) {
  {
    Lock lock;
    HRESULT hr = LockAndValidate(BstrView(master), &lock);
    if (FAILED(hr)) return hr;
    WalkResult walk;
    hr = WalkKeyPath(BstrView(master), Utf16ToUtf8(BstrView(key)), true, &walk);
    if (FAILED(hr)) return hr;
    // A link is stored in clear and even when empty; a value only when there is one.
    if (attribute == "link") {
      document_.SetAttributeString("link", BstrView(text));
    } else if (SysStringLen(text) > 0) {
      document_.SetAttributeText("value", EncipherToHex(BstrView(master), BstrView(text)));
    }
    document_.Reset();
    last_modified_ = ClockNow();
    StampAccessTimes();
  }
  NotifyChanged();
  return S_OK;
}

HRESULT CDBConnection::CreateKey(BSTR master, BSTR key, BSTR value) {
  return WriteKey(master, key, "value", value);
}

HRESULT CDBConnection::CreateLink(BSTR master, BSTR key, BSTR path) {
  return WriteKey(master, key, "link", path);
}

HRESULT CDBConnection::DeleteKey(BSTR master, BSTR key) {
  {
    Lock lock;
    HRESULT hr = LockAndValidate(BstrView(master), &lock);
    if (FAILED(hr)) return hr;
    WalkResult walk;
    hr = WalkKeyPath(BstrView(master), Utf16ToUtf8(BstrView(key)), false, &walk);
    if (FAILED(hr)) return hr;
    document_.ToParent();
    if (walk.components < 2) return DBE_DELETE_ROOT;
    if (FAILED(document_.RemoveChild(walk.last_name))) return DBE_KEY_NOT_FOUND;
    last_modified_ = ClockNow();
    StampAccessTimes();
  }
  NotifyChanged();
  return S_OK;
}

HRESULT CDBConnection::ListKeyValues(BSTR master, BSTR key, VARIANT* result) {
  if (!result) return E_POINTER;
  VariantInit(result);
  Lock lock;
  HRESULT hr = LockAndValidate(BstrView(master), &lock);
  if (FAILED(hr)) return hr;
  WalkResult walk;
  hr = WalkKeyPath(BstrView(master), Utf16ToUtf8(BstrView(key)), false, &walk);
  if (FAILED(hr)) return hr;
  document_.SetNameMode(true);
  long count = 0;
  hr = document_.BeginChildren(&count);
  if (FAILED(hr)) return hr;

  // One row of name and flags per child node, written straight into the array; a
  // listing that ends early moves its rows into an array of their number.
  SAFEARRAY* array = NewListing(static_cast<size_t>(count));
  if (!array) {
    document_.Reset();
    return E_OUTOFMEMORY;
  }
  BSTR* stored = ListingCells(array);
  const ValueCipher& cipher = CachedCipher(BstrView(master));
  std::string name;
  std::u16string plain;
  bool has_children = false;
  size_t rows = 0;
  // A failure of NextChild ends the listing with what was collected.
  while (rows < static_cast<size_t>(count) && document_.NextChild(&name, &has_children) == S_OK) {
    uint32_t flags = has_children ? kHasChildren : 0;
    if (document_.HasAttribute("value") == S_OK) flags |= kHasValue;
    if (document_.HasAttribute("link") == S_OK) flags |= kHasLink;
    const bool present = cipher.DecipherFromHex(name, &plain);
    stored[2 * rows] = present ? SysAllocStringView(plain) : nullptr;
    stored[2 * rows + 1] = FlagsText(flags);
    ++rows;
  }
  document_.Reset();
  SafeArrayUnaccessData(array);

  if (rows < static_cast<size_t>(count)) {
    SAFEARRAY* shorter = NewListing(rows);
    if (!shorter) {
      SafeArrayDestroy(array);
      return E_OUTOFMEMORY;
    }
    // The rows move; the longer array is left with nothing to free.
    BSTR* cells = ListingCells(shorter);
    BSTR* old_cells = ListingCells(array);
    std::copy(old_cells, old_cells + 2 * rows, cells);
    std::fill(old_cells, old_cells + 2 * rows, nullptr);
    SafeArrayUnaccessData(array);
    SafeArrayUnaccessData(shorter);
    SafeArrayDestroy(array);
    array = shorter;
  }
  result->vt = VT_ARRAY;
  result->parray = array;
  return S_OK;
}

HRESULT CDBConnection::CloseKey() { return document_.Reset(); }

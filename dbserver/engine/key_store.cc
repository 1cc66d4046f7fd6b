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

// A listing of `rows` rows of name and flags, its storage accessed at `*cells`: row i
// holds cells 2i (name) and 2i + 1 (flags), as the array stores them. Null when memory
// runs out.
SAFEARRAY* NewListing(size_t rows, BSTR** cells) {
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 0}, {2, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 2, bounds);
  void* data = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  *cells = static_cast<BSTR*>(data);
  return array;
}

}  // namespace

HRESULT CDBConnection::LockAndValidate(BSTR master, Lock* lock) {
  *lock = Lock(data_lock_);
  document_.Reset();
  if (SysStringLen(master) == 0 || FAILED(ValidateMasterKey(BstrView(master)))) {
    lock->unlock();
    return DBE_BAD_PASSWORD;
  }
  return S_OK;
}

HRESULT CDBConnection::BeginKeyOperation(BSTR master, BSTR key, bool create, Lock* lock,
                                         WalkResult* walk) {
  HRESULT hr = LockAndValidate(master, lock);
  if (FAILED(hr)) return hr;
  return WalkKeyPath(BstrView(master), Utf16ToUtf8(BstrView(key)), create, walk);
}

HRESULT CDBConnection::WalkKeyPath(std::u16string_view master, std::string_view path, bool create,
                                   WalkResult* result) {
  std::vector<std::string_view> components;
  if (!SplitKeyPath(path, &components)) return DBE_BAD_KEY_PATH;
  // Deciphering stops at the first zero, so a listing would show such a name cut short.
  const auto holds_nul = [](std::string_view name) { return name.find('\0') != std::string_view::npos; };
  if (create && std::any_of(components.begin(), components.end(), holds_nul)) return DBE_BAD_CHARACTER;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool tree_name = IsTreeName(component);
    HRESULT hr;
    if (i == 0 && tree_name) {
      document_.SetNameMode(false);
      result->last_name = component;
      hr = document_.FindChild(component, create);
    } else {
      document_.SetNameMode(true);
      result->last_name = EncipherToHex(master, Utf8ToUtf16(component));
      hr = document_.FindChild(result->last_name, create && !tree_name);
      if (FAILED(hr) && tree_name) {
        // Older versions stored a tree name plain at any depth. Such an element is used
        // as it stands; a new one is enciphered.
        document_.SetNameMode(false);
        hr = document_.FindChild(component, false);
        if (SUCCEEDED(hr)) {
          result->last_name = component;
        } else {
          document_.SetNameMode(true);
          if (create) hr = document_.FindChild(result->last_name, true);
        }
      }
    }
    if (FAILED(hr)) return DBE_KEY_NOT_FOUND;
  }
  result->components = components.size();
  return S_OK;
}

HRESULT CDBConnection::LookupKey(BSTR master, BSTR key, BSTR* value) {
  if (!value) return E_POINTER;
  Lock lock;
  WalkResult walk;
  HRESULT hr = BeginKeyOperation(master, key, false, &lock, &walk);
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
    HRESULT hr = LockAndValidate(master, &lock);
    if (FAILED(hr)) return hr;
    if (attribute == "link" && !IsStorableText(text)) return DBE_BAD_CHARACTER;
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

HRESULT CDBConnection::LookupLink(BSTR master, BSTR key, BSTR* path) {
  if (!path) return E_POINTER;
  Lock lock;
  WalkResult walk;
  HRESULT hr = BeginKeyOperation(master, key, false, &lock, &walk);
  if (FAILED(hr)) return hr;
  std::string text;
  hr = document_.GetAttributeText("link", &text);
  document_.Reset();
  if (FAILED(hr)) return DBE_KEY_NOT_FOUND;  // no element to stand on ("//")
  *path = hr == S_OK ? SysAllocStringUtf8(text) : nullptr;
  return S_OK;
}

HRESULT CDBConnection::DeleteKey(BSTR master, BSTR key) {
  {
    Lock lock;
    WalkResult walk;
    HRESULT hr = BeginKeyOperation(master, key, false, &lock, &walk);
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
  WalkResult walk;
  HRESULT hr = BeginKeyOperation(master, key, false, &lock, &walk);
  if (FAILED(hr)) return hr;
  // Whole tag names, so that a plain tree name is told from an enciphered one.
  document_.SetNameMode(false);
  long count = 0;
  hr = document_.BeginChildren(&count);
  if (FAILED(hr)) return hr;

  // The rows go straight into an array with a row for every child node; a listing
  // that ends early moves its rows into an array of their number.
  BSTR* cells = nullptr;
  SAFEARRAY* array = NewListing(static_cast<size_t>(count), &cells);
  if (!array) return E_OUTOFMEMORY;
  // The names are deciphered a batch of children at a time, which is faster than one
  // by one; the enciphered names point into the tree, unchanged while the lock is held.
  const ValueCipher& cipher = CachedCipher(BstrView(master));
  constexpr size_t kBatch = 8;
  std::string_view tags[kBatch];
  std::string_view names[kBatch];
  uint32_t flags[kBatch];
  std::u16string plain[kBatch];
  CDBDocument::Child child;
  size_t rows = 0;
  // A failure of NextChild ends the listing with what was collected.
  for (bool more = true; more;) {
    size_t batch = 0;
    while (batch < kBatch && (more = document_.NextChild(&child) == S_OK)) {
      tags[batch] = child.name;
      // "T" and the enciphered name; a plain tree name of an older file has nothing to decipher.
      names[batch] = IsTreeName(child.name) ? std::string_view() : child.name.substr(child.name.empty() ? 0 : 1);
      flags[batch] = (child.has_children ? kHasChildren : 0) | (child.has_value ? kHasValue : 0) |
                     (child.has_link ? kHasLink : 0);
      ++batch;
    }
    cipher.DecipherEachFromHex({names, batch}, plain);
    for (size_t i = 0; i < batch; ++i, ++rows) {
      // An empty name is the absent string.
      cells[2 * rows] = IsTreeName(tags[i]) ? SysAllocStringView(Utf8ToUtf16(tags[i]))
                        : names[i].empty()  ? nullptr
                                            : SysAllocStringView(plain[i]);
      cells[2 * rows + 1] = FlagsText(flags[i]);
    }
  }
  document_.Reset();

  if (rows < static_cast<size_t>(count)) {
    BSTR* kept = nullptr;
    SAFEARRAY* fitting = NewListing(rows, &kept);
    if (fitting) {
      std::copy(cells, cells + 2 * rows, kept);
      std::fill(cells, cells + 2 * rows, nullptr);
    }
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    if (!fitting) return E_OUTOFMEMORY;
    array = fitting;
  }
  SafeArrayUnaccessData(array);
  result->vt = VT_ARRAY;
  result->parray = array;
  return S_OK;
}

HRESULT CDBConnection::CloseKey() { return document_.Reset(); }

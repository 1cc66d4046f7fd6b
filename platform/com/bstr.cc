#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/text.h"

namespace {

using Prefix = uint32_t;

// The byte length lives in the Prefix just before the first unit.
Prefix* PrefixOf(BSTR text) { return reinterpret_cast<Prefix*>(text) - 1; }

// A block for `length` units with the prefix and the terminator set; the units are left
// for the caller. Null when the byte length does not fit the prefix or memory runs out.
BSTR Allocate(UINT length) {
  constexpr uint64_t kMaxBytes = UINT32_MAX;
  uint64_t bytes = uint64_t{length} * sizeof(OLECHAR);
  if (bytes > kMaxBytes) return nullptr;
  void* block = std::malloc(sizeof(Prefix) + bytes + sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  auto* prefix = static_cast<Prefix*>(block);
  *prefix = static_cast<Prefix>(bytes);
  BSTR text = reinterpret_cast<BSTR>(prefix + 1);
  text[length] = 0;
  return text;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (text == nullptr) return nullptr;
  size_t length = std::char_traits<OLECHAR>::length(text);
  if (length > UINT32_MAX) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  BSTR result = Allocate(length);
  if (result == nullptr) return nullptr;
  // Without text the string is `length` zero units.
  if (text != nullptr)
    std::memcpy(result, text, size_t{length} * sizeof(OLECHAR));
  else
    std::memset(result, 0, size_t{length} * sizeof(OLECHAR));
  return result;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

UINT SysStringByteLen(BSTR text) { return text == nullptr ? 0 : *PrefixOf(text); }

BSTR SysAllocStringView(std::u16string_view text) {
  if (text.size() > UINT32_MAX) return nullptr;
  // An empty view's data() may be null; that still gives a new empty string.
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR SysAllocStringUtf8(std::string_view text) {
  try {
    return SysAllocStringView(Utf8ToUtf16(text));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HRESULT PutText(BSTR* out, std::string_view text) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringUtf8(text);
  return S_OK;
}

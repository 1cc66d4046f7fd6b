// BSTR: a length-prefixed UTF-16 string. The 32-bit byte length sits just before the
// characters and a zero unit follows them; the string may hold zero units itself. A
// null BSTR is the absent string, which callers tell apart from an empty one, though
// both have length 0.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/basic_types.h"
#include "platform/base/hresult.h"

using BSTR = OLECHAR*;

// A copy of a zero-terminated string; null for null input.
BSTR SysAllocString(LPCOLESTR text);
// `length` units from `text`, or zero units when `text` is null (still a new, non-null string).
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
// Units, not counting the terminator; 0 for null.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// The string's units; empty for null.
inline std::u16string_view BstrView(BSTR text) { return {text, SysStringLen(text)}; }
// A new BSTR holding `text` (never null).
BSTR SysAllocStringView(std::u16string_view text);
// A new BSTR holding UTF-8 text widened to UTF-16 (never null).
BSTR SysAllocStringUtf8(std::string_view text);
// *out = a new BSTR holding UTF-8 `text` widened, for a [out] string; E_POINTER when
// out is null.
HRESULT PutText(BSTR* out, std::string_view text);

// Owns one BSTR and frees it on destruction. Null means the absent string.
class BStr {
 public:
  BStr() = default;
  explicit BStr(std::u16string_view text) : text_(SysAllocStringView(text)) {}
  // Takes ownership of `text`.
  static BStr Attach(BSTR text) {
    BStr owner;
    owner.text_ = text;
    return owner;
  }
  static BStr FromUtf8(std::string_view text) { return Attach(SysAllocStringUtf8(text)); }
  BStr(const BStr& other) : text_(other.text_ ? SysAllocStringLen(other.text_, other.Length()) : nullptr) {}
  BStr(BStr&& other) noexcept : text_(other.Detach()) {}
  BStr& operator=(BStr other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~BStr() { SysFreeString(text_); }

  BSTR Get() const { return text_; }
  // Gives up ownership.
  BSTR Detach() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
  }
  // Frees the held string and hands out its slot, for [out] parameters.
  BSTR* Receive() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  bool IsNull() const { return text_ == nullptr; }
  UINT Length() const { return SysStringLen(text_); }
  std::u16string_view View() const { return BstrView(text_); }

 private:
  BSTR text_ = nullptr;
};

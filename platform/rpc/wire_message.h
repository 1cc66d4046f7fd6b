// The messages that carry object calls between two processes, one message per frame
// (frame.h). The encoding is little-endian and self-delimiting; the functions are pure,
// so they can be fuzzed. A message that does not decode closes its connection.
//
//   ACTIVATE  call id, CLSID, IID            -> REPLY whose result is the new object
//   CALL      call id, object id, DISPID,    -> REPLY with the HRESULT, the result and
//             flags, arguments (DISPPARAMS      one value per by-reference argument,
//             order, last first)                in argument order
//   QUERY     call id, object id, IID        -> REPLY whose result is the interface
//   RELEASE   object id, count                  (no reply)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/safearray.h"

// An interface pointer on the wire: an object exported by one end of the connection.
struct ObjectRef {
  // True: the sender exports the object (the receiver gets a proxy). False: the object
  // is the receiver's own, coming back to it.
  bool sender_exports = true;
  uint64_t id = 0;
  IID iid{};  // the interface the pointer stands for

  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// A VARIANT without pointers. `vt` is the full type word. Kinds: VT_EMPTY, VT_I4,
// VT_UI4, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UNKNOWN, each also with VT_BYREF;
// VT_ARRAY | VT_BSTR; VT_BYREF | VT_VARIANT, which holds one by-value value in `inner`
// (and is how a reference to an array travels).
struct WireValue {
  VARTYPE vt = VT_EMPTY;
  uint32_t bits = 0;                    // VT_I4, VT_UI4, VT_BOOL (the 16 bits, sign-extended)
  std::optional<std::u16string> text;   // VT_BSTR: nullopt is the absent (null) string
  // VT_ARRAY: no bounds is a null array; elements as the array stores them (the last
  // dimension varying fastest), nullopt for a null element.
  std::vector<SAFEARRAYBOUND> bounds;
  std::vector<std::optional<std::u16string>> elements;
  std::optional<ObjectRef> object;      // VT_DISPATCH, VT_UNKNOWN: nullopt is a null pointer
  std::vector<WireValue> inner;         // VT_BYREF | VT_VARIANT: exactly one

  friend bool operator==(const WireValue& a, const WireValue& b);
};

struct ActivateMessage {
  uint32_t call_id = 0;
  CLSID clsid{};
  IID iid{};
  friend bool operator==(const ActivateMessage&, const ActivateMessage&) = default;
};

struct CallMessage {
  uint32_t call_id = 0;
  uint64_t object_id = 0;
  DISPID dispid = 0;
  WORD flags = 0;
  std::vector<WireValue> args;
  friend bool operator==(const CallMessage&, const CallMessage&) = default;
};

struct ReplyMessage {
  uint32_t call_id = 0;
  HRESULT hr = S_OK;
  WireValue result;
  std::vector<WireValue> outs;
  friend bool operator==(const ReplyMessage&, const ReplyMessage&) = default;
};

struct ReleaseMessage {
  uint64_t object_id = 0;
  uint32_t count = 0;
  friend bool operator==(const ReleaseMessage&, const ReleaseMessage&) = default;
};

struct QueryMessage {
  uint32_t call_id = 0;
  uint64_t object_id = 0;
  IID iid{};
  friend bool operator==(const QueryMessage&, const QueryMessage&) = default;
};

using Message = std::variant<ActivateMessage, CallMessage, ReplyMessage, ReleaseMessage, QueryMessage>;

// Limits beyond the frame's size: arrays of at most this many dimensions.
constexpr uint32_t kMaxWireDimensions = 8;

// The payload of one frame. A value outside the kinds above is encoded as VT_EMPTY;
// callers build values only through the marshaling code, which never makes one.
std::string EncodeMessage(const Message& message);

// The message in `bytes`, which must be exactly one whole message; nullopt for anything
// else (an unknown tag or kind, a count larger than the bytes could hold, an array
// bound whose upper end is not a LONG, bytes left over).
std::optional<Message> DecodeMessage(std::string_view bytes);

/*
 * Turns a Message into bytes and back, with integers in little-endian order whatever the host.
 * EncodeMessage puts a one-byte tag before the fields, and DecodeMessage picks the message type
 * from that tag and reads the fields in the same order, so a change to one needs the same change
 * in the other. Writer and Reader hold the matching primitives, and their Value methods share
 * IsWireType as the list of types allowed. Reader remembers a failure, which lets decoding run on
 * without a check after each field and be judged once at the end.
 */
#include "platform/rpc/wire_message.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// Zero is no tag: a failed read yields 0, so empty input ends in the decoder's default case.
enum Tag : uint8_t { kActivate = 1, kCall = 2, kReply = 3, kRelease = 4, kQuery = 5 };

// Stands in the length field for a null text, which keeps it distinct from an empty one, written
// as length 0.
constexpr uint32_t kNullString = 0xFFFFFFFF;
// Splits a type word: VT_ARRAY | VT_BSTR is 0x2008, giving the kind 0x0008 and the flag 0x2000.
constexpr VARTYPE kKindMask = 0x0FFF;

class Writer {
 public:
  // Room for a typical call or reply at once, instead of growing byte by byte.
  Writer() { out_.reserve(256); }
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Guid(const GUID& g) {
    U32(g.Data1);
    U16(g.Data2);
    U16(g.Data3);
    for (uint8_t b : g.Data4) U8(b);
  }
  // The length counts UTF-16 units, not bytes. On a little-endian host the units already lie in
  // memory as the wire wants them and are copied in one piece.
  void Text(const std::optional<std::u16string>& text) {
    if (!text) return U32(kNullString);
    U32(static_cast<uint32_t>(text->size()));
    if constexpr (std::endian::native == std::endian::little) {
      out_.append(reinterpret_cast<const char*>(text->data()), 2 * text->size());
    } else {
      for (char16_t unit : *text) U16(unit);
    }
  }
  void Value(const WireValue& v);
  std::string Take() { return std::move(out_); }

 private:
  // Lowest byte first: 0x0102 in 2 bytes becomes 02 01.
  void Le(uint64_t v, int bytes) {
    char le[8];
    for (int i = 0; i < bytes; ++i) le[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.append(le, static_cast<size_t>(bytes));
  }
  std::string out_;
};

// Reads until the first error, after which every read fails.
class Reader {
 public:
  // Only a view is kept, so the buffer must outlive the Reader.
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && in_.empty(); }
  size_t left() const { return in_.size(); }
  // Returns false so that a caller can fail and return in one statement.
  bool Fail() { return ok_ = false; }

  uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
  uint64_t U64() { return Le(8); }
  GUID Guid() {
    GUID g;
    g.Data1 = U32();
    g.Data2 = U16();
    g.Data3 = U16();
    for (uint8_t& b : g.Data4) b = U8();
    return g;
  }
  std::optional<std::u16string> Text() {
    uint32_t length = U32();
    if (!ok_ || length == kNullString) return std::nullopt;
    // Tested before the string is allocated, and by division, since doubling a length such as
    // 0x80000000 would wrap in 32 bits.
    if (length > in_.size() / 2) {
      Fail();
      return std::nullopt;
    }
    std::u16string text(length, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(text.data(), in_.data(), 2 * static_cast<size_t>(length));
      in_.remove_prefix(2 * static_cast<size_t>(length));
    } else {
      for (char16_t& unit : text) unit = U16();
    }
    return text;
  }
  // A count of items that take at least `min_size` bytes each, checked against what is left.
  uint32_t Count(size_t min_size) {
    uint32_t count = U32();
    // With 20 bytes left and items of at least 4, a count of 6 fails. Callers can therefore
    // allocate for the count without a short message claiming millions of items.
    if (count > in_.size() / min_size) Fail();
    return ok_ ? count : 0;
  }
  bool Value(WireValue* v, bool allow_variant);

 private:
  uint64_t Le(int bytes) {
    // A short read consumes nothing and returns 0; later reads do the same because ok_ stays
    // false.
    if (!ok_ || in_.size() < static_cast<size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in_[i]);
    in_.remove_prefix(bytes);
    return v;
  }
  std::string_view in_;
  bool ok_ = true;
};

bool IsObjectKind(VARTYPE kind) { return kind == VT_DISPATCH || kind == VT_UNKNOWN; }

// Whether `vt` is a type word the wire carries (VT_BYREF | VT_VARIANT only where allowed).
bool IsWireType(VARTYPE vt, bool allow_variant) {
  VARTYPE kind = vt & kKindMask;
  VARTYPE flags = vt & ~kKindMask;
  if (vt == VT_EMPTY) return true;
  if (vt == (VT_BYREF | VT_VARIANT)) return allow_variant;
  if ((flags & ~(VT_BYREF | VT_ARRAY)) != 0) return false;
  // Arrays travel by value; a reference to one goes as VT_BYREF | VT_VARIANT.
  if (flags & VT_ARRAY) return flags == VT_ARRAY && kind == VT_BSTR;
  return kind == VT_I4 || kind == VT_UI4 || kind == VT_BOOL || kind == VT_BSTR || IsObjectKind(kind);
}

void Writer::Value(const WireValue& v) {
  // A reference must hold exactly one value that is not itself a reference. Anything else is sent
  // as VT_EMPTY, so the values after it still decode.
  bool bad_inner = v.vt == (VT_BYREF | VT_VARIANT) && (v.inner.size() != 1 || (v.inner[0].vt & VT_BYREF));
  if (!IsWireType(v.vt, true) || bad_inner) {
    U16(VT_EMPTY);
    return;
  }
  U16(v.vt);
  VARTYPE kind = v.vt & kKindMask;
  if (v.vt == (VT_BYREF | VT_VARIANT)) {
    Value(v.inner[0]);
  } else if (v.vt & VT_ARRAY) {
    U8(static_cast<uint8_t>(v.bounds.size()));
    for (const SAFEARRAYBOUND& bound : v.bounds) {
      U32(bound.cElements);
      U32(static_cast<uint32_t>(bound.lLbound));
    }
    // With no dimensions the element count is left out too; the reader skips it under the same
    // condition.
    if (!v.bounds.empty()) {
      U32(static_cast<uint32_t>(v.elements.size()));
      for (const auto& element : v.elements) Text(element);
    }
  } else if (kind == VT_BSTR) {
    Text(v.text);
  } else if (IsObjectKind(kind)) {
    // 0 means no object, 1 one the sender exports, 2 one it does not; the id and iid follow only
    // for 1 and 2.
    U8(v.object ? (v.object->sender_exports ? 1 : 2) : 0);
    if (v.object) {
      U64(v.object->id);
      Guid(v.object->iid);
    }
  } else if (kind != VT_EMPTY) {
    U32(v.bits);
  }
}

bool Reader::Value(WireValue* v, bool allow_variant) {
  *v = WireValue();
  v->vt = U16();
  // The inner call passes false for allow_variant, so the recursion stops after one level whatever
  // the input says.
  if (!ok_ || !IsWireType(v->vt, allow_variant)) return Fail();
  VARTYPE kind = v->vt & kKindMask;
  if (v->vt == (VT_BYREF | VT_VARIANT)) {
    v->inner.resize(1);
    // The referenced variant holds a value, never another reference.
    if (!Value(&v->inner[0], false) || (v->inner[0].vt & VT_BYREF)) return Fail();
  } else if (v->vt & VT_ARRAY) {
    uint8_t dims = U8();
    if (dims > kMaxWireDimensions) return Fail();
    uint64_t total = dims == 0 ? 0 : 1;
    for (uint8_t i = 0; i < dims && ok_; ++i) {
      SAFEARRAYBOUND bound;
      bound.cElements = U32();
      bound.lLbound = static_cast<LONG>(U32());
      // Computed in 64 bits: a lower bound of 2147483647 with 2 elements gives 2147483648, past
      // the range of LONG, and is refused.
      int64_t upper = static_cast<int64_t>(bound.lLbound) + bound.cElements - 1;
      if (upper < std::numeric_limits<LONG>::min() || upper > std::numeric_limits<LONG>::max()) return Fail();
      total *= bound.cElements;
      // Testing after each dimension keeps the product small before the next multiplication: 65536
      // by 65536 in a 100-byte message already fails at the first.
      if (total > in_.size()) return Fail();  // each element takes 4 bytes at least
      v->bounds.push_back(bound);
    }
    if (dims > 0) {
      uint32_t count = Count(4);
      // The count sent must equal the product of the bounds, so elements and bounds cannot
      // disagree later.
      if (count != total) return Fail();
      v->elements.reserve(count);
      for (uint32_t i = 0; i < count && ok_; ++i) v->elements.push_back(Text());
    }
  } else if (kind == VT_BSTR) {
    v->text = Text();
  } else if (IsObjectKind(kind)) {
    uint8_t presence = U8();
    if (presence > 2) return Fail();
    if (presence != 0) {
      ObjectRef ref;
      ref.sender_exports = presence == 1;
      ref.id = U64();
      ref.iid = Guid();
      v->object = ref;
    }
  } else if (kind != VT_EMPTY) {
    v->bits = U32();
    // A VT_BOOL must be a sign-extended 16-bit value: 0xFFFFFFFF (-1) passes, 0x0000FFFF does not.
    if (kind == VT_BOOL && v->bits != static_cast<uint32_t>(static_cast<int16_t>(v->bits))) return Fail();
  }
  return ok_;
}

void WriteValues(Writer& w, const std::vector<WireValue>& values) {
  w.U32(static_cast<uint32_t>(values.size()));
  for (const WireValue& value : values) w.Value(value);
}

void ReadValues(Reader& r, std::vector<WireValue>* values) {
  uint32_t count = r.Count(2);  // a value's type word at least
  values->resize(count);
  // The result of Value can be ignored because the Reader keeps the failure. Entries not reached
  // stay default values, and DecodeMessage then discards the whole message.
  for (uint32_t i = 0; i < count && r.ok(); ++i) r.Value(&(*values)[i], true);
}

}  // namespace

bool operator==(const WireValue& a, const WireValue& b) {
  // Equal sizes are needed before the loop indexes both lists.
  if (a.bounds.size() != b.bounds.size()) return false;
  for (size_t i = 0; i < a.bounds.size(); ++i) {
    if (a.bounds[i].cElements != b.bounds[i].cElements || a.bounds[i].lLbound != b.bounds[i].lLbound) return false;
  }
  return a.vt == b.vt && a.bits == b.bits && a.text == b.text && a.elements == b.elements &&
         a.object == b.object && a.inner == b.inner;
}

std::string EncodeMessage(const Message& message) {
  Writer w;
  if (auto* m = std::get_if<ActivateMessage>(&message)) {
    w.U8(kActivate);
    w.U32(m->call_id);
    w.Guid(m->clsid);
    w.Guid(m->iid);
  } else if (auto* m = std::get_if<CallMessage>(&message)) {
    w.U8(kCall);
    w.U32(m->call_id);
    w.U64(m->object_id);
    // Signed fields travel as their unsigned bit pattern and are cast back on decoding: -1 goes as
    // 0xFFFFFFFF.
    w.U32(static_cast<uint32_t>(m->dispid));
    w.U16(m->flags);
    WriteValues(w, m->args);
  } else if (auto* m = std::get_if<ReplyMessage>(&message)) {
    w.U8(kReply);
    w.U32(m->call_id);
    w.U32(static_cast<uint32_t>(m->hr));
    w.Value(m->result);
    WriteValues(w, m->outs);
  } else if (auto* m = std::get_if<ReleaseMessage>(&message)) {
    w.U8(kRelease);
    w.U64(m->object_id);
    w.U32(m->count);
  } else if (auto* m = std::get_if<QueryMessage>(&message)) {
    w.U8(kQuery);
    w.U32(m->call_id);
    w.U64(m->object_id);
    w.Guid(m->iid);
  }
  return w.Take();
}

std::optional<Message> DecodeMessage(std::string_view bytes) {
  Reader r(bytes);
  Message message;
  switch (r.U8()) {
    case kActivate: {
      ActivateMessage m;
      m.call_id = r.U32();
      m.clsid = r.Guid();
      m.iid = r.Guid();
      message = m;
      break;
    }
    case kCall: {
      CallMessage m;
      m.call_id = r.U32();
      m.object_id = r.U64();
      m.dispid = static_cast<DISPID>(r.U32());
      m.flags = r.U16();
      ReadValues(r, &m.args);
      message = std::move(m);
      break;
    }
    case kReply: {
      ReplyMessage m;
      m.call_id = r.U32();
      m.hr = static_cast<HRESULT>(r.U32());
      r.Value(&m.result, true);
      ReadValues(r, &m.outs);
      message = std::move(m);
      break;
    }
    case kRelease: {
      ReleaseMessage m;
      m.object_id = r.U64();
      m.count = r.U32();
      message = m;
      break;
    }
    case kQuery: {
      QueryMessage m;
      m.call_id = r.U32();
      m.object_id = r.U64();
      m.iid = r.Guid();
      message = m;
      break;
    }
    default:
      return std::nullopt;
  }
  // Catches both a failed read and leftover bytes. A release message is 1 + 8 + 4 = 13 bytes, so
  // 12 or 14 are refused.
  if (!r.AtEnd()) return std::nullopt;
  return message;
}

/*
 * Drives EncodeMessage and DecodeMessage against each other and against hand-made bytes. Small
 * builders make the values, Samples puts them into one message of each kind, and the round-trip,
 * truncation and mutation tests all start from that list, so a kind added there reaches all three.
 * The malformed cases instead spell out reply bytes by hand. The last test demands that bytes
 * which decode also encode back to themselves, so no two byte strings may stand for the same
 * message.
 */
#include "platform/rpc/wire_message.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr IID kSomeIid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

WireValue Value(VARTYPE vt, uint32_t bits = 0) {
  WireValue v;
  v.vt = vt;
  v.bits = bits;
  return v;
}

WireValue Text(std::optional<std::u16string> text, VARTYPE vt = VT_BSTR) {
  WireValue v = Value(vt);
  v.text = std::move(text);
  return v;
}

WireValue Object(VARTYPE vt, std::optional<ObjectRef> ref) {
  WireValue v = Value(vt);
  v.object = ref;
  return v;
}

// Two elements from index 1 by three from index -1, so the 2 * 3 = 6 strings fill it. Among them
// are a null, an empty string, a character of two UTF-16 units and a single NUL unit, which a
// codec that stopped at NUL would lose.
WireValue Grid() {
  WireValue v = Value(VT_ARRAY | VT_BSTR);
  v.bounds = {{2, 1}, {3, -1}};
  v.elements = {u"a", std::nullopt, u"", u"d", u"\U0001F600", std::u16string(1, u'\0')};
  return v;
}

WireValue ByRefVariant(WireValue inner) {
  WireValue v = Value(VT_BYREF | VT_VARIANT);
  v.inner = {std::move(inner)};
  return v;
}

// One message of each kind, with every kind of value among them.
std::vector<Message> Samples() {
  // The object id needs more than 32 bits, so a codec that cut it short would fail the comparison.
  CallMessage call{7, 0x1122334455667788ull, -5, DISPATCH_METHOD, {}};
  call.args = {Value(VT_EMPTY),
               Value(VT_I4, 0xFFFFFFFF),
               Value(VT_UI4, 42),
               Value(VT_BOOL, 0xFFFFFFFF),
               Text(std::nullopt),
               Text(u""),
               Text(u"hello", VT_BYREF | VT_BSTR),
               Grid(),
               Object(VT_DISPATCH, ObjectRef{true, 3, kSomeIid}),
               Object(VT_BYREF | VT_UNKNOWN, ObjectRef{false, 9, IID_IUnknown}),
               Object(VT_UNKNOWN, std::nullopt),
               ByRefVariant(Grid()),
               ByRefVariant(Value(VT_EMPTY))};
  WireValue null_array = Value(VT_ARRAY | VT_BSTR);
  // A failing HRESULT beside a filled result and outs: the codec has to carry them whatever hr
  // says.
  ReplyMessage reply{7, static_cast<HRESULT>(0x80010108), Grid(), {Text(u"out", VT_BYREF | VT_BSTR), null_array}};
  return {ActivateMessage{1, kSomeIid, IID_IDispatch}, call, reply, ReleaseMessage{3, 2},
          QueryMessage{4, 3, kSomeIid}};
}

TEST(WireMessageTest, EveryKindRoundTrips) {
  for (const Message& message : Samples()) {
    std::string bytes = EncodeMessage(message);
    std::optional<Message> decoded = DecodeMessage(bytes);
    // Has to stop the test before the dereference below. index() counts from 0, so a reply, whose
    // tag byte is 3, is reported as kind 2.
    ASSERT_TRUE(decoded.has_value()) << "kind " << message.index();
    EXPECT_TRUE(*decoded == message) << "kind " << message.index();
  }
}

TEST(WireMessageTest, AbsentAndEmptyStringsStayApart) {
  auto decode_text = [](std::optional<std::u16string> text) {
    Message decoded = *DecodeMessage(EncodeMessage(ReplyMessage{1, S_OK, Text(std::move(text)), {}}));
    return std::get<ReplyMessage>(decoded).result.text;
  };
  EXPECT_EQ(decode_text(std::nullopt), std::nullopt);
  EXPECT_EQ(decode_text(u""), std::u16string());
}

TEST(WireMessageTest, EveryStrictPrefixAndAnyTrailingByteIsRefused) {
  for (const Message& message : Samples()) {
    std::string bytes = EncodeMessage(message);
    // n stops one short of the full size, which must decode; n = 0 tries the empty input.
    for (size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(DecodeMessage(std::string_view(bytes).substr(0, n))) << message.index() << " at " << n;
    }
    EXPECT_FALSE(DecodeMessage(bytes + '\0'));
  }
}

// Hand-made bytes that a peer might send: each breaks one rule of the encoding.
TEST(WireMessageTest, MalformedMessagesAreRefused) {
  // Tag 3, call id 1 and a zero HRESULT take 1 + 4 + 4 = 9 bytes; the four zeros after the value
  // are an outs count of 0. The explicit length is needed because a plain literal would end at its
  // first NUL.
  auto reply_with = [](std::string value) {
    return std::string("\x03\x01\0\0\0\0\0\0\0", 9) + value + std::string(4, '\0');
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  auto u32 = [](uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
  };
  ASSERT_TRUE(DecodeMessage(reply_with(u16(VT_I4) + u32(5))));  // the frame the cases bend
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"unknown tag", std::string("\x09", 1)},
      {"empty", ""},
      {"unknown kind", reply_with(u16(VT_NULL))},
      {"array of integers", reply_with(u16(VT_ARRAY | VT_I4) + std::string(1, '\0'))},
      {"array by reference", reply_with(u16(VT_BYREF | VT_ARRAY | VT_BSTR) + std::string(1, '\0'))},
      {"boolean outside 16 bits", reply_with(u16(VT_BOOL) + u32(0x10000))},
      {"string longer than the bytes", reply_with(u16(VT_BSTR) + u32(1000) + "ab")},
      {"too many dimensions", reply_with(u16(VT_ARRAY | VT_BSTR) + std::string(1, '\x09'))},
      {"element count not the bounds' product",
       reply_with(u16(VT_ARRAY | VT_BSTR) + "\x01" + u32(2) + u32(0) + u32(1) + u32(0xFFFFFFFF))},
      {"upper bound beyond a LONG",
       reply_with(u16(VT_ARRAY | VT_BSTR) + "\x01" + u32(2) + u32(0x7FFFFFFF) + u32(2) + u32(0xFFFFFFFF) +
                  u32(0xFFFFFFFF))},
      {"huge array in few bytes", reply_with(u16(VT_ARRAY | VT_BSTR) + "\x02" + u32(0xFFFFFFFF) + u32(0) +
                                             u32(0xFFFFFFFF) + u32(0))},
      {"object presence byte", reply_with(u16(VT_DISPATCH) + "\x03")},
      {"reference to a reference", reply_with(u16(VT_BYREF | VT_VARIANT) + u16(VT_BYREF | VT_I4) + u32(1))},
      {"variant in a variant", reply_with(u16(VT_BYREF | VT_VARIANT) + u16(VT_BYREF | VT_VARIANT) + u16(VT_EMPTY))},
      {"more values than bytes", std::string("\x03\x01\0\0\0\0\0\0\0", 9) + u16(VT_EMPTY) + u32(1000)},
  };
  // The array starting at 0x7FFFFFFF with 2 elements would end at 0x80000000, one past the largest
  // LONG. The huge array's product is 0xFFFFFFFE00000001, which would wrap to 1 in 32 bits.
  for (const Case& c : cases) EXPECT_FALSE(DecodeMessage(c.bytes)) << c.what;
}

// Random bytes and mutations of valid messages: no crash (the sanitizers watch), and
// whatever decodes is a message whose encoding is exactly those bytes.
TEST(WireMessageTest, RandomAndMutatedInputsKeepTheContract) {
  // The fixed seed, with remainders instead of library distributions, gives the same rounds on
  // each run, so a reported round number is enough to repeat a failure.
  std::mt19937 random(20261218);
  std::vector<std::string> seeds;
  for (const Message& message : Samples()) seeds.push_back(EncodeMessage(message));
  // Counts each round whose bytes decode, the purely random ones included.
  int decoded_mutations = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    if (round % 4 == 0) {
      bytes.resize(random() % 64);
      for (char& c : bytes) c = static_cast<char>(random());
    } else {
      bytes = seeds[random() % seeds.size()];
      for (int edits = 1 + random() % 3; edits > 0; --edits) {
        size_t at = random() % bytes.size();
        switch (random() % 3) {
          case 0: bytes[at] = static_cast<char>(random()); break;
          case 1: bytes.erase(at, 1 + random() % 4); break;
          default: bytes.insert(at, 1, static_cast<char>(random())); break;
        }
        // An erase can take the last byte, and the next edit's remainder by bytes.size() would
        // then divide by zero.
        if (bytes.empty()) bytes = "\x04";
      }
    }
    std::optional<Message> message = DecodeMessage(bytes);
    if (!message) continue;
    ++decoded_mutations;
    ASSERT_EQ(EncodeMessage(*message), bytes) << "round " << round;
  }
  EXPECT_GT(decoded_mutations, 100);  // the mutations reached past the first checks
}

}  // namespace

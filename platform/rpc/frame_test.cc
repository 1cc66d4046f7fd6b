/*
 * Checks the wire framing from both sides: the encoder against literal bytes, then the decoder
 * against streams, partial frames and malformed input. The last test feeds thousands of generated
 * inputs to ExpectContract, which works out the right answer from the raw bytes and compares the
 * decoder's status, size and payload with it.
 */
#include "platform/rpc/frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Built with an explicit size because header bytes can be zero, which would end a C string early.
std::string Header(uint32_t length) {
  char header[kFrameHeaderSize];
  WriteFrameHeader(length, header);
  return std::string(header, kFrameHeaderSize);
}

TEST(FrameTest, HeaderIsMagicThenLittleEndianLength) {
  EXPECT_EQ(Header(0x01020304), std::string("TKRP\x04\x03\x02\x01", 8));
  // The size 10 is 4 magic bytes, 4 length bytes and 2 of payload; without it the expected string
  // would stop at the first zero.
  EXPECT_EQ(EncodeFrame("hi"), std::string("TKRP\x02\0\0\0hi", 10));
}

TEST(FrameTest, FramesDecodeOneAfterAnother) {
  const std::vector<std::string> payloads = {"", std::string("\0\xff\x01", 3), "ping",
                                             std::string(kMaxFramePayload, 'x')};
  std::string stream;
  for (const std::string& payload : payloads) stream += EncodeFrame(payload);
  std::string_view rest = stream;
  for (const std::string& payload : payloads) {
    DecodedFrame frame = DecodeFrame(rest);
    ASSERT_EQ(frame.status, FrameStatus::kComplete);
    EXPECT_EQ(frame.payload, payload);
    EXPECT_EQ(frame.size, kFrameHeaderSize + payload.size());
    // The size counts the header too, so the view moves to the next frame's magic, even after the
    // empty payload.
    rest.remove_prefix(frame.size);
  }
  EXPECT_TRUE(rest.empty());
}

TEST(FrameTest, EveryPrefixOfAFrameAsksForTheRest) {
  const std::string frame = EncodeFrame("hello");
  for (size_t n = 0; n < frame.size(); ++n) {
    DecodedFrame decoded = DecodeFrame(std::string_view(frame).substr(0, n));
    EXPECT_EQ(decoded.status, FrameStatus::kIncomplete) << n;
    // The size is the total needed to get further, not the bytes still lacking: for this 13-byte
    // frame, 8 while n is 0 to 7, then 13.
    EXPECT_EQ(decoded.size, n < kFrameHeaderSize ? kFrameHeaderSize : frame.size()) << n;
  }
  // The largest length is valid; its frame is merely not all there.
  EXPECT_EQ(DecodeFrame(Header(kMaxFramePayload)).status, FrameStatus::kIncomplete);
}

TEST(FrameTest, MalformedBytesAreToldAtOnce) {
  const std::string cases[] = {
      "x",                               // wrong from the first byte
      "TKx",                             // wrong inside the magic
      std::string("GET / HTTP/1.1\r\n"), // another protocol
      Header(kMaxFramePayload + 1),      // too long by one
      Header(0xFFFFFFFF) + "payload",
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(DecodeFrame(bytes).status, FrameStatus::kMalformed) << testing::PrintToString(bytes);
  }
}

// What any input must give, decided without the decoder's code: the first four bytes
// must be the magic, the length must be at most the maximum, and a whole frame is
// exactly header plus that many bytes.
void ExpectContract(const std::string& bytes) {
  DecodedFrame frame = DecodeFrame(bytes);
  const std::string magic = "TKRP";
  // Compares only the bytes present, so "TK" and the empty string pass here and count as
  // incomplete.
  bool magic_ok = bytes.compare(0, std::min<size_t>(4, bytes.size()), magic, 0, std::min<size_t>(4, bytes.size())) == 0;
  if (!magic_ok) {
    EXPECT_EQ(frame.status, FrameStatus::kMalformed);
    return;
  }
  if (bytes.size() < kFrameHeaderSize) {
    EXPECT_EQ(frame.status, FrameStatus::kIncomplete);
    EXPECT_EQ(frame.size, kFrameHeaderSize);
    return;
  }
  // Each byte goes through uint8_t so that 0x80 and above are not sign-extended; the top byte is
  // widened first, since shifting it by 24 could overflow an int.
  uint64_t length = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
                    static_cast<uint8_t>(bytes[6]) << 16 | static_cast<uint64_t>(static_cast<uint8_t>(bytes[7])) << 24;
  if (length > kMaxFramePayload) {
    EXPECT_EQ(frame.status, FrameStatus::kMalformed);
  } else if (bytes.size() < kFrameHeaderSize + length) {
    EXPECT_EQ(frame.status, FrameStatus::kIncomplete);
    EXPECT_EQ(frame.size, kFrameHeaderSize + length);
  } else {
    ASSERT_EQ(frame.status, FrameStatus::kComplete);
    EXPECT_EQ(frame.size, kFrameHeaderSize + length);
    // The payload must point into the input, not at a copy.
    EXPECT_EQ(frame.payload.data(), bytes.data() + kFrameHeaderSize);
    EXPECT_EQ(frame.payload.size(), length);
  }
}

TEST(FrameTest, RandomAndMutatedInputsKeepTheContract) {
  // The fixed seed makes a failing input come back on the next run.
  std::mt19937 random(20240601);
  auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  for (int i = 0; i < 4000; ++i) {
    std::string bytes;
    if (i % 4 == 0) {
      // Plain noise.
      bytes.resize(random() % 24);
      for (char& c : bytes) c = byte();
    } else {
      // A valid frame or two, then some bytes changed, cut off or added.
      std::string payload(random() % 40, 'p');
      bytes = EncodeFrame(payload) + (i % 3 == 0 ? EncodeFrame("next") : "");
      int edits = 1 + random() % 3;
      // A cut can leave nothing, and the edits below take a remainder by the size, so the loop
      // ends on an empty string.
      for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (random() % 4) {
          case 0: bytes[random() % bytes.size()] = byte(); break;
          case 1: if (bytes.size() >= kFrameHeaderSize) bytes[4 + random() % 4] = byte(); break;  // the length
          case 2: bytes.resize(random() % bytes.size()); break;
          case 3: bytes.insert(random() % bytes.size(), 1, byte()); break;
        }
      }
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    ExpectContract(bytes);
    // Stops at the first bad input rather than reporting thousands.
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace

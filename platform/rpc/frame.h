// The frames that carry messages over a connection: an 8-byte header (the magic bytes
// "TKRP", then the payload's length as 4 bytes little-endian) and the payload. The
// magic lets a receiver tell garbage from a frame after a few bytes instead of waiting
// for a length that was never meant. The decoder is a pure function over bytes, so it
// can be fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kFrameHeaderSize = 8;
// The largest payload a frame may carry; a larger declared length is malformed.
constexpr uint32_t kMaxFramePayload = 16u << 20;

enum class FrameStatus {
  kIncomplete,  // the bytes so far begin a valid frame; more are needed
  kComplete,    // a whole frame is at the start of the bytes
  kMalformed,   // the bytes cannot begin a valid frame
};

struct DecodedFrame {
  FrameStatus status;
  // kComplete: the payload, pointing into the decoded bytes.
  std::string_view payload;
  // kComplete: the bytes the frame takes (header and payload). kIncomplete: the bytes
  // needed before the next step can be decoded (the header, or the whole frame).
  size_t size;
};

// Decodes the frame at the start of `bytes`; bytes after it are left for the next call.
DecodedFrame DecodeFrame(std::string_view bytes);

// Writes the header of a frame with a `payload_size`-byte payload (at most
// kMaxFramePayload).
void WriteFrameHeader(uint32_t payload_size, char header[kFrameHeaderSize]);

// Header and payload in one string.
std::string EncodeFrame(std::string_view payload);

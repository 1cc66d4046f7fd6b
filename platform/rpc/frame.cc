/*
 * Encodes and decodes the frame header without keeping state, so a receiver can decode again from
 * the start as more bytes arrive.
 */
#include "platform/rpc/frame.h"

#include <algorithm>

namespace {

constexpr char kMagic[4] = {'T', 'K', 'R', 'P'};

}  // namespace

DecodedFrame DecodeFrame(std::string_view bytes) {
  size_t magic_bytes = std::min(bytes.size(), sizeof kMagic);
  // Compares only the magic bytes present: "TK" is incomplete, "TX" malformed at once, and empty
  // input incomplete.
  if (!std::equal(bytes.begin(), bytes.begin() + magic_bytes, kMagic)) {
    return {FrameStatus::kMalformed, {}, 0};
  }
  if (bytes.size() < kFrameHeaderSize) return {FrameStatus::kIncomplete, {}, kFrameHeaderSize};
  uint32_t length = 0;
  // Goes from the highest byte down: 2C 01 00 00 gives 0x12C, 300. The cast stops bytes above 0x7F
  // from sign-extending.
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(bytes[4 + i]);
  if (length > kMaxFramePayload) return {FrameStatus::kMalformed, {}, 0};
  size_t size = kFrameHeaderSize + length;
  if (bytes.size() < size) return {FrameStatus::kIncomplete, {}, size};
  return {FrameStatus::kComplete, bytes.substr(kFrameHeaderSize, length), size};
}

void WriteFrameHeader(uint32_t payload_size, char header[kFrameHeaderSize]) {
  std::copy(kMagic, kMagic + sizeof kMagic, header);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((payload_size >> (8 * i)) & 0xFF);
}

std::string EncodeFrame(std::string_view payload) {
  char header[kFrameHeaderSize];
  WriteFrameHeader(static_cast<uint32_t>(payload.size()), header);
  std::string frame(header, kFrameHeaderSize);
  frame.append(payload);
  return frame;
}

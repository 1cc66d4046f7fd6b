// libFuzzer entry point for the frame decoder of platform/rpc: decodes frame after
// frame from the input, as a connection does with what it reads, and traps on a
// result that breaks the decoder's contract.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rpc/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  while (true) {
    DecodedFrame frame = DecodeFrame(bytes);
    if (frame.status == FrameStatus::kMalformed) break;
    if (frame.status == FrameStatus::kIncomplete) {
      if (frame.size <= bytes.size() || frame.size > kFrameHeaderSize + kMaxFramePayload) __builtin_trap();
      break;
    }
    if (frame.size > bytes.size() || frame.size != kFrameHeaderSize + frame.payload.size() ||
        frame.payload.data() != bytes.data() + kFrameHeaderSize || EncodeFrame(frame.payload) != bytes.substr(0, frame.size)) {
      __builtin_trap();
    }
    bytes.remove_prefix(frame.size);
  }
  return 0;
}

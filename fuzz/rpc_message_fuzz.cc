// libFuzzer entry point for the message decoder of platform/rpc: whatever decodes must
// encode back to exactly the same bytes (the encoding has one form per message), and
// nothing may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rpc/wire_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<Message> message = DecodeMessage(bytes);
  if (message && EncodeMessage(*message) != bytes) __builtin_trap();
  return 0;
}

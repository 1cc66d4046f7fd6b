#include "platform/base/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void DefaultHook(const char* line) {
  static const bool enabled = [] {
    const char* value = std::getenv("TAVISKO_TRACE");
    return value && std::strcmp(value, "1") == 0;
  }();
  if (enabled) std::fprintf(stderr, "%s\n", line);
}

std::atomic<TraceHook> hook{nullptr};

}  // namespace

void SetTraceHook(TraceHook new_hook) { hook.store(new_hook); }

void Trace(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  TraceHook current = hook.load();
  (current ? current : DefaultHook)(line);
}

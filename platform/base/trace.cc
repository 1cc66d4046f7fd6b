/*
 * Formats a trace line and hands it to the installed hook, or to standard error when there is none
 * and TAVISKO_TRACE is "1".
 */
#include "platform/base/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool TraceToStderr() {
  // Read once, on first need; later changes of the variable have no effect.
  static const bool enabled = [] {
    const char* value = std::getenv("TAVISKO_TRACE");
    return value && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

void DefaultHook(const char* line) { std::fprintf(stderr, "%s\n", line); }

std::atomic<TraceHook> hook{nullptr};

}  // namespace

void SetTraceHook(TraceHook new_hook) { hook.store(new_hook); }

void Trace(const char* format, ...) {
  // Loaded once, so a SetTraceHook on another thread cannot change it between the test and the
  // call.
  TraceHook current = hook.load();
  // Lines nobody reads are not formatted: the server traces on every call.
  if (current == nullptr && !TraceToStderr()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Longer lines are cut to 1023 bytes and a NUL.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  (current ? current : DefaultHook)(line);
}

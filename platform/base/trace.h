// The trace hook. Components pass printf-style trace lines to Trace(); by default they
// are discarded, with TAVISKO_TRACE=1 in the environment they go to standard error.
#pragma once

using TraceHook = void (*)(const char* line);

// Installs a hook for the whole process; nullptr restores the default.
void SetTraceHook(TraceHook hook);

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

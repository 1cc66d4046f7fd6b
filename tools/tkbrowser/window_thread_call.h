// Running work on a browser window's own thread, where its page objects live, from the
// program's main thread.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>

#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"

// Runs `work` on the thread of `frame` and gives its result. An exception thrown there
// (a CommandError) is thrown again here, so nothing unwinds through the window system.
// Throws CommandError when the window is gone.
template <class F>
auto OnWindowThread(HWND frame, F&& work) -> std::invoke_result_t<F> {
  using Result = std::invoke_result_t<F>;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
  BOOL ran = RunOnWindowThread(frame, [&] {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
      } else {
        result = work();
      }
    } catch (...) {
      error = std::current_exception();
    }
  });
  if (!ran) throw CommandError("the window has closed");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

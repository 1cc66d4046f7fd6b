// For tests: a bounded wait for something another thread or process brings about.
#pragma once

#include <chrono>
#include <thread>

// Checks `condition` every few milliseconds until it holds (true) or `patience` has
// passed (false), so that a fault fails the test instead of hanging it.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

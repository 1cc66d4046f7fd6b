// Test support, preloaded (LD_PRELOAD) into a program under test: operator new throws
// std::bad_alloc when the allocator has no memory, as it does in a build without
// sanitizers. AddressSanitizer's own operator new ends the process instead, so without
// this a sanitized test could not see how a program handles running out of memory.
// With AddressSanitizer the program needs allocator_may_return_null=1 (so that malloc
// returns null) and verify_asan_link_order=0 (this library comes before its runtime).
#include <cstdlib>
#include <new>

namespace {

void* Allocate(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

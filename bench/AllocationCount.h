#pragma once
// Counts the program's heap allocations: replaces the global operator new and delete (on
// malloc and free). Include it in exactly one source file of a benchmark program.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Bench {
/// Allocations through operator new since the program started.
inline std::atomic<std::uint64_t> allocationCount{0};
}  // namespace Bench

// The replacements pair malloc with free; g++ sees only the new/free pairing inside
// inlined callers and warns about it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    Bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

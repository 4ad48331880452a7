#include "bench/HeapUsage.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvane {

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> highest{0};

void* allocate(std::size_t size) {
    // operator new must give a non-null pointer even for size 0, while malloc(0) may return null.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        std::abort();  // the benchmarks cannot go on without memory
    }
    // fetch_add gives the total before this block, so the block is added again: 100 held plus 24
    // makes 124.
    std::size_t now = held.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                      malloc_usable_size(block);
    std::size_t seen = highest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another
    // thread's is at least as high.
    while (now > seen && !highest.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block;
}

void release(void* block) {
    if (block != nullptr) {
        // The size must be read before free, while the block is still valid.
        held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
        std::free(block);
    }
}

}  // namespace

namespace heap_usage {

std::size_t current() {
    return held.load(std::memory_order_relaxed);
}

std::size_t peak() {
    return highest.load(std::memory_order_relaxed);
}

void resetPeak() {
    highest.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace heap_usage

}  // namespace kelvane

// The replacements of the global allocation functions, which count what the heap holds.

void* operator new(std::size_t size) {
    return kelvane::allocate(size);
}

void* operator new[](std::size_t size) {
    return kelvane::allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return kelvane::allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return kelvane::allocate(size);
}

void operator delete(void* block) noexcept {
    kelvane::release(block);
}

void operator delete[](void* block) noexcept {
    kelvane::release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    kelvane::release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    kelvane::release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    kelvane::release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    kelvane::release(block);
}

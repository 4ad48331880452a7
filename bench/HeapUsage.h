#pragma once

// What the benchmark program holds on the heap through operator new, counted by the program's
// own replacement of the global allocation functions (HeapUsage.cpp). Memory that C code takes
// with malloc directly is not counted.

#include <cstddef>

namespace kelvane {

namespace heap_usage {

std::size_t current();
// The most held at once since the last reset.
std::size_t peak();
void resetPeak();

}  // namespace heap_usage

}  // namespace kelvane

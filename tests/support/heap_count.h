#pragma once
#include <cstdint>

// Heap allocations of the whole process so far (malloc, calloc, realloc and
// everything built on them, the libraries' included), counted by replacements
// of those functions that linking this in brings along. Sanitizers bring
// their own allocator: there nothing is counted.
namespace s_core::s_test {

bool heap_counted();
uint64_t heap_allocations();

// The largest single request since the last reset, in bytes: whether input
// from outside made something allocate what the input does not back.
uint64_t heap_largest_request();
void heap_reset_largest_request();

} // namespace s_core::s_test

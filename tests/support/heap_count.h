#pragma once
#include <cstdint>

// Heap allocations of the whole process so far (malloc, calloc, realloc and
// everything built on them, the libraries' included), counted by replacements
// of those functions that linking this in brings along. Sanitizers bring
// their own allocator: there nothing is counted.
namespace s_core::s_test {

bool heap_counted();
uint64_t heap_allocations();

} // namespace s_core::s_test

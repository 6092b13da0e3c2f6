// Counts heap allocations made on the calling thread while counting is on, leaving out
// those made inside a GL call. The benchmark binary that links allocation_counter.cpp
// replaces malloc, calloc, realloc and the aligned allocators (operator new reaches them
// through malloc); gl_call_scope.cpp marks the GL calls the viewer's drawing makes.
#pragma once

#include <cstddef>

// Counting is per thread: the GL driver's own worker threads are never counted.
void start_counting();
long stop_counting();  // returns the allocations counted since start_counting

// Held for the length of one GL call: whatever the driver allocates there is its own.
struct gl_call_scope {
    gl_call_scope();
    ~gl_call_scope();
    gl_call_scope(const gl_call_scope&) = delete;
    gl_call_scope& operator=(const gl_call_scope&) = delete;
};

// How many wrapped GL calls were made; zero means the wrappers are not in the path.
long gl_calls_seen();

// Return addresses of the first counted allocations, to name whoever made them.
constexpr std::size_t kept_callers = 8;
std::size_t counted_callers(void* (&callers)[kept_callers]);

// The replaced allocators: each forwards to glibc's own and, while counting is on for
// this thread and no GL call is under way, adds one to the count.
#include "allocation_counter.h"

#include <cerrno>
#include <cstdlib>
#include <malloc.h>

extern "C" {
// Glibc's own allocator entry points; the replacements below forward to these rather than to
// malloc and the rest, which would otherwise call back into themselves.
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* p) noexcept;
}

namespace {

// The on/off switch and the GL nesting depth are per thread, so allocations on other threads are
// never noted; the count and the caller list are shared and are read once counting has stopped.
thread_local bool counting = false;
thread_local int gl_depth = 0;
long counted = 0;
long gl_calls = 0;
void* callers_seen[kept_callers];
std::size_t no_caller = 0;

// Inside any gl_call_scope nothing is noted. Every allocation adds to the count, but only the
// first kept_callers (8) return addresses are kept.
inline void note(void* caller) {
    if (!counting || gl_depth > 0) return;
    if (no_caller < kept_callers) callers_seen[no_caller++] = caller;
    ++counted;
}

}  // namespace

// The count and the caller list are cleared before counting is switched on, so each start to stop
// span is measured on its own.
void start_counting() {
    counted = 0;
    no_caller = 0;
    counting = true;
}

long stop_counting() {
    counting = false;
    return counted;
}

// gl_calls is never reset, so gl_calls_seen reports every wrapped call the process has made.
gl_call_scope::gl_call_scope() {
    ++gl_depth;
    ++gl_calls;
}
gl_call_scope::~gl_call_scope() { --gl_depth; }

long gl_calls_seen() { return gl_calls; }

std::size_t counted_callers(void* (&callers)[kept_callers]) {
    for (std::size_t k = 0; k < no_caller; ++k) callers[k] = callers_seen[k];
    return no_caller;
}

extern "C" {

void* malloc(std::size_t size) noexcept {
    // The return address points into the code that called malloc; callers_text later names it with
    // dladdr.
    note(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    note(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
    note(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    note(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    note(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    note(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    // On failure this returns ENOMEM and leaves *out as it was.
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

// Frees are not counted; only allocations are.
void free(void* p) noexcept { __libc_free(p); }

}  // extern "C"

// Running one job for each of a few objects on two threads at once. Each job writes only
// its own object's results, so what they produce does not depend on which thread ran
// which, or in what order: the caller reads the results by index after all have ended.
// Where there are no threads (a single-threaded WebAssembly build), or a single core, the
// jobs run one after the other on the calling thread, with the same results.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <system_error>
#include <thread>
#define QUORVANE_HAS_THREADS 1
#endif

namespace geometry {

// Calls job(i) once for every i below count, at most two at a time. If jobs throw, the
// exception of the lowest index is thrown again once every job has ended.
template <typename Job>
void side_by_side(std::size_t count, Job job) {
    std::vector<std::exception_ptr> thrown(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                thrown[i] = std::current_exception();
            }
        }
    };
#ifdef QUORVANE_HAS_THREADS
    // Without a second thread (none to be had, or a single core) this one does every job.
    std::thread other;
    if (count > 1 && std::thread::hardware_concurrency() != 1) {
        try {
            other = std::thread(work);
        } catch (const std::system_error&) {
        }
    }
    work();
    if (other.joinable()) other.join();
#else
    work();
#endif
    for (const std::exception_ptr& e : thrown)
        if (e) std::rethrow_exception(e);
}

}  // namespace geometry

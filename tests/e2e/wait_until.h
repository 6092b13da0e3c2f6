// Waiting on a condition instead of for a fixed time: the condition is tested every few
// milliseconds until it holds or the (generous) timeout has passed.
#pragma once

#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds generous_timeout{30000};

template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout = generous_timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

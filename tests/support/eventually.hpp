#pragma once
// Waits for what another thread or process brings about: asks again and again until the answer
// is yes or `limit` has passed. Limits are generous ceilings that only a fault reaches; the wait
// itself ends as soon as the condition holds.

#include <chrono>
#include <thread>

namespace hadrel::testing {

// Whether `holds()` answered true before `limit` passed.
template <class Condition>
bool eventually(Condition&& holds, std::chrono::milliseconds limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace hadrel::testing

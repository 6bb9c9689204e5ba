// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Cores.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

std::size_t CoresFor(std::size_t pieces, std::size_t limit) {
    // The processors this thread may run on (taskset, a container's share),
    // else those of the machine.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const std::size_t processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                       ? static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)))
                                       : std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({processors, limit, pieces}));
}

void RunOnCores(std::size_t threads, const std::function<void()>& work) {
    std::mutex lock;
    std::exception_ptr first;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!first) first = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads > 0 ? threads - 1 : 0);
        for (std::size_t t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(guarded);
            } catch (const std::system_error&) {
                break;  // no more threads now: those started, and this one, share the work
            }
        }
        guarded();
    }
    if (first) std::rethrow_exception(first);
}

void ForEachPiece(std::size_t count, const std::function<void(std::size_t)>& piece, std::size_t limit) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    RunOnCores(CoresFor(count, limit), [&] {
        try {
            for (std::size_t i = next++; i < count && !failed; i = next++) piece(i);
        } catch (...) {
            failed = true;
            throw;
        }
    });
}

}  // namespace platform

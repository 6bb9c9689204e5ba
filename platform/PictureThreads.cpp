// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/PictureThreads.h"

#include <QThreadPool>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Threads that report when they run and then wait to be let go.
struct Roll {
    std::mutex mutex;
    std::condition_variable arrived, go;
    int present = 0;
    bool released = false;

    void Arrive() {
        std::unique_lock lock(mutex);
        ++present;
        arrived.notify_one();
        go.wait(lock, [this] { return released; });
    }
    // Waits until count threads are present, or until the deadline.
    int WaitFor(int count, std::chrono::milliseconds deadline) {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, deadline, [&] { return present >= count; });
        return present;
    }
    void Release() {
        const std::lock_guard lock(mutex);
        released = true;
        go.notify_all();
    }
};

// A thread the pool was asked for and could not start never reports: this
// long is waited for it.
constexpr std::chrono::milliseconds kStartDeadline{2000};

}  // namespace

int StartPictureThreads(QString& reason) {
    // Under a limit on address space, a thread that allocates would reserve
    // a heap of its own (64 MB with glibc) and a few threads would leave no
    // room for the pictures: the threads share the allocator's one heap.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);

    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::max(1, pool->maxThreadCount());
    // First threads of our own, all alive at once, to learn how many the
    // system gives: asking the pool for more would lose work in it.
    int possible = 0;
    {
        Roll roll;
        std::vector<std::thread> probes;
        for (; possible < wanted; ++possible) {
            try {
                probes.emplace_back([&roll] { roll.Arrive(); });
            } catch (const std::system_error& e) {
                reason = QString::fromLocal8Bit(e.code().message());
                break;
            }
        }
        roll.Release();
        for (std::thread& t : probes) t.join();
    }
    if (possible == 0) return 0;
    // Where the system gives fewer than asked for, Qt keeps half: the rest
    // stay for the program's own threads and for the helper programs it
    // starts (a limit on processes counts threads and processes alike).
    if (possible < wanted) possible = std::max(1, possible / 2);

    // Then the pool's own, kept once started. The roll is shared with the
    // pool's tasks: one whose thread did not start must find it alive should
    // it ever run.
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(possible);
    const auto roll = std::make_shared<Roll>();
    for (int i = 0; i < possible; ++i) pool->start([roll] { roll->Arrive(); });
    const int started = roll->WaitFor(possible, kStartDeadline);
    roll->Release();
    if (started == 0 && reason.isEmpty()) reason = QStringLiteral("no thread could be started");
    return started;
}

}  // namespace platform

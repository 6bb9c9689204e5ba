// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Cores.h"

namespace {

// Every piece runs once, whatever the number of threads; one thread alone
// is the calling one.
TEST(Cores, EveryPieceRunsOnce) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        std::vector<std::atomic<int>> runs(count);
        platform::ForEachPiece(count, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i << " of " << count;
    }
    std::atomic<int> calls{0};
    platform::RunOnCores(4, [&] { ++calls; });
    EXPECT_EQ(calls.load(), 4);
    const auto caller = std::this_thread::get_id();
    platform::RunOnCores(1, [&] { EXPECT_EQ(std::this_thread::get_id(), caller); });
    EXPECT_GE(platform::CoresFor(100), 1u);
    EXPECT_EQ(platform::CoresFor(1), 1u);
    EXPECT_LE(platform::CoresFor(100, 2), 2u);
}

// A piece that throws ends the work: the caller gets the exception once every
// thread has returned.
TEST(Cores, AnExceptionReachesTheCaller) {
    std::atomic<int> started{0};
    EXPECT_THROW(platform::ForEachPiece(10000, [&](std::size_t i) {
                     ++started;
                     if (i == 3) throw std::runtime_error("piece 3");
                 }),
                 std::runtime_error);
    EXPECT_GE(started.load(), 1);
    EXPECT_THROW(platform::RunOnCores(3, [] { throw std::runtime_error("every thread"); }), std::runtime_error);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "engine/QorRandom.h"

using engine::QOR_RANDOM_CLASS;

TEST(Random, NeverSeededBehavesAsSeeded4357) {
    QOR_RANDOM_CLASS a;
    EXPECT_EQ(a.LastSeed, 1u);
    // The first draw seeds the source, so LastSeed goes from 1 to 4357 here, not in the
    // constructor.
    EXPECT_EQ(a.Next(4294967295u), 3510405877u);
    EXPECT_EQ(a.LastSeed, 4357u);

    QOR_RANDOM_CLASS b;
    // 245 is the first draw above taken modulo 256: 3510405877 = 13712522 * 256 + 245.
    EXPECT_EQ(b.Next(256), 245u);
    EXPECT_EQ(b.Next(256), 130u);
    EXPECT_EQ(b.Next(256), 139u);

    QOR_RANDOM_CLASS c;
    c.Seed(4357);
    QOR_RANDOM_CLASS d;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(c.Next(1000003), d.Next(1000003)) << i;  // across regenerations
}

TEST(Random, RangeZeroTouchesNothingAndSeedZeroGivesZeros) {
    QOR_RANDOM_CLASS r;
    EXPECT_EQ(r.Next(0), 0u);
    EXPECT_EQ(r.LastSeed, 1u) << "not even the first draw's seeding";
    EXPECT_EQ(r.Next(256), 245u) << "the first draw of a fresh source";
    EXPECT_EQ(r.Next(0), 0u);
    EXPECT_EQ(r.Next(256), 130u) << "the second";
    r.Seed(0);
    // The widest range keeps nonzero draws visible; with 256, any multiple of 256 would also give
    // 0.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(r.Next(4294967295u), 0u);
}

TEST(Random, PackColorPutsRedInTheLowByte) {
    EXPECT_EQ(engine::PackColor(255, 128, 0, 0), 0x000080FFu);
    // Four different values pin each argument to its own byte, the fourth to the highest.
    EXPECT_EQ(engine::PackColor(1, 2, 3, 4), 0x04030201u);
}

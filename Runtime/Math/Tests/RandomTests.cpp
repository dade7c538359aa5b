#include "Runtime/Math/Random/Random.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace RandomTests
{
TEST(Random, ExistsOnFirstUseAndIsSeededFromEntropy)
{
    Rand* rand = GetGlobalRand();
    ASSERT_NE(rand, nullptr);
    EXPECT_EQ(GetGlobalRand(), rand);
    unsigned char a[16], b[16];
    FillRandomSeed(a);
    FillRandomSeed(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}

TEST(Random, FallbackSeedDiffersWhenCalledTwice)
{
    // The call counter alone separates two calls within one clock tick.
    unsigned char a[16], b[16];
    FillFallbackSeed(a);
    FillFallbackSeed(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    EXPECT_NE(std::memcmp(a, b, 8), 0);
    EXPECT_NE(std::memcmp(a + 8, b + 8, 8), 0);
}

TEST(RandomDeathTest, IsNullWhenCleanedUp)
{
    // In a child process: the shared test process keeps its instance.
    EXPECT_EXIT(
        {
            InitializeGlobalRand();
            CleanupGlobalRand();
            const bool gone = GetGlobalRand() == nullptr;
            InitializeGlobalRand();  // stays gone: destruction is final
            std::exit(gone && GetGlobalRand() == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace RandomTests

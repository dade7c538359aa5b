// Shader property names: one identifier per name for the life of the process, from any thread.
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

TEST(FastPropertyName, SameNameGivesTheSameIdentifierWhenAskedAgain)
{
    const int32_t color = FastPropertyName::Init("_TestColor");
    const int32_t glow = FastPropertyName::Init("_TestGlow");
    EXPECT_GE(color, 0);
    EXPECT_GE(glow, 0);
    EXPECT_NE(color, glow);
    // A copy of the text, not the same pointer, finds the same entry.
    const std::string again = std::string("_Test") + "Color";
    EXPECT_EQ(FastPropertyName::Init(again.c_str()), color);
    EXPECT_NE(FastPropertyName::Init("_testcolor"), color) << "names are case-sensitive";
}

TEST(FastPropertyName, NoPropertyIsMinusOneWhenTheNameIsNullOrTheNoPropertyName)
{
    EXPECT_EQ(FastPropertyName::Init(nullptr), -1);
    EXPECT_EQ(FastPropertyName::Init("<noninit>"), -1);
    EXPECT_GE(FastPropertyName::Init(""), 0) << "the empty name is a name";
}

TEST(FastPropertyName, ThreadsAgreeOnEachIdentifierWhenTheyAskAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &seen]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // Each thread starts at its own name and wraps round, so first requests race.
                    const int n = (i + t * 53) % kNames;
                    seen[t][n] = FastPropertyName::Init(("_Raced" + std::to_string(n)).c_str());
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int32_t> ids = seen[0];
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], ids) << "thread " << t;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no identifier serves two names";
}

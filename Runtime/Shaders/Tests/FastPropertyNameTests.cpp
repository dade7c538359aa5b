// Shader property names: one identifier per name for the life of the process, from any thread.
#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A property name turns into an integer through one process-wide table, so identity follows the
// characters and not the pointer. The names here carry a _Test prefix and are plain ones, whose
// identifiers count up from zero, which is why the test can ask for values of at least 0.
TEST(FastPropertyName, SameNameGivesTheSameIdentifierWhenAskedAgain)
{
    const int32_t color = FastPropertyName::ToID("_TestColor");
    const int32_t glow = FastPropertyName::ToID("_TestGlow");
    EXPECT_GE(color, 0);
    EXPECT_GE(glow, 0);
    EXPECT_NE(color, glow);
    // A copy of the text, not the same pointer, finds the same entry.
    const std::string again = std::string("_Test") + "Color";
    EXPECT_EQ(FastPropertyName::ToID(again.c_str()), color);
    EXPECT_NE(FastPropertyName::ToID("_testcolor"), color) << "names are case-sensitive";
}

TEST(FastPropertyName, NoPropertyIsMinusOneWhenTheNameIsNullOrTheNoPropertyName)
{
    EXPECT_EQ(FastPropertyName::ToID(nullptr), -1);
    EXPECT_EQ(FastPropertyName::ToID("<noninit>"), -1);
    EXPECT_GE(FastPropertyName::ToID(""), 0) << "the empty name is a name";
}

TEST(FastPropertyName, ThreadsAgreeOnEachIdentifierWhenTheyAskAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    // Each thread writes only its own row, and the rows get their full size before any thread
    // starts, so the results need no lock. They are read only after the joins.
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &seen]
            {
                // With a step of 53 the threads begin at names 0, 53, 106 and 159, and each still
                // visits all 200 because the index wraps.
                for (int i = 0; i < kNames; ++i)
                {
                    // Each thread starts at its own name and wraps round, so first requests race.
                    const int n = (i + t * 53) % kNames;
                    seen[t][n] = FastPropertyName::ToID(("_Raced" + std::to_string(n)).c_str());
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int32_t> ids = seen[0];
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], ids) << "thread " << t;
    // Sorting brings equal identifiers next to each other, so one adjacent pair is enough to show
    // that two names share one.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no identifier serves two names";
}

TEST(FastPropertyName, NamesGiveTheirTableIdsWhenBuiltInOrSpecial)
{
    struct Case
    {
        const char* name;
        int32_t id;
        const char* nameBack;
    };
    // The top two bits of an identifier choose the table and the rest is the place in it, so
    // "_Time" is 0x40000000 + 75. The values from 0x80000000 up do not fit a signed 32-bit integer
    // and turn negative in the cast: 0x80000001 becomes -2147483647. A negative identifier is
    // therefore not the same as no property; only -1 is.
    const Case cases[] = {
        {"", 0, ""},
        {"<noninit>", -1, "<noninit>"},
        {"_Time", 0x40000000 + 75, "_Time"},
        {"quarn_MatrixV", static_cast<int32_t>(0x80000000u + 1), "quarn_MatrixV"},
        {"white", static_cast<int32_t>(0xC0000000u + 0), "white"},
        // An alias and an array base name give the canonical entry.
        {"glstate_light0_diffuse", 0x40000000, "quarn_LightColor0"},
        {"quarn_LightColor", 0x40000000, "quarn_LightColor0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName name(c.name);
        EXPECT_EQ(name.index, c.id);
        EXPECT_EQ(FastPropertyName::ToID(c.name), c.id);
        EXPECT_STREQ(FastPropertyName::GetName(c.id), c.nameBack);
    }
}

TEST(FastPropertyName, IdsOutsideTheirTableGiveNoNameWhenAsked)
{
    // Plain identifiers count up from 0, so the count itself is the first one not yet given out.
    // The other three carry a table's high bits with a place outside that table.
    const int32_t ids[] = {0x40000000 + 121, static_cast<int32_t>(0x80000000u + 21),
                           static_cast<int32_t>(0xC0000000u + 26), GetFastPropertyNameCount(),
                           GetFastPropertyNameCount() + 1000};
    for (int32_t id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_STREQ(FastPropertyName::GetName(id), "<noninit>");
    }
}

TEST(FastPropertyName, ObjectHoldingABuiltinIdTakesAPlainIdWhenInitialisedWithAPlainName)
{
    FastPropertyName name("_Time");
    ASSERT_TRUE(name.IsBuiltin());
    // Init replaces the identifier the object already holds, so an object can move from the
    // built-in range to the plain one.
    name.Init("_FastNameNotBuiltin");
    EXPECT_FALSE(name.IsBuiltin());
    EXPECT_STREQ(name.GetName(), "_FastNameNotBuiltin");
}

TEST(FastPropertyName, HashFindsTheRegisteredNameWhenOneHasIt)
{
    // The hash is the CRC-32 of the five characters, without the terminating zero, cut to its low
    // 28 bits.
    EXPECT_EQ(PropertyNameHash("_Time"), ComputeCRC32("_Time", 5) & 0x0FFFFFFFu);
    FastPropertyName time("_Time");
    EXPECT_EQ(FindPropertyByNameHash(PropertyNameHash("_Time")), 0x40000000 + 75);
    // A hash no registered name has: the first value that finds nothing.
    uint32_t unused = 1;
    // The loop ends because a finite set of registered names can take up only so many hash values.
    while (FindPropertyByNameHash(unused) != -1)
        ++unused;
    EXPECT_EQ(FindPropertyByNameHash(unused), -1);
}

// 8 threads register the same 10,000 new names, each starting at its own place.
TEST(FastPropertyName, CounterAdvancesOncePerNameWhenEightThreadsRegisterTheSameNames)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 10000;
    std::vector<std::string> names;
    for (int n = 0; n < kNames; ++n)
        names.push_back("_EightThreads" + std::to_string(n));
    // Names registered earlier in the process are already counted, so only the growth is compared.
    // That growth is exact only while none of the _EightThreads names has been registered before.
    const int32_t before = GetFastPropertyNameCount();
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kNames));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &seen, &names, &ready]
            {
                // Each thread reports in and then spins until all eight have done so, so that none
                // gets through its names before the last has started.
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                {
                }
                for (int i = 0; i < kNames; ++i)
                {
                    const int n = (i + t * 1237) % kNames;
                    seen[t][n] = FastPropertyName(names[n].c_str()).index;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
    // Eight threads make 80,000 requests, but the counter may move by 10,000 only: a thread that
    // loses the race for a name has to take the winner's identifier without using up a number.
    EXPECT_EQ(GetFastPropertyNameCount(), before + kNames);
    std::set<int32_t> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), size_t(kNames));
    EXPECT_STREQ(FastPropertyName::GetName(seen[0][42]), "_EightThreads42");
}

// Static objects initialised before start-up wait for it, then take ids in the order they queued.
TEST(FastPropertyName, QueuedNamesTakeIdsInOrderWhenTheRegistryStarts)
{
    // The cleanup puts the registry back to its state before start-up, where Init can only queue.
    // The objects are static because start-up later writes the index into them, so they must still
    // exist then.
    CleanupFastPropertyNames();
    static FastPropertyName first;
    static FastPropertyName builtin;
    static FastPropertyName second;
    static FastPropertyName repeat;
    static FastPropertyName third;
    first.Init("_QueuedA");
    builtin.Init("_Time");
    second.Init("_QueuedB");
    repeat.Init("_QueuedA");
    third.Init("_QueuedC");
    EXPECT_EQ(first.index, -1) << "no id before start-up";
    // ToID returns a bare number and leaves no object that start-up could fill in later, so it can
    // only answer -1.
    EXPECT_EQ(FastPropertyName::ToID("_QueuedA"), -1) << "a value is never queued";
    InitializeFastPropertyNames();
    EXPECT_EQ(FastPropertyName::ToID(""), 0);
    // The empty name holds 0, so the queue starts at 1. The built-in name uses up no plain number
    // and the repeated name finds its first entry, which leaves 2 and 3 for the other two and a
    // count of 4.
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(builtin.index, 0x40000000 + 75);
    EXPECT_EQ(second.index, 2);
    EXPECT_EQ(repeat.index, 1);
    EXPECT_EQ(third.index, 3);
    EXPECT_EQ(GetFastPropertyNameCount(), 4);
}

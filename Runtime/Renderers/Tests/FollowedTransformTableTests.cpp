// The table of followed transforms against a plain map: additions, refusals, removals that shift
// the entries after them back, growth, and the storage given back once empty.
#include "Runtime/Renderers/FollowedTransformTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>

namespace
{
// Keys and values are only compared, never read.
const Transform* KeyOf(uintptr_t i)
{
    return reinterpret_cast<const Transform*>(0x10000 + 16 * i);
}
MeshRenderer* ValueOf(uintptr_t i)
{
    return reinterpret_cast<MeshRenderer*>(0x900000 + 16 * i);
}
} // namespace

TEST(FollowedTransformTable, AgreesWithAMapThroughAdditionsRemovalsAndGrowth)
{
    struct Step
    {
        uintptr_t first;
        uintptr_t last;
        uintptr_t stride;
        bool add;
    };
    // Thousands of keys share probe runs; removals in strides leave holes inside the runs, and the
    // table grows several times on the way.
    const Step steps[] = {
        {0, 3000, 1, true}, {0, 3000, 3, false}, {1, 3000, 7, false}, {0, 1500, 2, true}, {2000, 5000, 1, true},
        {0, 5000, 5, false},
    };
    FollowedTransformTable table(kMemRenderer);
    std::unordered_map<const Transform*, MeshRenderer*> model;
    for (const Step& step : steps)
    {
        for (uintptr_t i = step.first; i < step.last; i += step.stride)
        {
            if (step.add)
            {
                const bool fresh = model.emplace(KeyOf(i), ValueOf(i)).second;
                EXPECT_EQ(table.Add(KeyOf(i), ValueOf(i)), fresh) << i;
            }
            else
            {
                model.erase(KeyOf(i));
                table.Remove(KeyOf(i), ValueOf(i));
            }
        }
        ASSERT_EQ(table.GetCount(), model.size());
        for (uintptr_t i = 0; i < 5000; ++i)
        {
            const auto found = model.find(KeyOf(i));
            ASSERT_EQ(table.Find(KeyOf(i)), found == model.end() ? nullptr : found->second) << i;
        }
    }
}

TEST(FollowedTransformTable, RefusesWhatItCannotHoldAndKeepsAnotherValuesEntry)
{
    FollowedTransformTable table(kMemRenderer);
    EXPECT_EQ(table.Find(KeyOf(1)), nullptr) << "an empty table finds nothing";
    EXPECT_EQ(table.GetSearchStart(KeyOf(1)), nullptr);
    EXPECT_FALSE(table.Add(nullptr, ValueOf(1)));
    EXPECT_TRUE(table.Add(KeyOf(1), ValueOf(1)));
    EXPECT_FALSE(table.Add(KeyOf(1), ValueOf(2))) << "a second value for a key is refused";
    EXPECT_EQ(table.Find(KeyOf(1)), ValueOf(1));
    table.Remove(KeyOf(1), ValueOf(2));
    EXPECT_EQ(table.Find(KeyOf(1)), ValueOf(1)) << "another value's removal leaves the entry";
    table.Remove(nullptr, nullptr);
    table.Remove(KeyOf(1), ValueOf(1));
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetSearchStart(KeyOf(1)), nullptr) << "the storage is given back once empty";
    EXPECT_TRUE(table.Add(KeyOf(1), ValueOf(3))) << "and taken again";
    EXPECT_EQ(table.Find(KeyOf(1)), ValueOf(3));
}

// The simulation's random draws: one NextDouble per component in a fixed order, ranges, and the same
// values from generators seeded alike.
#include "Game/Simulation/RandomExtensions.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <cmath>

namespace GameTests
{
using Brenvik::RandomExtensions;

namespace
{
using RandomExtensionsTest = SimulationSceneFixture;

// The fixed seed gives each generator made here the same sequence, which is what lets the tests
// compare two of them draw by draw.
Ref<System::Random> Seeded()
{
    return ScriptRuntime::New<System::Random>(0);
}

// How many NextDouble draws the operation took: the draws of a twin generator until it agrees again.
int DrawsTaken(void (*draw)(Ref<System::Random>))
{
    Ref<System::Random> used = Seeded();
    draw(used);
    Ref<System::Random> twin = Seeded();
    const double next = used->NextDouble();
    // The index of the match is the count: if the operation took 2 draws, next is the third value,
    // and the twin meets it after two misses, at draws == 2. Counts of 0 to 9 can be found; beyond
    // that the result is -1.
    for (int draws = 0; draws < 10; ++draws)
        if (twin->NextDouble() == next)
            return draws;
    return -1;
}
} // namespace

TEST_F(RandomExtensionsTest, NextFloatSpansItsRangeWhenDrawn)
{
    Ref<System::Random> r = Seeded();
    // With equal bounds the result must be the bound itself, whatever is drawn.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(RandomExtensions::NextFloat(r, 2.0f, 2.0f), 2.0f);
    Ref<System::Random> a = Seeded();
    Ref<System::Random> b = Seeded();
    for (int i = 0; i < 20; ++i)
    {
        // Generator b mirrors a with one plain draw per NextFloat, so a single extra draw in
        // either overload would put the later comparisons out of step. A draw of 0.5 maps to -1 +
        // 4 * 0.5 = 1.
        const double d = b->NextDouble();
        EXPECT_EQ(RandomExtensions::NextFloat(a, -1.0f, 3.0f), static_cast<float>(-1.0 + 4.0 * d));
        const float wide = RandomExtensions::NextFloat(a);
        // The span is twice the largest float, so it has to be computed in double; as a float it
        // would overflow to infinity.
        EXPECT_EQ(wide, static_cast<float>(b->NextDouble() * 6.805646932770577e38 - 3.4028234663852886e38));
        EXPECT_TRUE(std::isfinite(wide));
    }
}

TEST_F(RandomExtensionsTest, DirectionsTakeOneDrawPerComponentWhatEverTheirLength)
{
    // A fixed number of draws keeps whatever is drawn afterwards from the same generator in place.
    EXPECT_EQ(DrawsTaken([](Ref<System::Random> r) { RandomExtensions::NextDirection2D(r); }), 2);
    EXPECT_EQ(DrawsTaken([](Ref<System::Random> r) { RandomExtensions::NextDirection3D(r); }), 3);
    Ref<System::Random> a = Seeded();
    Ref<System::Random> b = Seeded();
    for (int i = 0; i < 10; ++i)
    {
        const QuarnEngine::Vector3 first = RandomExtensions::NextDirection2D(a);
        const QuarnEngine::Vector3 second = RandomExtensions::NextDirection2D(b);
        EXPECT_EQ(first.x, second.x);
        EXPECT_EQ(first.y, second.y);
        EXPECT_EQ(first.z, 0.0f);
        const QuarnEngine::Vector3 third = RandomExtensions::NextDirection3D(a);
        const QuarnEngine::Vector3 fourth = RandomExtensions::NextDirection3D(b);
        EXPECT_EQ(third.x, fourth.x);
        EXPECT_EQ(third.z, fourth.z);
    }
}
} // namespace GameTests

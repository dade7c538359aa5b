// QuarnEngine.Random from script code, drawing from the process-wide generator through its natives.
#include "ScriptAPI/Core/Random.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace RandomTests
{
using QuarnEngine::Random;

// Converting to unsigned is modulo 2^32, so the bit pattern stays the same and words above
// INT32_MAX, such as 0xB93C8A93, can be compared with unsigned literals.
uint32_t Word(int32_t value)
{
    return static_cast<uint32_t>(value);
}

TEST(Random, SeedingGivesKnownStatesAndSequencesWhenInitialised)
{
    // Seed 0 shows why the step adds 1: the words go 0, 1, 1 * 1812433253 + 1 = 1812433254, and so
    // on. Without the addition a zero seed would give the all-zero state.
    Random::InitState(0);
    Random::State state = Random::get_state();
    EXPECT_EQ(Word(state.s0), 0u);
    EXPECT_EQ(Word(state.s1), 1u);
    EXPECT_EQ(Word(state.s2), 1812433254u);
    EXPECT_EQ(Word(state.s3), 1900727103u);

    // Seed 42: the words step by w' = w * 1812433253 + 1; the draws are xorshift128 (11, 8, 19) and the
    // low 23 bits of each word times 0x34000001's float. Values computed independently of the engine.
    Random::InitState(42);
    state = Random::get_state();
    EXPECT_EQ(Word(state.s1), 0xB93C8A93u);
    EXPECT_EQ(Word(state.s3), 0xF3015301u);
    // The first word drawn from seed 42 is 4076870683. Its low 23 bits are 7195, and 7195 /
    // 8388607 is about 0.00085771, the first entry.
    const float expected[] = {0.0008577109547331929f, 0.41775447130203247f, 0.6763433814048767f, 0.42470115423202515f};
    for (float value : expected)
        EXPECT_EQ(Random::get_value(), value);

    // Seeding again makes the integer draws use the same words as the first three floats above.
    Random::InitState(42);
    const int32_t expectedInts[] = {3, 2, 5}; // 4076870683, 2922739962, 1700172395 mod 10
    for (int32_t value : expectedInts)
        EXPECT_EQ(Random::Range(0, 10), value);
}

TEST(Random, RestoringTheStateReplaysTheSequenceWhenWrittenBack)
{
    Random::InitState(7);
    // One draw before saving puts the saved state in the middle of a sequence, so the replay can't
    // pass by merely seeding again.
    Random::get_value();
    const Random::State saved = Random::get_state();
    // A braced list is evaluated left to right, so the entries stand in draw order, with the float
    // range consuming the middle draw.
    const float first[] = {Random::get_value(), Random::Range(-5.0f, 5.0f), Random::get_value()};
    const Random::State after = Random::get_state();
    EXPECT_NE(std::memcmp(&saved, &after, sizeof(saved)), 0);
    Random::set_state(saved);
    EXPECT_EQ(Random::get_value(), first[0]);
    EXPECT_EQ(Random::Range(-5.0f, 5.0f), first[1]);
    EXPECT_EQ(Random::get_value(), first[2]);

    // An all-zero state is accepted and is a fixed point: 0 forever.
    Random::set_state(Random::State{0, 0, 0, 0});
    // Shifts and xors of zero words give zero again. The generator stays stuck until it is seeded,
    // which each test here does before it draws.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Random::get_value(), 0.0f);
}

TEST(Random, RangesDrawOnceAndKeepTheirEndsWhenBoundsAreEqualOrReversed)
{
    Random::InitState(123);
    Random::State before = Random::get_state();
    EXPECT_EQ(Random::Range(5, 5), 5); // no draw
    Random::State after = Random::get_state();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    EXPECT_NEAR(Random::Range(2.0f, 2.0f), 2.0f, 1e-6f); // the float form always draws
    after = Random::get_state();
    // Since the equal integer bounds left the state alone, `before` is still the seeded state and
    // the change comes from the float draw.
    EXPECT_NE(std::memcmp(&before, &after, sizeof(before)), 0);

    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(Random::Range(0, 1), 0);
        // Reversed bounds keep the first argument and exclude the second, so (1, 0) can only give
        // 1.
        EXPECT_EQ(Random::RandomRangeInt(1, 0), 1);
        const int32_t reversed = Random::Range(10, 5); // (5, 10]
        EXPECT_GT(reversed, 5);
        EXPECT_LE(reversed, 10);
        // The span is 2^32 - 1, which no int32_t holds. Offsets 0 to 2^32 - 2 from INT32_MIN end
        // at INT32_MAX - 1.
        const int32_t wide = Random::Range(INT32_MIN, INT32_MAX); // no overflow; max excluded
        EXPECT_NE(wide, INT32_MAX);
        const float f = Random::Range(3.0f, -1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 3.0f);
        const float v = Random::get_value();
        EXPECT_GE(v, 0.0f);
        // The upper end is included: with all 23 bits set, 8388607 times the scale rounds to
        // exactly 1.0f.
        EXPECT_LE(v, 1.0f);
    }
}

TEST(Random, ShapeDrawsStayInTheirShapesAndUseTheirDrawCountsWhenDrawn)
{
    Random::InitState(99);
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_LE(Random::get_insideUnitSphere().get_magnitude(), 1.0f + 1e-6f);
        EXPECT_NEAR(Random::get_onUnitSphere().get_magnitude(), 1.0f, 1e-5f);
        EXPECT_LE(Random::get_insideUnitCircle().get_magnitude(), 1.0f + 1e-6f);
    }

    // Draw counts: inside the ball 3, on the sphere 2, inside the disc 2.
    struct Case
    {
        const char* what;
        void (*draw)();
        int draws;
    };
    const Case cases[] = {
        {"insideUnitSphere", [] { Random::get_insideUnitSphere(); }, 3},
        {"onUnitSphere", [] { Random::get_onUnitSphere(); }, 2},
        {"insideUnitCircle", [] { Random::get_insideUnitCircle(); }, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Random::InitState(5);
        c.draw();
        // The value after the shape is compared with the value after `draws` plain draws from the
        // same seed; a shape that used one draw more or less would leave the two sequences out of
        // step.
        const float next = Random::get_value();
        Random::InitState(5);
        for (int i = 0; i < c.draws; ++i)
            Random::get_value();
        EXPECT_EQ(Random::get_value(), next);
    }

    // The first draw sets z = 1 - 2 r1, the second the angle (1 - r2) 2 pi.
    Random::InitState(42);
    const float r1 = Random::get_value();
    const float r2 = Random::get_value();
    Random::InitState(42);
    const QuarnEngine::Vector3 onSphere = Random::get_onUnitSphere();
    // For seed 42, r1 is about 0.000858 and r2 about 0.417754, so z is about 0.99828, the angle
    // about 3.658 and the planar radius about 0.0585. Subtracting r1 twice fixes the order in
    // which the floats round.
    const float z = (1.0f - r1) - r1;
    const float angle = (1.0f - r2) * 6.28318548f;
    const float planar = std::sqrt(1.0f - z * z);
    EXPECT_FLOAT_EQ(onSphere.z, z);
    EXPECT_FLOAT_EQ(onSphere.x, planar * std::cos(angle));
    EXPECT_FLOAT_EQ(onSphere.y, planar * std::sin(angle));
}
} // namespace RandomTests

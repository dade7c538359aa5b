// The drag trail: sampling at most 31 times a second in a fixed ring, and the release point that ignores a
// last-moment wobble off a grid point the pointer rested on.
#include "Game/LevelRuntime/DragTrail.h"

#include <gtest/gtest.h>

namespace GameTests
{
using ScriptRuntime::Ref;
using Brenvik::DragTrail;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Samples every 0.04 s: `restSteps` on a, then `wobbleSteps` on b; the time after the last one.
float Rest(DragTrail& trail, Vector2 a, int restSteps, Vector2 b, int wobbleSteps)
{
    float t = 0.0f;
    for (int i = 0; i < restSteps; ++i, t += 0.04f)
        trail.RecordAt(t, Vector3{}, a);
    for (int i = 0; i < wobbleSteps; ++i, t += 0.04f)
        trail.RecordAt(t, Vector3{}, b);
    return t;
}
} // namespace

TEST(DragTrail, KeepsOneSamplePerIntervalAndOnlyTheNewestWhenFull)
{
    Ref<DragTrail> trail = ScriptRuntime::New<DragTrail>(4);
    trail->RecordAt(0.0f, Vector3{}, Vector2{0, 0});
    trail->RecordAt(0.01f, Vector3{}, Vector2{9, 9});
    EXPECT_EQ(trail->get_Count(), 1) << "a sample within 1/31 s of the last is dropped";
    for (int i = 1; i <= 6; ++i)
        trail->RecordAt(0.04f * i, Vector3{}, Vector2{static_cast<float>(i), 0});
    EXPECT_EQ(trail->get_Count(), 4);
    trail->Clear();
    EXPECT_EQ(trail->get_Count(), 0);
    EXPECT_EQ(trail->StableReleasePointAt(1.0f, Vector2{2, 2}), (Vector2{2, 2}));
}

TEST(DragTrail, ReleaseIgnoresOnlyAShortWobbleAfterALongRest)
{
    struct Case
    {
        const char* what;
        int restSteps, wobbleSteps;
        bool rested;
    };
    const Case cases[] = {{"long rest, short wobble", 10, 1, true},
                          {"long rest, long move", 10, 5, false},
                          {"short rest, short wobble", 5, 1, false},
                          {"no wobble", 10, 0, false}};
    const Vector2 a{1, 1};
    const Vector2 b{1.5f, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<DragTrail> trail = ScriptRuntime::New<DragTrail>(32);
        const float now = Rest(*trail, a, c.restSteps, b, c.wobbleSteps);
        const Vector2 released = c.wobbleSteps > 0 ? b : a;
        EXPECT_EQ(trail->StableReleasePointAt(now, released), c.rested ? a : released);
    }
}
} // namespace GameTests

// A write-back leaves a write out only when it would store nothing: every change of the transform or its
// fathers in between, and every other write-back's write, makes the next write happen.
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformWriteBack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace TransformWriteBackTestsCpp
{
bool Identical(const Vector3f& a, const Vector3f& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

bool Identical(const Quaternionf& a, const Quaternionf& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
           std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

// The write as script code makes it without the stamp: read the position, write it with new x and y, read
// the rotation.
Quaternionf PlainWrite(Transform& transform, const Vector2f& position)
{
    transform.SetPosition(Vector3f(position.x, position.y, transform.GetPosition().z));
    return transform.GetRotation();
}

// A father whose inverse does not give back the written values exactly, so that a write can change the
// transform again at its next write of the same values.
void TurnAndScale(Transform& father)
{
    father.SetLocalPosition(Vector3f(0.3f, -1.7f, 0.25f));
    father.SetLocalRotation(AxisAngle(Vector3f(0.2f, 0.1f, 1.0f), 33.0f));
    father.SetLocalScale(Vector3f(1.3f, 0.7f, 2.1f));
}
} // namespace TransformWriteBackTestsCpp
using namespace TransformWriteBackTestsCpp;

TEST_F(TransformTest, WriteBackWritesAsTheScriptWriteDoesAndThenLeavesOutEqualWrites)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    Transform* twinFather = MakeTransform("Twin father");
    Transform* twin = MakeTransform("Twin", twinFather);
    TurnAndScale(*father);
    TurnAndScale(*twinFather);
    child->SetLocalPosition(Vector3f(1, 2, 0.5f));
    twin->SetLocalPosition(Vector3f(1, 2, 0.5f));
    TransformWriteBack state;
    const Vector2f position(4.1f, -2.3f);
    int writes = 0;
    for (int i = 0; i < 5; ++i)
    {
        writes += child->WriteBackPosition2D(position, state) ? 1 : 0;
        const Quaternionf rotation = PlainWrite(*twin, position);
        EXPECT_TRUE(Identical(child->GetLocalPosition(), twin->GetLocalPosition()));
        EXPECT_TRUE(Identical(state.rotation, rotation));
    }
    // The first write stores, the second may still store (the z read back through the father), then the
    // transform holds what the write gives and nothing more is written.
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 3);
    EXPECT_FALSE(child->WriteBackPosition2D(position, state));
    EXPECT_TRUE(child->WriteBackPosition2D(Vector2f(4.1f, -2.2f), state)) << "a new position is written";
}

TEST_F(TransformTest, WriteBackWritesAgainAfterAnyChangeThatMovesTheTransformAndRereadsItsTurns)
{
    struct Case
    {
        const char* name;
        std::function<void(Transform& grandfather, Transform& father, Transform& child)> change;
        bool writes; // else only the rotation may be read again: the world position cannot have moved
    };
    const Case cases[] = {
        {"own local position", [](Transform&, Transform&, Transform& c) { c.SetLocalPosition(Vector3f(9, 9, 9)); },
         true},
        {"own rotation", [](Transform&, Transform&, Transform& c) { c.SetLocalRotation(AxisAngle({1, 0, 0}, 170)); },
         false},
        {"own scale", [](Transform&, Transform&, Transform& c) { c.SetLocalScale(Vector3f(2, -2, 2)); }, false},
        {"father position", [](Transform&, Transform& f, Transform&) { f.SetLocalPosition(Vector3f(0, 1, 0)); },
         true},
        {"grandfather rotation",
         [](Transform& g, Transform&, Transform&) { g.SetLocalRotation(AxisAngle({1, 0, 0}, 180)); }, true},
        {"grandfather scale", [](Transform& g, Transform&, Transform&) { g.SetLocalScale(Vector3f(-1, 1, 1)); },
         true},
        {"a new father", [](Transform& g, Transform&, Transform& c) { c.SetParent(&g); }, true},
        {"no father", [](Transform&, Transform&, Transform& c) { c.SetParent(nullptr); }, true},
        // The stored values were taken at (5, 5, 5), before the write-back settled (see below).
        {"its slot overwritten from the stored values",
         [](Transform&, Transform&, Transform& c) { c.CopySerializedToSlot(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* grandfather = MakeTransform("Grandfather");
        Transform* father = MakeTransform("Father", grandfather);
        Transform* child = MakeTransform("Child", father);
        child->SetLocalPosition(Vector3f(5, 5, 5));
        child->CopySlotToSerialized();
        TransformWriteBack state;
        const Vector2f position(1.0f, 2.0f);
        ASSERT_TRUE(child->WriteBackPosition2D(position, state));
        child->WriteBackPosition2D(position, state);
        ASSERT_FALSE(child->WriteBackPosition2D(position, state)) << "settled";
        c.change(*grandfather, *father, *child);
        EXPECT_EQ(child->WriteBackPosition2D(position, state), c.writes);
        const Vector3f world = child->GetPosition();
        EXPECT_EQ(world.x, position.x);
        EXPECT_EQ(world.y, position.y);
        EXPECT_TRUE(Identical(state.rotation, child->GetRotation()));
    }
}

TEST_F(TransformTest, WriteBacksOfOneTransformOrOneStateForTwoTransformsNeverLeaveEachOthersWritesOut)
{
    Transform* shared = MakeTransform("Shared");
    TransformWriteBack first;
    TransformWriteBack second;
    const Vector2f a(1, 1);
    const Vector2f b(2, 2);
    ASSERT_TRUE(shared->WriteBackPosition2D(a, first));
    ASSERT_FALSE(shared->WriteBackPosition2D(a, first)) << "a root gives back what was written";
    // The second's write stores nothing and clears the stamp, yet the first must write again after it.
    ASSERT_TRUE(shared->WriteBackPosition2D(a, second));
    shared->SetLocalPosition(Vector3f(b.x, b.y, 0));
    ASSERT_TRUE(shared->WriteBackPosition2D(b, second));
    EXPECT_TRUE(shared->WriteBackPosition2D(a, first));
    EXPECT_EQ(shared->GetPosition(), Vector3f(a.x, a.y, 0));

    Transform* other = MakeTransform("Other");
    TransformWriteBack moving;
    ASSERT_TRUE(shared->WriteBackPosition2D(b, moving));
    ASSERT_TRUE(other->WriteBackPosition2D(a, moving));
    shared->SetLocalPosition(Vector3f(a.x, a.y, 0));
    EXPECT_TRUE(shared->WriteBackPosition2D(a, moving)) << "the state's last write was to the other transform";
}

TEST_F(TransformTest, WriteBacksLeaveEveryTransformAsScriptWritesDoOverARandomRun)
{
    // Under fathers that turn and scale (inexact round trips), and under identity containers that later move.
    for (const bool turned : {true, false})
    {
        SCOPED_TRACE(turned ? "turned fathers" : "identity fathers");
        std::mt19937 random(turned ? 77 : 78);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_real_distribution<float> value(-5.0f, 5.0f);
        Transform* fathers[2] = {MakeTransform("Father"), MakeTransform("Twin father")};
        Transform* children[2] = {MakeTransform("Child", fathers[0]), MakeTransform("Twin", fathers[1])};
        if (turned)
            for (Transform* father : fathers)
                TurnAndScale(*father);
        TransformWriteBack state;
        Vector2f position(value(random), value(random));
        int written = 0;
        for (int step = 0; step < 2000; ++step)
        {
            const int roll = pick(random);
            if (roll < 20)
                position = Vector2f(value(random), value(random));
            else if (roll < 24)
            {
                const Vector3f local(value(random), value(random), value(random));
                for (Transform* child : children)
                    child->SetLocalPosition(local);
            }
            else if (roll < 27)
            {
                const Quaternionf turn = AxisAngle(Vector3f(0, 0, 1), value(random) * 30.0f);
                for (Transform* father : fathers)
                    father->SetLocalRotation(turn);
            }
            else if (roll < 29)
            {
                const float z = value(random);
                for (Transform* father : fathers)
                    father->SetLocalPosition(Vector3f(0.3f, -1.7f, z));
            }
            else if (roll < 33)
            {
                const Quaternionf turn = AxisAngle(Vector3f(value(random), value(random), 1.0f), value(random) * 40.0f);
                for (Transform* child : children)
                    child->SetLocalRotation(turn);
            }
            else if (roll < 35)
            {
                const Vector3f scale(value(random), 1.0f, value(random));
                for (Transform* child : children)
                    child->SetLocalScale(scale);
            }
            written += children[0]->WriteBackPosition2D(position, state) ? 1 : 0;
            const Quaternionf rotation = PlainWrite(*children[1], position);
            ASSERT_TRUE(Identical(children[0]->GetLocalPosition(), children[1]->GetLocalPosition())) << "step " << step;
            ASSERT_TRUE(Identical(state.rotation, rotation)) << "step " << step;
        }
        EXPECT_LT(written, 1500) << "unchanged writes are left out";
    }
}

TEST_F(TransformTest, WriteBacksOfSpecialValuesStoreWhatScriptWritesStore)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector2f positions[] = {{-0.0f, 0.0f}, {1e-40f, -0.0f}, {inf, 1.0f}, {2.0f, nan}, {3e38f, -3e38f}};
    const float depths[] = {0.0f, -0.0f, 0.5f, inf};
    for (const bool contained : {true, false})
    {
        SCOPED_TRACE(contained ? "under identity containers" : "a root");
        Transform* containers[2] = {MakeTransform("Containers"), MakeTransform("Twin containers")};
        Transform* holders[2] = {MakeTransform("Links", containers[0]), MakeTransform("Twin links", containers[1])};
        Transform* elements[2] = {MakeTransform("Link", contained ? holders[0] : nullptr),
                                  MakeTransform("Twin link", contained ? holders[1] : nullptr)};
        for (const float depth : depths)
            for (const Vector2f& position : positions)
            {
                for (Transform* element : elements)
                {
                    element->SetLocalPosition(Vector3f(7, 7, 7));
                    element->SetLocalPosition(Vector3f(1, 2, depth));
                }
                TransformWriteBack state;
                for (int repeat = 0; repeat < 2; ++repeat)
                {
                    elements[0]->WriteBackPosition2D(position, state);
                    PlainWrite(*elements[1], position);
                    const Vector3f a = elements[0]->GetLocalPosition();
                    const Vector3f b = elements[1]->GetLocalPosition();
                    EXPECT_TRUE(Identical(a, b) || (std::isnan(a.x) == std::isnan(b.x) && std::isnan(a.y) == std::isnan(b.y) &&
                                                    std::isnan(a.z) == std::isnan(b.z)))
                        << position.x << " " << position.y << " at depth " << depth;
                }
            }
    }
}

// The watched count moves with every change that may move a transform some write-back wrote (its own
// change, its father's, a new father; the write itself too), and with nothing else: a write-back that
// finds the count as its last write left it may leave all its transforms unvisited.
TEST_F(TransformTest, WatchedChangesCountChangesOfWrittenTransformsAloneWhenAnythingMoves)
{
    Transform* father = MakeTransform("Father");
    Transform* written = MakeTransform("Written", father);
    Transform* other = MakeTransform("Other");
    Transform* otherFather = MakeTransform("Other father");
    TransformWriteBack state;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool counted;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a transform never written moves", [&] { other->SetPosition(Vector3f(1.0f, 2.0f, 3.0f)); }, false},
        {"a transform never written turns", [&] { other->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 20.0f)); }, false},
        {"the written one is written with what it holds", [&] { written->WriteBackPosition2D(Vector2f(4.0f, 5.0f), state); },
         false},
        {"the written one is written elsewhere", [&] { written->WriteBackPosition2D(Vector2f(4.5f, 5.0f), state); }, true},
        {"the written one moves", [&] { written->SetPosition(Vector3f(1.0f, 1.0f, 0.0f)); }, true},
        {"the written one turns", [&] { written->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 30.0f)); }, true},
        {"the written one scales", [&] { written->SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f)); }, false},
        {"its father moves", [&] { father->SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f)); }, true},
        {"its father scales", [&] { father->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f)); }, true},
        {"it gets another father", [&] { written->SetParent(otherFather); }, true},
        {"its old father moves", [&] { father->SetLocalPosition(Vector3f(0.0f, -3.0f, 0.0f)); }, false},
    };
    written->WriteBackPosition2D(Vector2f(4.0f, 5.0f), state); // from now on followed
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        written->WriteBackPosition2D(Vector2f(4.0f, 5.0f), state); // settled: the write stores nothing
        const uint32_t before = Transform::GetWriteBackWatchedChanges();
        c.change();
        EXPECT_EQ(Transform::GetWriteBackWatchedChanges() != before, c.counted);
    }
}

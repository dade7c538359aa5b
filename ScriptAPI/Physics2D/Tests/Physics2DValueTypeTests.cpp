// The 2D physics module's value types: their layouts as the natives copy them (the registered field
// offsets, which are the C++ offsets after the 16-byte box header), and the members that work on the
// fields: the filter's consistency step, the scene handle's equality and the hit's getters.
#include "ScriptAPI/Physics/PhysicsValueTypes.h"
#include "ScriptAPI/Physics2D/Physics2DValueTypes.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace FeatureValueTypeTests
{
using namespace QuarnEngine;
using QuarnEngine::RaycastHit2D; // the engine has a RaycastHit2D of its own
using ScriptRuntime::Ref;

class FeatureValueTypeTest : public testing::Test
{
protected:
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(FeatureValueTypeTest, FieldsSitAtTheLayoutsOffsetsWhenRegistered)
{
    struct Row
    {
        ScriptRuntime::Class* cls;
        const char* field;
        int32_t offset; // in the value, as the natives see it
    };
    const Row rows[] = {
        {ScriptRuntime::ClassOf<ContactFilter2D>(), "m_UseTriggers", 0},
        {ScriptRuntime::ClassOf<ContactFilter2D>(), "m_UseOutsideNormalAngle", 5},
        {ScriptRuntime::ClassOf<ContactFilter2D>(), "m_LayerMask", 8},
        {ScriptRuntime::ClassOf<ContactFilter2D>(), "m_MinDepth", 12},
        {ScriptRuntime::ClassOf<ContactFilter2D>(), "m_MaxNormalAngle", 24},
        {ScriptRuntime::ClassOf<QuarnEngine::PhysicsScene2D>(), "m_Handle", 0},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "centroid", 0},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "point", 8},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "normal", 16},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "distance", 24},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "fraction", 28},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), "collider", 32},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.cls, nullptr);
        SCOPED_TRACE(std::string(row.cls->GetName()) + "." + row.field);
        const ScriptRuntime::Field* field = row.cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetOffset(), row.offset + 16);
    }

    struct Size
    {
        ScriptRuntime::Class* cls;
        int32_t bytes;
    };
    const Size sizes[] = {
        {ScriptRuntime::ClassOf<ContactFilter2D>(), 28},
        {ScriptRuntime::ClassOf<QuarnEngine::PhysicsScene2D>(), 4},
        {ScriptRuntime::ClassOf<RaycastHit2D>(), 36},
    };
    for (const Size& size : sizes)
    {
        SCOPED_TRACE(size.cls->GetName());
        EXPECT_TRUE(size.cls->IsValueType());
        EXPECT_EQ(size.cls->GetInstanceSize(), size.bytes + 16);
        EXPECT_STREQ(size.cls->GetImage()->GetFileName(), "QuarnEngine.Physics2DModule.dll");
    }
}

TEST_F(FeatureValueTypeTest, SetLayerMaskSetsOnlyTheMaskAndItsFlagWhenTheFilterIsDefault)
{
    ContactFilter2D filter{};
    filter.SetLayerMask(LayerMask{0x30});
    EXPECT_TRUE(filter.m_UseLayerMask);
    EXPECT_EQ(filter.m_LayerMask.m_Mask, 0x30);
    EXPECT_FALSE(filter.m_UseTriggers);
    EXPECT_FALSE(filter.m_UseDepth);
    EXPECT_EQ(filter.m_MinDepth, 0.0f);
    EXPECT_EQ(filter.m_MaxNormalAngle, 0.0f); // no consistency step
}

TEST_F(FeatureValueTypeTest, SetDepthOrdersAndBoundsTheRangesWhenTheyAreOutOfShape)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kLowest = std::numeric_limits<float>::lowest();
    const float kMax = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        float minDepth, maxDepth, minAngle, maxAngle;
        float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
    };
    const Case cases[] = {
        {"in order", -1, 2, 10, 20, -1, 2, 10, 20},
        {"swapped depths", 5, -3, 0, 0, -3, 5, 0, 0},
        {"infinite depths", -kInf, kInf, 0, 0, kLowest, kMax, 0, 0},
        {"inverted infinities", kInf, -kInf, 0, 0, kLowest, kMax, 0, 0},
        {"NaN depths", kNaN, kNaN, 0, 0, kLowest, kMax, 0, 0},
        {"NaN minimum, finite maximum", kNaN, -7, 0, 0, kLowest, -7, 0, 0},
        {"angles past the turn", 0, 0, -30, 400, 0, 0, 0, 359.9999f},
        {"swapped angles", 0, 0, 300, 100, 0, 0, 100, 300},
        {"NaN angles", 0, 0, kNaN, kNaN, 0, 0, 0, 359.9999f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ContactFilter2D filter{};
        filter.m_MinNormalAngle = c.minAngle;
        filter.m_MaxNormalAngle = c.maxAngle;
        filter.SetDepth(c.minDepth, c.maxDepth);
        EXPECT_TRUE(filter.m_UseDepth);
        EXPECT_FALSE(filter.m_UseLayerMask);
        EXPECT_EQ(filter.m_MinDepth, c.wantMinDepth);
        EXPECT_EQ(filter.m_MaxDepth, c.wantMaxDepth);
        EXPECT_EQ(filter.m_MinNormalAngle, c.wantMinAngle);
        EXPECT_EQ(filter.m_MaxNormalAngle, c.wantMaxAngle);
    }

    // Invoked by name on a boxed filter, as reflection reaches it: the box's copy changes.
    Ref<System::Object> boxed = ScriptRuntime::Box(ContactFilter2D{});
    const ScriptRuntime::Method* setDepth = ScriptRuntime::ClassOf<ContactFilter2D>()->FindMethod("SetDepth", 2);
    ASSERT_NE(setDepth, nullptr);
    float minDepth = 4;
    float maxDepth = 1;
    void* args[] = {&minDepth, &maxDepth};
    System::Exception* exception = nullptr;
    ScriptRuntime::InvokeMethod(setDepth, boxed.GetObject(), nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    ContactFilter2D changed = ScriptRuntime::Unbox<ContactFilter2D>(boxed.GetObject());
    EXPECT_EQ(changed.m_MinDepth, 1.0f);
    EXPECT_EQ(changed.m_MaxDepth, 4.0f);
    EXPECT_TRUE(changed.m_UseDepth);
}

TEST_F(FeatureValueTypeTest, SceneHandlesAreEqualAndHashAlikeOnlyWhenTheirHandlesMatch)
{
    const QuarnEngine::PhysicsScene2D a{3};
    EXPECT_EQ(a.GetHashCode(), 3);
    EXPECT_TRUE(a.Equals(QuarnEngine::PhysicsScene2D{3}));
    EXPECT_FALSE(a.Equals(QuarnEngine::PhysicsScene2D{4}));
    EXPECT_TRUE(QuarnEngine::PhysicsScene2D::op_Inequality(a, QuarnEngine::PhysicsScene2D{0}));
    EXPECT_TRUE(a.Equals(ScriptRuntime::Box(QuarnEngine::PhysicsScene2D{3})));
    EXPECT_FALSE(a.Equals(ScriptRuntime::Box(QuarnEngine::PhysicsScene2D{5})));
    EXPECT_FALSE(a.Equals(Ref<System::Object>()));
    // The same handle in the other kind of scene, or as a plain int, is not this scene.
    EXPECT_FALSE(a.Equals(ScriptRuntime::Box(PhysicsScene{3})));
    EXPECT_FALSE(a.Equals(ScriptRuntime::Box(int32_t{3})));
    EXPECT_EQ(a.ToString()->ToUtf8(), "(3)");

    const PhysicsScene b{-2};
    EXPECT_FALSE(b.Equals(ScriptRuntime::Box(QuarnEngine::PhysicsScene2D{-2})));
}

TEST_F(FeatureValueTypeTest, HitGettersReadTheirFieldsWhenFilledByteForByte)
{
    RaycastHit2D hit2D{};
    float raw2D[9] = {1, 2, 3, 4, 0, -1, 7.5f, 0.25f, 0};
    std::memcpy(&hit2D, raw2D, sizeof(raw2D));
    EXPECT_EQ(hit2D.get_point().x, 3.0f);
    EXPECT_EQ(hit2D.get_normal().y, -1.0f);
    EXPECT_EQ(hit2D.get_distance(), 7.5f);
}
} // namespace FeatureValueTypeTests

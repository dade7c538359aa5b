// The 3D physics value types: their layouts as the natives copy them (the registered field offsets,
// which are the C++ offsets after the 16-byte box header), the scene handle's equality and the hit's
// getters over fields filled byte for byte.
#include "ScriptAPI/Physics/PhysicsValueTypes.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace PhysicsScriptTests
{
// The engine has a PhysicsScene and a RaycastHit of its own.
using ScriptScene = QuarnEngine::PhysicsScene;
using ScriptHit = QuarnEngine::RaycastHit;

class PhysicsValueTypeTest : public testing::Test
{
protected:
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(PhysicsValueTypeTest, FieldsSitAtTheLayoutsOffsetsWhenRegistered)
{
    struct Row
    {
        ScriptRuntime::Class* cls;
        const char* field;
        int32_t offset; // in the value, as the natives see it
    };
    const Row rows[] = {
        {ScriptRuntime::ClassOf<ScriptScene>(), "m_Handle", 0},
        {ScriptRuntime::ClassOf<ScriptHit>(), "point", 0},
        {ScriptRuntime::ClassOf<ScriptHit>(), "normal", 12},
        {ScriptRuntime::ClassOf<ScriptHit>(), "faceID", 24},
        {ScriptRuntime::ClassOf<ScriptHit>(), "distance", 28},
        {ScriptRuntime::ClassOf<ScriptHit>(), "uv", 32},
        {ScriptRuntime::ClassOf<ScriptHit>(), "collider", 40},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.cls, nullptr);
        SCOPED_TRACE(std::string(row.cls->GetName()) + "." + row.field);
        const ScriptRuntime::Field* field = row.cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetOffset(), row.offset + 16);
    }
    for (const auto& [cls, bytes] : {std::pair{ScriptRuntime::ClassOf<ScriptScene>(), 4},
                                     std::pair{ScriptRuntime::ClassOf<ScriptHit>(), 44}})
    {
        SCOPED_TRACE(cls->GetName());
        EXPECT_TRUE(cls->IsValueType());
        EXPECT_EQ(cls->GetInstanceSize(), bytes + 16);
    }
}

TEST_F(PhysicsValueTypeTest, SceneHandlesAreEqualAndHashAlikeOnlyWhenTheirHandlesMatch)
{
    const ScriptScene b{-2};
    EXPECT_EQ(b.GetHashCode(), -2);
    EXPECT_TRUE(b.Equals(ScriptRuntime::Box(ScriptScene{-2})));
    EXPECT_FALSE(b.Equals(ScriptRuntime::Box(ScriptScene{3})));
    EXPECT_FALSE(b.Equals(ScriptRuntime::Box(int32_t{-2})));
    EXPECT_TRUE(ScriptScene::op_Equality(b, ScriptScene{-2}));
    EXPECT_EQ(b.ToString()->ToUtf8(), "(-2)");
}

TEST_F(PhysicsValueTypeTest, HitGettersReadTheirFieldsWhenFilledByteForByte)
{
    ScriptHit hit{};
    float raw[11] = {1, 2, 3, 0, 1, 0, 0, 9.5f, 0, 0, 0};
    std::memcpy(&hit, raw, sizeof(raw));
    EXPECT_EQ(hit.get_point().z, 3.0f);
    EXPECT_EQ(hit.get_normal().y, 1.0f);
    EXPECT_EQ(hit.get_distance(), 9.5f);
}
} // namespace PhysicsScriptTests

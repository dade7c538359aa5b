// The forward loop's shadowed-light records: one per light, receiver bounds grown by each object, local
// lights beyond the shadow distance left out.
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/LightData/LightCulling.h"

#include <gtest/gtest.h>

#include <limits>

// Runs one local or directional light per case against a fixed receiver and checks whether a
// record appears, then adds two receivers under one sun to check that they share a record whose
// box is the union of both.
TEST(ForwardShadowReceivers, RecordsPerLightWithTheirReceiverBounds)
{
    // The camera at the origin looking along +z: view depth is world z.
    Matrix4x4f worldToCamera;
    // Camera space looks down negative z, so a light at world z 40 must land at -40 to lie 40
    // units in front of the camera.
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    ActiveLight sun;
    sun.type = LightType::kDirectional;
    struct Case
    {
        const char* name;
        LightType type;
        float depth;
        float range;
        bool recorded;
    };
    // Shadow distance 30: a local light is left out when 30 < depth - range.
    const Case cases[] = {
        {"point beyond the shadow distance plus its range", LightType::kPoint, 40.0f, 5.0f, false},
        {"point whose reach starts at the shadow distance", LightType::kPoint, 40.0f, 10.0f, true},
        {"spot within reach", LightType::kSpot, 20.0f, 5.0f, true},
        {"area light beyond", LightType::kRectangle, 100.0f, 50.0f, false},
        {"directional at any depth", LightType::kDirectional, 1000.0f, 0.0f, true},
    };
    // Traced against 30: the first point light starts at 40 - 5 = 35 and is dropped, the second at
    // exactly 30 and stays because the comparison is strict, the spot starts at 15, and the area
    // light at 50.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActiveLight light;
        light.type = c.type;
        light.position = Vector3f(0, 0, c.depth);
        light.range = c.range;
        // A fresh list for each case keeps the expected size at 0 or 1 instead of adding up over
        // the table.
        dynamic_array<ShadowedLightRecord> records(kMemTempAlloc);
        ForwardShadows::AddShadowReceiver(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), light, worldToCamera, records, 30.0f);
        EXPECT_EQ(records.size(), c.recorded ? 1u : 0u);
    }

    dynamic_array<ShadowedLightRecord> records(kMemTempAlloc);
    ForwardShadows::AddShadowReceiver(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), sun, worldToCamera, records, 30.0f);
    // The first box spans (-1, -1, 4) to (1, 1, 6) and this one (3, -5, 8) to (5, -1, 10), so the
    // union is (-1, -5, 4) to (5, 1, 10).
    ForwardShadows::AddShadowReceiver(AABB(Vector3f(4, -3, 9), Vector3f(1, 2, 1)), sun, worldToCamera, records, 30.0f);
    ASSERT_EQ(records.size(), 1u);
    const MinMaxAABB& box = records[0].m_ReceiverBounds;
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Min.y, -5.0f);
    EXPECT_EQ(box.m_Min.z, 4.0f);
    EXPECT_EQ(box.m_Max.x, 5.0f);
    EXPECT_EQ(box.m_Max.y, 1.0f);
    EXPECT_EQ(box.m_Max.z, 10.0f);
    // Adding receivers only gathers bounds; both shadow pointers are still null at this stage.
    EXPECT_EQ(records[0].m_ShadowMap, nullptr);
    EXPECT_EQ(records[0].m_CachedShadow, nullptr);

    const MinMaxAABB grown = ForwardShadows::GrowReceiverBounds(box, 0.01f);
    EXPECT_FLOAT_EQ(grown.m_Min.x, -1.01f);
    EXPECT_FLOAT_EQ(grown.m_Max.z, 10.01f);
    // An empty box holds +infinity as its minimum and -infinity as its maximum; growing it must
    // leave it inverted, or a light without receivers would seem to have some.
    const MinMaxAABB empty = ForwardShadows::GrowReceiverBounds(MinMaxAABB(), 0.01f);
    EXPECT_EQ(empty.m_Min.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(empty.m_Max.x, -std::numeric_limits<float>::infinity());
}

// Outlines from outside through the polygon and edge colliders' shape builders into a live 2D world
// (the tessellator, Clipper's union through automatic tiling, the shape checks, Box2D), then a few
// steps with a box falling on them. Checks that nothing crashes, asserts or hangs whatever the points
// are (NaN, infinities, huge, repeated, collinear, self-crossing), and that every fixture made is
// on the colliders' body.
//
// Input: options byte (bit 0: the colliders on a dynamic rigid body; bit 1: automatic tiling with a
// generator that repeats the outline), path count byte (0 to 7), per path a point count byte (0 to
// 63) and its points as little-endian float pairs; the floats left make the edge's points.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <box2d/b2_fixture.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ColliderOutlineFuzz
{
constexpr size_t kMaximumPaths = 7;
constexpr size_t kMaximumPathPoints = 63;
constexpr size_t kMaximumEdgePoints = 256;

bool RepeatTwice(const SpriteTilingProperty&, int32_t, const Polygon2D& source, float, Polygon2D& out)
{
    out = source;
    const size_t count = source.GetPathCount();
    out.SetPathCount(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        Polygon2D::Path moved(source.GetPath(i));
        for (Vector2f& point : moved)
            point.x += 0.5f;
        out.SetPath(static_cast<int>(count + i), moved.data(), moved.size());
    }
    return true;
}

SpriteRendererSource s_Tiling;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    Physics2DSettings* settings = Object::Produce<Physics2DSettings>();
    settings->Reset();
    SetManagerInContext(kPhysics2DSettingsSlot, settings);
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    SetManagerInContext(kTimeManagerSlot, time);
    StartPhysics2DModule();
    InitializePhysics2DManager();
    s_Tiling.generateTiledOutline = &RepeatTwice;
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Byte(uint8_t& out)
    {
        if (m_Size < 1)
            return false;
        out = *m_Data++;
        --m_Size;
        return true;
    }
    bool Point(Vector2f& out)
    {
        if (m_Size < sizeof(Vector2f))
            return false;
        std::memcpy(&out, m_Data, sizeof(Vector2f));
        m_Data += sizeof(Vector2f);
        m_Size -= sizeof(Vector2f);
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

GameObject& MakeObject(const char* name, float y)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    gameObject.QueryTransform()->SetPosition(Vector3f(0.0f, y, 0.0f));
    return gameObject;
}

void CheckFixtures(const Collider2D& collider)
{
    for (const b2Fixture* fixture : collider.GetFixtures())
        FUZZ_CHECK(fixture->GetBody() == collider.GetFixtures()[0]->GetBody());
}
} // namespace ColliderOutlineFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ColliderOutlineFuzz;
    InitializeOnce();
    Reader reader(data, size);
    uint8_t options = 0;
    uint8_t pathCount = 0;
    if (!reader.Byte(options) || !reader.Byte(pathCount))
        return 0;
    SetSpriteRendererSource((options & 2) != 0 ? &s_Tiling : nullptr);

    GameObject& host = MakeObject("outline", 0.0f);
    if ((options & 1) != 0)
        AddComponent(host, Rigidbody2D::GetTypeStatic());
    auto& polygon = *static_cast<PolygonCollider2D*>(AddComponent(host, PolygonCollider2D::GetTypeStatic()));
    auto& edge = *static_cast<EdgeCollider2D*>(AddComponent(host, EdgeCollider2D::GetTypeStatic()));
    if ((options & 2) != 0)
    {
        polygon.SetAutoTiling(true);
        SpriteTilingProperty tiled;
        tiled.drawMode = 2;
        polygon.SetSpriteTilingProperty(tiled);
    }

    const size_t paths = pathCount % (kMaximumPaths + 1);
    polygon.SetPathCount(static_cast<int>(paths));
    std::vector<Vector2f> points;
    for (size_t p = 0; p < paths; ++p)
    {
        uint8_t count = 0;
        if (!reader.Byte(count))
            break;
        points.clear();
        Vector2f point;
        for (size_t i = 0; i < count % (kMaximumPathPoints + 1) && reader.Point(point); ++i)
            points.push_back(point);
        polygon.SetPath(static_cast<int>(p), points.data(), points.size());
    }
    points.clear();
    Vector2f point;
    while (points.size() < kMaximumEdgePoints && reader.Point(point))
        points.push_back(point);
    edge.SetPoints(points.data(), points.size());
    CheckFixtures(polygon);
    CheckFixtures(edge);

    GameObject& falling = MakeObject("falling", 3.0f);
    AddComponent(falling, Rigidbody2D::GetTypeStatic());
    auto& box = *static_cast<PolygonCollider2D*>(AddComponent(falling, PolygonCollider2D::GetTypeStatic()));
    FUZZ_CHECK(box.HasShapes());
    PhysicsManager2D& manager = *GetPhysicsManager2D();
    for (int step = 0; step < 5; ++step)
        manager.Simulate(manager.GetDefaultScene(), 0.02f);

    DestroyObjectHighLevel(&falling);
    DestroyObjectHighLevel(&host);
    SetSpriteRendererSource(nullptr);
    return 0;
}

/*
 * Supplies renderer data to collider code through tables of function pointers, so that the tests
 * need no real renderer. The fixture fills and installs the tables before a test and removes them
 * after it, and the callbacks answer from the public fields of the test renderers. Resizing a
 * sprite renderer changes its tiling property first and then sends a message to its game object.
 * The tables and the generator's call count are shared by the tests, so set-up must reset them.
 */
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"

#include <box2d/b2_polygon_shape.h>

namespace Physics2DTests
{
QUARN_IMPLEMENT_OBJECT(TestRenderer2D, 951010, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestSpriteRenderer2D, 951011, "", TypeFlags::None)

int OutlineColliderTest::s_Generations = 0;

namespace
{
// Ignores the object's transform: the matrix is the identity and the world bounds equal the local
// ones. The cast also holds for the sprite renderer, which derives from this type.
void TransformInfo(Component& renderer, Matrix4x4f& localToWorld, AABB& localBounds, AABB& worldBounds)
{
    localToWorld = Matrix4x4f::Identity;
    localBounds = static_cast<TestRenderer2D&>(renderer).m_LocalBounds;
    worldBounds = localBounds;
}

void TilingOf(Component& renderer, SpriteTilingProperty& out)
{
    out = static_cast<TestSpriteRenderer2D&>(renderer).m_Tiling;
}

// Without a sprite it returns false and leaves the output untouched.
bool OutlineOf(Component& renderer, Polygon2D& out)
{
    const TestSpriteRenderer2D& sprite = static_cast<TestSpriteRenderer2D&>(renderer);
    if (!sprite.m_HasSprite)
        return false;
    out = sprite.m_Outline;
    return true;
}

bool RepeatAlongX(const SpriteTilingProperty& property, int32_t, const Polygon2D& source, float, Polygon2D& out)
{
    ++OutlineColliderTest::s_Generations;
    // The width is cut to a whole number and is at least one: 3.7 gives 3 copies, 0.4 gives 1.
    const int copies = property.newSize.x > 1.0f ? static_cast<int>(property.newSize.x) : 1;
    out.SetPathCount(0);
    for (int copy = 0; copy < copies; ++copy)
        for (const Polygon2D::Path& path : source.GetPaths())
        {
            // Works on a copy, as the source is const. Copy 2 moves by 1.8, so outlines one unit
            // wide overlap by 0.1.
            Polygon2D::Path moved(path);
            for (Vector2f& point : moved)
                point.x += 0.9f * static_cast<float>(copy);
            // The path count must grow first, so that the new last index exists when the path is
            // set.
            out.SetPathCount(out.GetPathCount() + 1);
            out.SetPath(static_cast<int>(out.GetPathCount() - 1), moved.data(), moved.size());
        }
    return true;
}

RendererBoundsSource s_Bounds;
SpriteRendererSource s_Sprites;
} // namespace

void TestSpriteRenderer2D::Resize(const Vector2f& size)
{
    // An unchanged size sends nothing and is not counted.
    if (m_Tiling.newSize == size)
        return;
    m_Tiling.newSize = size;
    ++m_PropertySends;
    MessageData data;
    // The message carries the address of the member, which already holds the new size.
    data.SetData(&m_Tiling, kOnSpriteTilingPropertyChange.parameterType);
    GetGameObject().SendMessageAny(kOnSpriteTilingPropertyChange, data);
}

void OutlineColliderTest::SetUp()
{
    PhysicsWorldTest::SetUp();
    s_Bounds.rendererType = TestRenderer2D::GetTypeStatic();
    s_Bounds.getTransformInfo = &TransformInfo;
    SetRendererBoundsSource(&s_Bounds);
    // Starts from an empty table, which drops a generator switched on by an earlier test.
    s_Sprites = SpriteRendererSource{};
    s_Sprites.spriteRendererType = TestSpriteRenderer2D::GetTypeStatic();
    s_Sprites.getTilingProperty = &TilingOf;
    s_Sprites.getSpriteOutline = &OutlineOf;
    SetSpriteRendererSource(&s_Sprites);
    s_Generations = 0;
}

void OutlineColliderTest::TearDown()
{
    // The base is torn down first, while the renderer sources are still installed.
    PhysicsWorldTest::TearDown();
    SetRendererBoundsSource(nullptr);
    SetSpriteRendererSource(nullptr);
}

void OutlineColliderTest::UseTilingGenerator(bool use)
{
    s_Sprites.generateTiledOutline = use ? &RepeatAlongX : nullptr;
}

// Only for fixtures with a polygon shape; the cast is unchecked.
std::vector<Vector2f> VerticesOf(const b2Fixture& fixture)
{
    const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    std::vector<Vector2f> vertices;
    for (int32_t i = 0; i < polygon.m_count; ++i)
        vertices.emplace_back(polygon.m_vertices[i].x, polygon.m_vertices[i].y);
    return vertices;
}

float AreaOf(const b2Fixture& fixture)
{
    const std::vector<Vector2f> v = VerticesOf(fixture);
    float area = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const Vector2f& a = v[i];
        const Vector2f& b = v[(i + 1) % v.size()];
        // The sum is signed: positive for counterclockwise vertices, so a unit square gives 1, or
        // -1 when clockwise.
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    return area;
}

void RegisterOutlineTestClasses()
{
    TestRenderer2D::RegisterClass("Test");
    TestSpriteRenderer2D::RegisterClass("Test");
}
} // namespace Physics2DTests

#pragma once
// What the outline collider tests stand on: a renderer with set local bounds (answering the
// renderer-bounds seam), a sprite renderer derived from it with a tiling property and a sprite outline
// (answering the sprite-renderer seam, and sending "OnSpriteTilingPropertyChange" when resized as the
// sprite renderer does), and a tiled-outline generator the tests switch on: it repeats the source
// outline along x, once per unit of the drawn width, each copy overlapping the next by a tenth.
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"
#include "Runtime/Math/AABB.h"

#include <box2d/b2_fixture.h>

#include <vector>

namespace Physics2DTests
{
class TestRenderer2D : public Component
{
    QUARN_DECLARE_OBJECT(TestRenderer2D, Component)
public:
    TestRenderer2D(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    AABB m_LocalBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

protected:
    ~TestRenderer2D() override = default;
};

class TestSpriteRenderer2D final : public TestRenderer2D
{
    QUARN_DECLARE_OBJECT(TestSpriteRenderer2D, TestRenderer2D)
public:
    TestSpriteRenderer2D(MemLabelId label, ObjectCreationMode mode) : TestRenderer2D(label, mode) {}
    // A new drawn size: the property changes and the game object hears of it.
    void Resize(const Vector2f& size);

    SpriteTilingProperty m_Tiling;
    bool m_HasSprite = false;
    Polygon2D m_Outline;
    int m_PropertySends = 0;

protected:
    ~TestSpriteRenderer2D() override = default;
};

// Installs the seams' sources for the test; the generator only when asked.
class OutlineColliderTest : public PhysicsWorldTest
{
public:
    // The generator's calls since the test began.
    static int s_Generations;

protected:
    void SetUp() override;
    void TearDown() override;
    void UseTilingGenerator(bool use);
};

// The fixture's polygon vertices in its body's space.
std::vector<Vector2f> VerticesOf(const b2Fixture& fixture);
// The area of the fixture's polygon.
float AreaOf(const b2Fixture& fixture);

void RegisterOutlineTestClasses();
} // namespace Physics2DTests

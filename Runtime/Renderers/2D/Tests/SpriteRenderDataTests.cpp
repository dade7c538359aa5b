// Sprite render data and sprites: defaults, the full-rectangle quad, copy-on-write against a holder,
// the texture-coordinate pass and its lock, bounds, sprite IDs and the stored form through both readers.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

#include <cmath>

namespace SpriteRenderDataTestsLocal
{
using SpriteRenderDataTest = SpriteTest;

// Checks a vertex's position and leaves its texture coordinates alone, because a quad's corners
// are settled when it is generated while the coordinates are written by a later pass. This lets
// tests check bare render data that has no texture.
void ExpectVertex(const SpriteMeshVertex& vertex, float x, float y)
{
    EXPECT_FLOAT_EQ(vertex.position.x, x);
    EXPECT_FLOAT_EQ(vertex.position.y, y);
}
} // namespace SpriteRenderDataTestsLocal
using namespace SpriteRenderDataTestsLocal;

TEST_F(SpriteRenderDataTest, NewRenderDataHasItsDefaultsAndOnePrivateEmptyMesh)
{
    SpriteRenderData data;
    EXPECT_EQ(data.atlasRectOffset, Vector2f(-1.0f, -1.0f));
    // The order is x scale, x offset, y scale, y offset, so this default maps a position to
    // itself.
    EXPECT_EQ(data.uvTransform, Vector4f(1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(data.downscaleMultiplier, 1.0f);
    EXPECT_EQ(data.settingsRaw, 0u);
    // The mesh exists from the start with the render data as its one holder, so GetSharedData can
    // be read before anything is generated.
    EXPECT_EQ(data.GetSharedDataRefCount(), 1);
    EXPECT_EQ(data.GetSharedData().m_VertexData.GetVertexCount(), 0u);
    EXPECT_TRUE(data.GetSharedData().m_SubMeshes.empty());
    // Both flags start set, so new data counts as needing its coordinates computed and its buffers
    // filled.
    EXPECT_TRUE(data.AreUVsDirty());
    EXPECT_TRUE(data.AreBuffersDirty());
}

TEST_F(SpriteRenderDataTest, FullRectangleQuadsMatchTheirHandComputedCorners)
{
    struct Case
    {
        Rectf rect;
        // Pixels from the rectangle's centre to the pivot.
        Vector2f pivotOffset;
        float pixelsPerUnit;
        // In the order top left, top right, bottom left, bottom right, which the quad's indices
        // depend on.
        float corners[4][2];
        Vector4f uvTransform;
    };
    // The transform turns a position into a texel, position * scale + offset, the offset being the
    // pivot's texel. In the second case the pivot is at (10 + 50 - 50, 20 + 25 - 25) = (10, 20),
    // so the right edge at 1 unit samples texel 1 * 100 + 10 = 110.
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 0}, 100, {{-0.5f, 0.25f}, {0.5f, 0.25f}, {-0.5f, -0.25f}, {0.5f, -0.25f}}, {100, 50, 100, 25}},
        // Pivot at the bottom left: the offset is the rectangle's half size below the centre.
        {{10, 20, 100, 50}, {-50, -25}, 100, {{0, 0.5f}, {1, 0.5f}, {0, 0}, {1, 0}}, {100, 10, 100, 20}},
        {{0, 0, 32, 32}, {0, 0}, 32, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}, {32, 16, 32, 16}},
    };
    for (const Case& c : cases)
    {
        SpriteRenderData data;
        data.GenerateQuad(c.rect, c.pivotOffset, c.pixelsPerUnit);
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(data.GetSharedData());
        ASSERT_EQ(vertices.size(), 4u);
        for (int i = 0; i < 4; ++i)
            ExpectVertex(vertices[i], c.corners[i][0], c.corners[i][1]);
        // Two triangles sharing the diagonal from top right to bottom left, both wound clockwise.
        EXPECT_EQ(ReadSpriteIndices(data.GetSharedData()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        EXPECT_EQ(data.uvTransform, c.uvTransform);
        ASSERT_EQ(data.GetSharedData().m_SubMeshes.size(), 1u);
        EXPECT_EQ(data.GetSharedData().m_SubMeshes[0].indexCount, 6u);
        EXPECT_EQ(data.GetSharedData().m_SubMeshes[0].vertexCount, 4u);
        EXPECT_EQ(data.FindMeshFault(), nullptr);
    }
}

TEST_F(SpriteRenderDataTest, ChangingAMeshARenderNodeHoldsLeavesTheHoldersCopyIntact)
{
    SpriteRenderData data;
    data.GenerateQuad(Rectf(0, 0, 100, 50), Vector2f(0, 0), 100);
    // Takes a second reference to the same mesh, standing in for a render node that is still
    // drawing it.
    SharedMeshData* held = data.AcquireSharedData();
    EXPECT_EQ(held->GetRefCount(), 2);
    // The mesh has two holders now, so the new quad must go into a fresh one, and the render data
    // drops its reference to the old.
    data.GenerateQuad(Rectf(0, 0, 200, 200), Vector2f(0, 0), 100);
    EXPECT_EQ(held->GetRefCount(), 1) << "the holder's copy is its own now";
    EXPECT_NE(&data.GetSharedData(), held);
    // The held mesh still has the 100 x 50 corner, (-0.5, 0.25); the new one has that of 200 x
    // 200, (-1, 1).
    ExpectVertex(ReadSpriteMesh(*held)[0], -0.5f, 0.25f);
    ExpectVertex(ReadSpriteMesh(data.GetSharedData())[0], -1.0f, 1.0f);
    // This gives up the last reference to the old mesh, so it is not touched afterwards.
    held->Release();
    EXPECT_EQ(data.GetSharedDataRefCount(), 1);
}

TEST_F(SpriteRenderDataTest, TextureCoordinatesFollowPositionsAndTheLockSkipsOnlyNonForcedPasses)
{
    Texture2D& sheet = MakeSheet();
    Sprite& sprite = MakeSprite(&sheet, Rectf(32, 0, 32, 32), Vector2f(0.5f, 0.5f));
    SpriteRenderData& data = sprite.GetRenderData();
    ASSERT_TRUE(sprite.PrepareRenderData(false));
    EXPECT_FALSE(data.AreUVsDirty());
    // The coordinate pass leaves the buffers marked, since the vertices it wrote have yet to reach
    // them.
    EXPECT_TRUE(data.AreBuffersDirty());
    // The cell covers texels 32 to 64 across and 0 to 32 up in a 64-texel sheet, so its left edge
    // and its top are both at 32 / 64 = 0.5.
    std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(data.GetSharedData());
    EXPECT_EQ(vertices[0].uv, Vector2f(0.5f, 0.5f)) << "top left of the green cell";
    EXPECT_EQ(vertices[3].uv, Vector2f(1.0f, 0.0f)) << "bottom right";

    // Locked: a non-forced pass changes nothing; a forced one recomputes and clears the lock.
    data.textureRect = Rectf(0, 0, 32, 32);
    // Matches the new rectangle: 32 texels per unit about its centre at 16. The top left vertex,
    // (-0.5, 0.5), now maps to texel (0, 32), a coordinate of (0, 0.5).
    data.uvTransform = Vector4f(32, 16, 32, 16);
    data.settingsRaw |= SpriteSettings::kUVLock;
    // Preparing the sprite cleared this flag. It is set again so that the lock, and not clean
    // coordinates, is what stops the next pass.
    data.SetUVsDirty(true);
    data.UpdateUVs(false, sprite.GetPivot(), sprite.GetRect());
    EXPECT_EQ(ReadSpriteMesh(data.GetSharedData())[0].uv, Vector2f(0.5f, 0.5f));
    // Still marked, so the skipped work is not mistaken for done.
    EXPECT_TRUE(data.AreUVsDirty());
    data.UpdateUVs(true, sprite.GetPivot(), sprite.GetRect());
    EXPECT_EQ(ReadSpriteMesh(data.GetSharedData())[0].uv, Vector2f(0.0f, 0.5f));
    EXPECT_EQ(data.settingsRaw & SpriteSettings::kUVLock, 0u);
    EXPECT_FALSE(data.AreUVsDirty());
}

TEST_F(SpriteRenderDataTest, WithoutATextureTheCoordinatePassChangesNothingAndPreparingFails)
{
    Sprite& sprite = MakeSprite(nullptr, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
    EXPECT_FALSE(sprite.PrepareRenderData(true));
    sprite.GetRenderData().UpdateUVs(true, sprite.GetPivot(), sprite.GetRect());
    // Even a forced pass leaves the flag set when there is no texture to measure against, so the
    // coordinates still count as due.
    EXPECT_TRUE(sprite.GetRenderData().AreUVsDirty());
    EXPECT_EQ(ReadSpriteMesh(sprite.GetRenderData().GetSharedData())[0].uv, Vector2f(0.0f, 0.0f));
}

TEST_F(SpriteRenderDataTest, BoundsAsTheSpriteIsPivotedFlippedAndMadeSymmetric)
{
    struct Case
    {
        Vector2f pivot;
        bool flipX;
        bool flipY;
        bool symmetric;
        Vector3f centre;
        Vector3f extent;
    };
    // The sprite is 1 x 0.5 units. With the pivot at its bottom left the centre is (0.5, 0.25),
    // and each flip negates that axis of the centre. The symmetric box is centred on the pivot and
    // must still reach the far corner, so its extent grows to 0.5 + 0.5 = 1 by 0.25 + 0.25 = 0.5.
    // The depth extent is 0.1 throughout.
    const Case cases[] = {
        {{0.5f, 0.5f}, false, false, false, {0, 0, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, false, false, false, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, true, false, false, {-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, true, true, false, {-0.5f, -0.25f, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, false, false, true, {0, 0, 0}, {1.0f, 0.5f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        Sprite& sprite = MakeSprite(nullptr, Rectf(0, 0, 100, 50), c.pivot, 100);
        const AABB box = sprite.GetBounds((c.flipX ? kSpriteBoundsFlipX : 0) | (c.flipY ? kSpriteBoundsFlipY : 0) |
                                          (c.symmetric ? kSpriteBoundsSymmetric : 0));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.m_Center[axis], c.centre[axis]) << "axis " << axis;
            EXPECT_FLOAT_EQ(box.m_Extent[axis], c.extent[axis]) << "axis " << axis;
        }
    }
}

TEST_F(SpriteRenderDataTest, ADestroyedSpritesIDIsTakenByTheNextSprite)
{
    // Produced by hand instead of through MakeSprite, because the test destroys this sprite itself
    // partway through.
    Sprite* first = Object::Produce<Sprite>();
    first->Reset();
    first->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // Copied now, since the sprite cannot be asked once it is destroyed.
    const uint32_t id = first->GetSpriteID();
    EXPECT_NE(id, 0u);
    const uint32_t inUse = GetSpriteIDsInUse();
    DestroySingleObject(first);
    EXPECT_EQ(GetSpriteIDsInUse(), inUse - 1);
    Sprite& second = MakeSprite(nullptr, Rectf(0, 0, 4, 4), Vector2f(0, 0));
    // Holds because no other sprite is made between the destruction and this one; another would
    // have taken the freed ID first.
    EXPECT_EQ(second.GetSpriteID(), id);
}

TEST_F(SpriteRenderDataTest, StoredSpriteReadsBackThroughBothReaders)
{
    Texture2D& sheet = MakeSheet();
    // Pivot, scale and border all have distinct, uneven values, so fields read in the wrong order
    // or left at a default would show up.
    Sprite& source = MakeSprite(&sheet, Rectf(0, 32, 32, 32), Vector2f(0.25f, 0.75f), 16, Vector4f(2, 3, 4, 5));
    source.SetName("Wheel");
    source.GetRenderData().settingsRaw |= 0xFF000200u; // bits the engine does not read stay as stored
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    // The tree describes the stored layout; the second reader uses it to find its way through the
    // same bytes.
    GenerateObjectTree(source, tree);
    Sprite& streamed = MakeLoose<Sprite>();
    // Both readers must consume the whole buffer, as a field skipped or read at the wrong size
    // would change the count.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    Sprite& converted = MakeLoose<Sprite>();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (Sprite* read : {&streamed, &converted})
    {
        EXPECT_STREQ(read->GetName(), "Wheel");
        EXPECT_EQ(read->GetRect(), Rectf(0, 32, 32, 32));
        EXPECT_EQ(read->GetPivot(), Vector2f(0.25f, 0.75f));
        EXPECT_EQ(read->GetBorder(), Vector4f(2, 3, 4, 5));
        EXPECT_EQ(read->GetPixelsToUnits(), 16.0f);
        // The pivot's distance from the centre in pixels: (0.25 - 0.5) * 32 = -8 across and (0.75
        // - 0.5) * 32 = 8 up.
        EXPECT_EQ(read->GetOffset(), source.GetOffset());
        const SpriteRenderData& data = read->GetRenderData();
        // The texture reference is compared by instance ID, so both readers must resolve to the
        // same sheet object.
        EXPECT_EQ(data.texture.GetInstanceID(), sheet.GetInstanceID());
        EXPECT_EQ(data.textureRect, Rectf(0, 32, 32, 32));
        EXPECT_EQ(data.uvTransform, source.GetRenderData().uvTransform);
        EXPECT_EQ(data.settingsRaw, source.GetRenderData().settingsRaw);
        EXPECT_EQ(data.atlasRectOffset, Vector2f(-1, -1));
        EXPECT_EQ(ReadSpriteIndices(data.GetSharedData()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(data.GetSharedData());
        ASSERT_EQ(vertices.size(), 4u);
        // Positions alone are compared, because the coordinates are computed again after reading.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vertices[i].position, ReadSpriteMesh(source.GetRenderData().GetSharedData())[i].position);
        EXPECT_TRUE(data.AreUVsDirty()) << "a read mesh gets its coordinates again";
        EXPECT_EQ(data.FindMeshFault(), nullptr);
    }
}

TEST_F(SpriteRenderDataTest, ARectangleOutsideItsTextureIsCutToItWithOneError)
{
    Texture2D& sheet = MakeSheet();
    struct Case
    {
        Rectf requested;
        Rectf kept;
        bool logged;
    };
    // The sheet is 64 x 64. The first rectangle runs from 48 to 80 and from -8 to 24, which cuts
    // to 16 x 24. The second lies wholly to the right, so its x is pulled back to 64 and its width
    // drops to 0, while its height stays. One that fits exactly is not logged.
    const Case cases[] = {
        {{48, -8, 32, 32}, {48, 0, 16, 24}, true},
        {{70, 10, 4, 4}, {64, 10, 0, 4}, true},
        {{0, 0, 64, 64}, {0, 0, 64, 64}, false},
    };
    for (const Case& c : cases)
    {
        Sprite& sprite = MakeLoose<Sprite>();
        LogCapture capture;
        sprite.Initialize(&sheet, c.requested, Vector2f(0.5f, 0.5f), 32, 0, SpriteMeshType::FullRect, Vector4f(0, 0, 0, 0));
        EXPECT_EQ(sprite.GetRect(), c.kept);
        // The texture rectangle must follow the cut one, or the two would disagree on what is
        // drawn.
        EXPECT_EQ(sprite.GetRenderData().textureRect, c.kept);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), c.logged ? 1u : 0u);
        // Here the error belongs to the sprite, whose rectangle was wrong, and not to the sheet.
        if (c.logged)
            EXPECT_EQ(entries[0].instanceID, sprite.GetInstanceID());
    }
}

// A scale of 0 keeps the new sprite's 100; a custom physics shape moves to the pivot in units; the
// UV queries read the texture rectangle in the sheet's texels, the inner one inside the border.
TEST_F(SpriteRenderDataTest, ScaleShapeAndTextureCoordinatesFollowTheRectanglePivotAndBorder)
{
    Texture2D& sheet = MakeSheet();
    // One texel as a texture coordinate. The sheet's size is a power of two, so the products below
    // are exact and can be compared for equality.
    const float texel = 1.0f / float(kSheetSize);
    struct Case
    {
        const char* what;
        Rectf rect;
        Vector2f pivot;
        float pixelsPerUnit;
        // Left, bottom, right, top, in pixels.
        Vector4f border;
        float expectedScale;
        Vector4f outer;
        Vector4f inner;
    };
    // For the bordered cell the inner edges are 32 + 2 = 34, 32 + 4 = 36, 64 - 6 = 58 and 64 - 8 =
    // 56.
    const Case cases[] = {
        {"scale 0 keeps 100", Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 0.0f, Vector4f(0, 0, 0, 0), 100.0f,
         Vector4f(0, 0, 32 * texel, 32 * texel), Vector4f(0, 0, 32 * texel, 32 * texel)},
        {"a bordered cell", Rectf(32, 32, 32, 32), Vector2f(0, 0), 100.0f, Vector4f(2, 4, 6, 8), 100.0f,
         Vector4f(32 * texel, 32 * texel, 64 * texel, 64 * texel),
         Vector4f(34 * texel, 36 * texel, 58 * texel, 56 * texel)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sprite& sprite = MakeSprite(&sheet, c.rect, c.pivot, c.pixelsPerUnit, c.border);
        EXPECT_EQ(sprite.GetPixelsToUnits(), c.expectedScale);
        EXPECT_EQ(sprite.GetOuterUVs(), c.outer);
        EXPECT_EQ(sprite.GetInnerUVs(), c.inner);
        // Padding is the margin trimmed from the rectangle, not the border, so the bordered cell
        // has none either.
        EXPECT_EQ(sprite.GetPadding(), Vector4f(0, 0, 0, 0)) << "a full rectangle has no margins";
    }

    // Offset (-16, -16) for a pivot at the bottom left of a 32 x 32 rectangle.
    dynamic_array<dynamic_array<Vector2f>> shape(kMemTempAlloc);
    // The reference stays valid because nothing more is added to the outer array while the path is
    // filled.
    dynamic_array<Vector2f>& path = shape.emplace_back(dynamic_array<Vector2f>(kMemTempAlloc));
    path.push_back(Vector2f(-16, -16));
    path.push_back(Vector2f(34, -16));
    SpriteCreationOptions options;
    options.customPhysicsShape = &shape;
    Sprite& shaped = MakeLoose<Sprite>();
    shaped.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    shaped.Initialize(&sheet, Rectf(0, 0, 32, 32), Vector2f(0, 0), 100.0f, 0, SpriteMeshType::FullRect,
                      Vector4f(0, 0, 0, 0), options);
    ASSERT_EQ(shaped.GetPhysicsShape().size(), 1u);
    ASSERT_EQ(shaped.GetPhysicsShape()[0].size(), 2u);
    EXPECT_EQ(shaped.GetPhysicsShape()[0][0], Vector2f(0, 0)) << "the offset is the pivot";
    // The distance from the pivot is 34 - (-16) = 50 pixels.
    EXPECT_EQ(shaped.GetPhysicsShape()[0][1], Vector2f(0.5f, 0)) << "50 pixels right at 100 per unit";
}

namespace SpriteRenderDataTestsLocal
{
// A sprite of 80 x 40 pixels at (10, 20) of a 128 x 64 texture, pivot pixel (50, 40), 100 pixels per
// unit: the packing rotations mirror its span's corners into each other.
TEST(SpriteUVTest, PackingRotationsMirrorTheSpansCornersAndRotationThreeTurnsItHalfway)
{
    // Filled in by hand, so the mapping is tested without a sprite or a texture.
    SpriteUVSource source;
    source.pivot = Vector2f(0.5f, 0.5f);
    source.spriteRect = Rectf(10, 20, 80, 40);
    source.textureRect = Rectf(10, 20, 80, 40);
    // 100 texels per unit about the pivot's texel, (10 + 40, 20 + 20) = (50, 40). The lower left
    // point then samples (-0.4 * 100 + 50, -0.2 * 100 + 40) = (10, 20).
    source.uvTransform = Vector4f(100, 50, 100, 40);
    source.texelSize = Vector2f(1.0f / 128.0f, 1.0f / 64.0f);
    const Vector2f lowerLeft(-0.4f, -0.2f);
    const Vector2f upperRight(0.4f, 0.2f);
    struct Case
    {
        uint32_t rotation;
        Vector2f from;
        Vector2f pixel; // where it samples
    };
    // Rotation 1 mirrors x within 10 to 90, so 10 becomes 90; rotation 2 mirrors y within 20 to
    // 60, so 20 becomes 60. Rotation 3 does both, which swaps opposite corners and leaves the
    // centre, (50, 40), in place.
    const Case cases[] = {
        {0, lowerLeft, Vector2f(10, 20)},  {1, lowerLeft, Vector2f(90, 20)}, {2, lowerLeft, Vector2f(10, 60)},
        {3, lowerLeft, Vector2f(90, 60)},  {3, upperRight, Vector2f(10, 20)}, {3, Vector2f(0, 0), Vector2f(50, 40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " from " << c.from.x << ", " << c.from.y);
        source.packingRotation = c.rotation;
        const Vector2f uv = ComputeSpriteUV(source, c.from);
        // The result is a fraction of the texture, so the expected pixel is divided by the
        // texture's 128 x 64 size.
        EXPECT_NEAR(uv.x, c.pixel.x / 128.0f, 1e-6f);
        EXPECT_NEAR(uv.y, c.pixel.y / 64.0f, 1e-6f);
    }
}
} // namespace SpriteRenderDataTestsLocal

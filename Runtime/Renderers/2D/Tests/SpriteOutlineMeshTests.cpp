// Tight and polygon sprite meshes: traced from the texture's alpha they cover every opaque pixel and leave
// holes and transparent margins open, the texture rectangle shrinks to what they cover and the texture
// coordinates follow; a given outline is the mesh (clipped to the rectangle), kept unrounded for polygon
// sprites; every case that cannot trace falls back to the full-rectangle quad; and the physics shapes
// made with the sprite.
#include "Runtime/Renderers/2D/Common/SpriteUtility.h"
#include "Runtime/Renderers/2D/Tests/SpriteShapeTestSupport.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"

#include <cmath>
#include <string>

namespace SpriteOutlineMeshTestsLocal
{
// Fixture that builds a sprite from a painted alpha pattern and reads back the mesh it was given.
// MakeAlphaTexture paints the texture, MakeShapedSprite initialises a sprite over it, and Covers,
// IsQuad and IsTightBit examine the render data that results. The texture's pixels must be in
// their final state, painted or released, before the sprite is made, because the outline is traced
// while the sprite initialises. Expected values are mostly worked out in pixels and divided by the
// scale of 32 pixels per unit.
class SpriteOutlineMeshTest : public SpriteTest
{
protected:
    // A width x height RGBA32 texture whose alpha is 255 where opaque(x, y) holds, else 0.
    template <class Opaque> Texture2D& MakeAlphaTexture(int32_t width, int32_t height, Opaque opaque)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        texture.SetName("AlphaShape");
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the texture.
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1));
        FillSpriteTestAlpha(texture, opaque);
        return texture;
    }
    // The pivot is fixed at the centre and the default scale is 32, so a 64 x 64 rectangle spans
    // -1 to 1 units: pixel position (48, 32) lies at ((48 - 32) / 32, 0) = (0.5, 0).
    Sprite& MakeShapedSprite(Texture2D& texture, const Rectf& rect, SpriteMeshType type,
                             const SpriteCreationOptions& options = {}, float pixelsPerUnit = 32.0f)
    {
        Sprite& sprite = MakeLoose<Sprite>();
        sprite.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        sprite.Initialize(&texture, rect, Vector2f(0.5f, 0.5f), pixelsPerUnit, 0, type, Vector4f(0, 0, 0, 0), options);
        return sprite;
    }
    // Whether the point (units) lies in one of the mesh's triangles, edges included.
    static bool Covers(const SharedMeshData& mesh, const Vector2f& p)
    {
        // TrianglesCover takes a bare array of positions, while the mesh's vertices carry texture
        // coordinates as well, so the positions are copied out first.
        std::vector<Vector2f> positions;
        for (const SpriteMeshVertex& v : ReadSpriteMesh(mesh))
            positions.push_back(v.position);
        const std::vector<uint16_t> indices = ReadSpriteIndices(mesh);
        return TrianglesCover(positions.data(), indices.data(), indices.size(), p);
    }
    // Four vertices alone would not do, since a traced outline can also have four corners; the
    // index order of the generated quad is required too. Positions are not looked at here.
    static bool IsQuad(const Sprite& sprite)
    {
        return ReadSpriteMesh(sprite.GetRenderData().GetSharedData()).size() == 4 &&
               ReadSpriteIndices(sprite.GetRenderData().GetSharedData()) == std::vector<uint16_t>({0, 1, 2, 2, 1, 3});
    }
    // The bit does not tell whether tracing succeeded: the fallback cases below expect it on
    // sprites that ended up with the plain quad.
    static bool IsTightBit(const Sprite& sprite)
    {
        return (sprite.GetRenderData().settingsRaw & SpriteSettings::kTightMesh) != 0;
    }
};

} // namespace SpriteOutlineMeshTestsLocal
using namespace SpriteOutlineMeshTestsLocal;

TEST_F(SpriteOutlineMeshTest, ATightMeshCoversEveryOpaquePixelAndShrinksTheTextureRectWhenTheTextureIsReadable)
{
    Texture2D& texture = MakeAlphaTexture(64, 64, InSpriteTestDisc);
    // The detail only changes how many points the outline keeps, never what it covers.
    size_t fewest = 0;
    // Vertex counts at details 0 and 1, compared after the loop; the other two details take part
    // in the coverage checks alone.
    size_t most = 0;
    for (const float detail : {-1.0f, 0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "detail " << detail);
        SpriteCreationOptions options;
        options.tessellationDetail = detail;
        Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::Tight, options);
        const SpriteRenderData& data = sprite.GetRenderData();
        const SharedMeshData& mesh = data.GetSharedData();
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(mesh);
        EXPECT_GE(vertices.size(), 3u);
        EXPECT_TRUE(IsTightBit(sprite));
        // Fatal, since the next lines index the first submesh; that one submesh has to span all of
        // the mesh's indices and vertices.
        ASSERT_EQ(mesh.m_SubMeshes.size(), 1u);
        EXPECT_EQ(mesh.m_SubMeshes[0].indexCount, mesh.GetIndexCount());
        EXPECT_EQ(mesh.m_SubMeshes[0].vertexCount, vertices.size());
        EXPECT_EQ(data.FindMeshFault(), nullptr);
        if (detail == 0.0f)
            fewest = vertices.size();
        if (detail == 1.0f)
            most = vertices.size();
        // Whole pixels: the outline is rounded; positions are pixels about the pivot over 32.
        for (const SpriteMeshVertex& v : vertices)
        {
            // Multiplying by 32 undoes the scale without rounding error, as 32 is a power of two:
            // 0.625 units is exactly 20 pixels, while 0.63 would give 20.16 and fail.
            EXPECT_FLOAT_EQ(v.position.x * 32.0f, std::round(v.position.x * 32.0f));
            EXPECT_FLOAT_EQ(v.position.y * 32.0f, std::round(v.position.y * 32.0f));
        }
        // Misses are counted and checked once, so a broken outline gives one failure with a total
        // instead of one per pixel. Each pixel is sampled at its centre: pixel (12, 32) is looked
        // up at (-19.5 / 32, 0.5 / 32) = (-0.609375, 0.015625).
        size_t uncovered = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                if (InSpriteTestDisc(x, y) && !Covers(mesh, Vector2f((x + 0.5f - 32.0f) / 32.0f, (y + 0.5f - 32.0f) / 32.0f)))
                    ++uncovered;
        EXPECT_EQ(uncovered, 0u) << "every opaque pixel is drawn";
        EXPECT_FALSE(Covers(mesh, Vector2f((2.5f - 32.0f) / 32.0f, (2.5f - 32.0f) / 32.0f)))
            << "a transparent corner is not";
        // The disc spans pixels 12..51; the outline grows by the extrude (at least 1) and the offset of 1.
        const Rectf& r = data.textureRect;
        // The low edge is 12 - 1 - 1 = 10. The high edge is 52 + 1 + 1 = 54, counted from the far
        // side of pixel 51. The tolerance of one pixel leaves room for rounding the outline.
        EXPECT_NEAR(r.x, 10.0f, 1.0f);
        EXPECT_NEAR(r.y, 10.0f, 1.0f);
        EXPECT_NEAR(r.x + r.width, 54.0f, 1.0f);
        EXPECT_NEAR(r.y + r.height, 54.0f, 1.0f);
        // The sprite's rectangle starts at (0, 0), so the offset within it and the position in the
        // texture are the same numbers.
        EXPECT_EQ(data.textureRectOffset, Vector2f(r.x, r.y));
        const Vector4f padding = sprite.GetPadding();
        EXPECT_FLOAT_EQ(padding.x, r.x);
        // The margin left on the right: with r.x = 10 and r.width = 44 it is 64 - 54 = 10.
        EXPECT_FLOAT_EQ(padding.z, 64.0f - (r.width + r.x));
        // Texture coordinates follow the positions: a position p units about the centre samples texel
        // 32 + 32 p.
        ASSERT_TRUE(sprite.PrepareRenderData(false));
        // The coordinates are read after PrepareRenderData, which runs the pass that writes them.
        // The mesh is fetched from the sprite again, so the check does not rely on the reference
        // taken before that pass.
        for (const SpriteMeshVertex& v : ReadSpriteMesh(sprite.GetRenderData().GetSharedData()))
        {
            // Compared in texels, so the tolerance is a thousandth of a texel. A vertex at x =
            // -0.6875 should sample 32 - 22 = texel 10, a coordinate of 10 / 64 = 0.15625.
            EXPECT_NEAR(v.uv.x * 64.0f, 32.0f + 32.0f * v.position.x, 1e-3f);
            EXPECT_NEAR(v.uv.y * 64.0f, 32.0f + 32.0f * v.position.y, 1e-3f);
        }
    }
    EXPECT_GT(most, fewest) << "full detail keeps more of the disc's outline";
    // A floor on the count itself, since the comparison above would also pass with 4 points
    // against 3.
    EXPECT_GT(most, 8u);
}

TEST_F(SpriteOutlineMeshTest, HolesStayOpenInATightMesh)
{
    // A square ring: opaque 8..56 with a 24 x 24 hole in the middle.
    Texture2D& texture = MakeAlphaTexture(64, 64, [](int32_t x, int32_t y) {
        // Both ranges are half open: the outer square is pixels 8 to 55 and the hole 20 to 43,
        // which leaves a ring 12 pixels thick.
        const bool outer = x >= 8 && x < 56 && y >= 8 && y < 56;
        const bool hole = x >= 20 && x < 44 && y >= 20 && y < 44;
        return outer && !hole;
    });
    // Automatic detail fills holes below a quarter of the rectangle; any detail given keeps them.
    SpriteCreationOptions options;
    // The hole is 24 x 24 = 576 pixels, and a quarter of the rectangle is 4096 / 4 = 1024, so
    // automatic detail would fill it. Setting a detail is what keeps it open here.
    options.tessellationDetail = 0.5f;
    Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::Tight, options);
    const SharedMeshData& mesh = sprite.GetRenderData().GetSharedData();
    // A fallback quad would cover the hole, so it is ruled out first to make a failure of the next
    // check easier to read.
    EXPECT_FALSE(IsQuad(sprite));
    EXPECT_FALSE(Covers(mesh, Vector2f(0.0f, 0.0f))) << "the hole's centre";
    // The same texture and rectangle without a detail: now the centre of the hole has to be
    // covered.
    Sprite& automatic = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::Tight);
    EXPECT_TRUE(Covers(automatic.GetRenderData().GetSharedData(), Vector2f(0.0f, 0.0f)));
    // Points in texture pixels: the middle of each side, the outer corner pixel, and (20.5, 32),
    // which is in the first column of the hole. That last one is covered because the outline grows
    // into the hole as it does outwards.
    for (const Vector2f& ring : {Vector2f(10.5f, 32.0f), Vector2f(53.5f, 32.0f), Vector2f(32.0f, 10.5f), Vector2f(32.0f, 53.5f),
                                 Vector2f(20.5f, 32.0f), Vector2f(8.5f, 8.5f)})
        EXPECT_TRUE(Covers(mesh, Vector2f((ring.x - 32.0f) / 32.0f, (ring.y - 32.0f) / 32.0f))) << ring.x << ", " << ring.y;
}

TEST_F(SpriteOutlineMeshTest, FallsBackToTheFullRectangleQuadWhenNothingCanBeTraced)
{
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        Rectf rect;
        SpriteMeshType type;
        bool polygon;
        // When false, the pixel data is released after painting and before the sprite is made.
        bool readable;
        bool transparent;
        // The expected tight setting, which is separate from the mesh: the quad is expected in
        // every case.
        bool tightBit;
        const char* message; // logged, or null for nothing
    };
    // The 31 x 100 case sits in a 64 x 128 texture, so it is the rectangle's size that counts, and
    // one short side is enough. Unreadable pixels are passed over silently for a tight sprite but
    // logged for a polygon one, which also gets the tight bit although it asks for a full
    // rectangle.
    const Case cases[] = {
        {"a fully transparent texture", 64, 64, Rectf(0, 0, 64, 64), SpriteMeshType::Tight, false, true, true, true, nullptr},
        {"a one-pixel texture is below the tight size", 1, 1, Rectf(0, 0, 1, 1), SpriteMeshType::Tight, false, true, false,
         true, nullptr},
        {"a 31 x 100 rectangle is below the tight size", 64, 128, Rectf(0, 0, 31, 100), SpriteMeshType::Tight, false, true,
         false, true, nullptr},
        {"a texture without readable pixels is not traced", 64, 64, Rectf(0, 0, 64, 64), SpriteMeshType::Tight, false, false,
         false, true, nullptr},
        {"a full-rectangle mesh type", 64, 64, Rectf(0, 0, 64, 64), SpriteMeshType::FullRect, false, true, false, false,
         nullptr},
        {"a polygon sprite over unreadable pixels", 64, 64, Rectf(0, 0, 64, 64), SpriteMeshType::FullRect, true, false, false,
         true, "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture "
               "readable?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = MakeAlphaTexture(c.width, c.height, [&](int32_t, int32_t) { return !c.transparent; });
        if (!c.readable)
            texture.ReleaseTextureData();
        SpriteCreationOptions options;
        options.isPolygon = c.polygon;
        // Capturing starts once the texture is ready, so the entries counted below come from
        // making the sprite.
        LogCapture capture;
        Sprite& sprite = MakeShapedSprite(texture, c.rect, c.type, options);
        EXPECT_TRUE(IsQuad(sprite));
        EXPECT_EQ(IsTightBit(sprite), c.tightBit);
        // Without a traced outline the texture rectangle stays as requested, with no shrinking and
        // no offset.
        EXPECT_EQ(sprite.GetRenderData().textureRect, c.rect);
        EXPECT_EQ(sprite.GetRenderData().textureRectOffset, Vector2f(0, 0));
        EXPECT_EQ(sprite.IsPolygon(), c.polygon);
        if (c.message != nullptr)
        {
            ASSERT_EQ(capture.GetEntries().size(), 1u);
            EXPECT_EQ(std::string(capture.GetEntries()[0].message.c_str()), c.message);
            // The message is attributed to the texture, the object whose import setting has to
            // change, and not to the sprite.
            EXPECT_EQ(capture.GetEntries()[0].instanceID, texture.GetInstanceID());
        }
        else
            EXPECT_TRUE(capture.GetEntries().empty());
    }
}

TEST_F(SpriteOutlineMeshTest, AGivenOutlineIsTheMeshClippedToTheRectangle)
{
    // Fully opaque, so a trace would yield a rectangle; finding the triangle's corners in the mesh
    // shows that the given outline was used.
    Texture2D& texture = MakeAlphaTexture(64, 64, [](int32_t, int32_t) { return true; });
    struct Case
    {
        const char* name;
        bool polygon;
        std::vector<Vector2f> outline; // pixels about the rectangle's centre
        std::vector<Vector2f> corners; // expected mesh vertices, pixels about the pivot
    };
    // Rounding takes -10.25 to -10, 10.5 up to 11 and 12.75 to 13. In the clipped case the
    // 64-pixel rectangle reaches 32 pixels either side of its centre, so x = 40 becomes 32 while y
    // = 20 is inside and stays.
    const Case cases[] = {
        {"a polygon sprite keeps its points where they fall", true,
         {{-10.25f, -10.25f}, {10.5f, -10.25f}, {0.0f, 12.75f}},
         {{-10.25f, -10.25f}, {10.5f, -10.25f}, {0.0f, 12.75f}}},
        {"a tight sprite's outline is rounded to pixels", false,
         {{-10.25f, -10.25f}, {10.5f, -10.25f}, {0.0f, 12.75f}},
         {{-10.0f, -10.0f}, {11.0f, -10.0f}, {0.0f, 13.0f}}},
        {"an outline beyond the rectangle is clipped to it", true,
         {{-40.0f, -20.0f}, {40.0f, -20.0f}, {40.0f, 20.0f}, {-40.0f, 20.0f}},
         {{-32.0f, -20.0f}, {32.0f, -20.0f}, {32.0f, 20.0f}, {-32.0f, 20.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<dynamic_array<Vector2f>> outline(kMemTempAlloc);
        outline.emplace_back(dynamic_array<Vector2f>(c.outline.begin(), c.outline.end(), kMemTempAlloc));
        SpriteCreationOptions options;
        options.isPolygon = c.polygon;
        // The options hold a pointer to the outline, so the array has to outlive the call that
        // makes the sprite.
        options.customOutline = &outline;
        Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::Tight, options);
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(sprite.GetRenderData().GetSharedData());
        ASSERT_EQ(vertices.size(), c.corners.size());
        // Corners are searched for in any order, because triangulation need not keep the outline's
        // order. With the counts equal and the corners distinct, finding each one means there are
        // no extra vertices.
        for (const Vector2f& corner : c.corners)
        {
            bool found = false;
            for (const SpriteMeshVertex& v : vertices)
                found |= std::fabs(v.position.x * 32.0f - corner.x) < 1e-3f && std::fabs(v.position.y * 32.0f - corner.y) < 1e-3f;
            EXPECT_TRUE(found) << corner.x << ", " << corner.y;
        }
        // A simple polygon of n corners splits into n - 2 triangles: 3 indices for the triangle
        // and 6 for the clipped rectangle.
        EXPECT_EQ(ReadSpriteIndices(sprite.GetRenderData().GetSharedData()).size(), 3 * (c.corners.size() - 2));
        EXPECT_TRUE(IsTightBit(sprite));
    }
}

TEST_F(SpriteOutlineMeshTest, PhysicsShapesComeInUnitsAboutThePivot)
{
    Texture2D& texture = MakeAlphaTexture(64, 64, [](int32_t x, int32_t y) { return x >= 16 && x < 48 && y >= 16 && y < 48; });
    // A custom shape: a point at the pivot offset becomes the origin; 50 pixels right of it, 0.5 units.
    {
        dynamic_array<dynamic_array<Vector2f>> shape(kMemTempAlloc);
        // Shape points are pixels about the rectangle's centre. A pivot of 0.25 is pixel 16, which
        // is 16 - 32 = -16 from the centre, so (-16, -16) is the pivot itself and 34 lies 50
        // pixels to its right.
        shape.emplace_back(dynamic_array<Vector2f>({Vector2f(-16, -16), Vector2f(34, -16)}, kMemTempAlloc));
        SpriteCreationOptions options;
        options.customPhysicsShape = &shape;
        // Initialised directly because MakeShapedSprite fixes the pivot at the centre, and this
        // case needs one away from it.
        Sprite& sprite = MakeLoose<Sprite>();
        sprite.Initialize(&texture, Rectf(0, 0, 64, 64), Vector2f(0.25f, 0.25f), 100.0f, 0, SpriteMeshType::FullRect,
                          Vector4f(0, 0, 0, 0), options);
        ASSERT_EQ(sprite.GetPhysicsShape().size(), 1u);
        EXPECT_EQ(sprite.GetPhysicsShape()[0][0], Vector2f(0, 0));
        EXPECT_FLOAT_EQ(sprite.GetPhysicsShape()[0][1].x, 0.5f);
    }
    // Traced from the texture: the opaque square, 0.5 units either side of the pivot (plus the outline's
    // growth of about two pixels).
    {
        SpriteCreationOptions options;
        options.generateFallbackPhysicsShape = true;
        // The mesh type is a full rectangle, so a shape that hugs the opaque square cannot have
        // been taken from the mesh.
        Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::FullRect, options);
        ASSERT_EQ(sprite.GetPhysicsShape().size(), 1u);
        const dynamic_array<Vector2f>& path = sprite.GetPhysicsShape()[0];
        ASSERT_GE(path.size(), 4u);
        for (const Vector2f& p : path)
        {
            // The square's half width is 16 / 32 = 0.5 units. The upper bound adds two pixels of
            // growth and half a pixel of slack, 0.578125 in all.
            EXPECT_LE(std::fabs(p.x), 0.5f + 2.5f / 32.0f);
            EXPECT_LE(std::fabs(p.y), 0.5f + 2.5f / 32.0f);
            // The larger coordinate decides whether a point is on or outside the square; the
            // smaller one may be anything up to the bound, as along a side.
            EXPECT_GE(std::max(std::fabs(p.x), std::fabs(p.y)), 0.5f);
        }
    }
    // A polygon sprite's fallback shape is its mesh's boundary.
    {
        dynamic_array<dynamic_array<Vector2f>> outline(kMemTempAlloc);
        outline.emplace_back(
            dynamic_array<Vector2f>({Vector2f(-8, -8), Vector2f(8, -8), Vector2f(8, 8), Vector2f(-8, 8)}, kMemTempAlloc));
        SpriteCreationOptions options;
        options.isPolygon = true;
        options.customOutline = &outline;
        options.generateFallbackPhysicsShape = true;
        Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, 64, 64), SpriteMeshType::FullRect, options);
        ASSERT_EQ(sprite.GetPhysicsShape().size(), 1u);
        // Four points, so the diagonal between the mesh's two triangles adds nothing to the
        // boundary. Each corner is 8 / 32 = 0.25 units from the pivot on both axes, whichever
        // corner the path starts at.
        EXPECT_EQ(sprite.GetPhysicsShape()[0].size(), 4u);
        for (const Vector2f& p : sprite.GetPhysicsShape()[0])
        {
            EXPECT_FLOAT_EQ(std::fabs(p.x), 0.25f);
            EXPECT_FLOAT_EQ(std::fabs(p.y), 0.25f);
        }
    }
}

TEST_F(SpriteOutlineMeshTest, ARectangleTooLargeToTraceIsLoggedOnceAndDrawnAsTheQuad)
{
    const int32_t side = 4097;
    Texture2D& texture = MakeLoose<Texture2D>();
    // Filling is skipped because the pixels do not matter to a rectangle that is turned down for
    // its size, and there are 4097 x 4097 x 4, about 67 million, bytes of them.
    ASSERT_TRUE(texture.InitTexture(side, side, kTexFormatRGBA32, kTextureCreateNoFill, 1, 1));
    LogCapture capture;
    Sprite& sprite = MakeShapedSprite(texture, Rectf(0, 0, side, side), SpriteMeshType::Tight);
    EXPECT_TRUE(IsQuad(sprite));
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    // Matches a fragment, so the rest of the wording can change without breaking the test.
    EXPECT_NE(std::string(capture.GetEntries()[0].message.c_str()).find("too large to trace"), std::string::npos);
}

namespace SpriteOutlineMeshTestsLocal
{
// The outline's pixels about the pivot point: the window's centre for a centred pivot on whole pixels,
// so an opaque square traces symmetric about the origin; a rectangle starting half a pixel in keeps its
// window at the whole pixel below, the pivot point half a pixel left of the rectangle's centre.
TEST_F(SpriteOutlineMeshTest, OutlinesAreAboutThePivotPointOfTheirPixelWindow)
{
    // The opaque square is pixels 16 to 47, centred on (32, 32), which is also the centre of the
    // 48 x 48 rectangle at (8, 8) traced first.
    Texture2D& texture = MakeAlphaTexture(64, 64, [](int32_t x, int32_t y) { return x >= 16 && x < 48 && y >= 16 && y < 48; });
    SpriteOutlineSettings settings;
    settings.pixelsPerUnit = 32.0f;
    {
        SpriteOutlinePaths paths(kMemTempAlloc);
        Rectf tight;
        // The path list goes in empty, so the outline is traced and written to it. The second
        // block passes a filled list, which is used as the outline instead.
        ASSERT_TRUE(SpriteUtility::GenerateOutline(&texture, Rectf(8, 8, 48, 48), Vector2f(0, 0), settings, &paths,
                                                   nullptr, &tight, nullptr));
        ASSERT_EQ(paths.size(), 1u);
        // Starting values far beyond any pixel, so the first point replaces all four.
        Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
        for (const Vector2f& p : paths[0])
        {
            low = Vector2f(std::min(low.x, p.x), std::min(low.y, p.y));
            high = Vector2f(std::max(high.x, p.x), std::max(high.y, p.y));
        }
        EXPECT_FLOAT_EQ(low.x, -high.x);
        EXPECT_FLOAT_EQ(low.y, -high.y);
        // The paths are in pixels, not units: the square's half width is 16 here and would be 0.5
        // in a mesh.
        EXPECT_GE(high.x, 16.0f) << "around the opaque square";
        // The tight rectangle is measured from the window's corner: the centre of a 48-pixel
        // window is 24, where texture coordinates would give 32.
        EXPECT_FLOAT_EQ(tight.x + 0.5f * tight.width, 24.0f) << "the tight rectangle is centred in the window";
    }
    {
        SpriteOutlinePaths paths(kMemTempAlloc);
        paths.emplace_back(dynamic_array<Vector2f>({Vector2f(-4, -4), Vector2f(4, -4), Vector2f(4, 4), Vector2f(-4, 4)},
                                                   kMemTempAlloc));
        Rectf tight;
        // The settings are shared by both blocks, so this is set after the traced case has run.
        settings.isPolygon = true; // kept where the points fall, not rounded to pixels
        SharedMeshData* mesh = SharedMeshData::Create(kMemTempAlloc);
        // The rectangle runs from 10.5 to 42.5, so its window is pixels 10 to 43. The given points
        // are about the rectangle's centre, 26.5, and the mesh about the pivot point, 26, so x
        // values of -4 and 4 come out as -3.5 and 4.5.
        ASSERT_TRUE(SpriteUtility::GenerateOutline(&texture, Rectf(10.5f, 10, 32, 32), Vector2f(0, 0), settings, &paths,
                                                   mesh, &tight, nullptr));
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(*mesh);
        // The vertices have been copied into a vector, so the reference obtained from Create can
        // be given up before they are checked.
        mesh->Release();
        ASSERT_EQ(vertices.size(), 4u);
        for (const SpriteMeshVertex& v : vertices)
        {
            EXPECT_FLOAT_EQ(std::fabs(v.position.x * 32.0f - 0.5f), 4.0f) << "half a pixel right of the given point";
            // Vertically the rectangle starts on a whole pixel, so there is no shift.
            EXPECT_FLOAT_EQ(std::fabs(v.position.y * 32.0f), 4.0f);
        }
        // The rectangle's centre is 26.5 - 10 = 16.5 from the window's left edge, and the outline
        // starts 4 pixels before it, at 12.5. A polygon outline is neither rounded nor grown, so
        // the half pixel survives.
        EXPECT_FLOAT_EQ(tight.x, 16.5f - 4.0f) << "in the window from x = 10, 33 pixels wide";
    }
}
} // namespace SpriteOutlineMeshTestsLocal

// Sprites and sprite renderers from script code over their natives: a renderer's sprite is the wrapper of
// the engine sprite it holds (null without one, or once the sprite is gone), a sprite's bounds are its
// rectangle in units about its pivot, Sprite.Create cuts full-rectangle and tight sprites (refusing
// what script code refuses), the mesh reads back as new arrays, and destroyed objects raise
// NullReferenceException.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/Tests/SpriteShapeTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <cstring>

namespace SpriteScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptSprite = QuarnEngine::Sprite;
using ScriptSpriteRenderer = QuarnEngine::SpriteRenderer;

// Builds native sprites, textures and renderers for the tests, which then reach them through their
// script wrappers. Whatever a helper makes or looks up is passed to Keep, including sprites that
// script code created itself.
class SpriteScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // A sprite over a 64 x 32 pixel texture at 32 pixels per unit: 2 x 1 units.
    ::Sprite& MakeSprite(const Vector2f& pivot)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        Keep(texture);
        EXPECT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 1));
        ::Sprite* sprite = Object::Produce<::Sprite>();
        sprite->Reset();
        Keep(sprite);
        sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        sprite->Initialize(texture, Rectf(0.0f, 0.0f, 64.0f, 32.0f), pivot, 32.0f, 0, SpriteMeshType::FullRect,
                           Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return *sprite;
    }
    // A readable 64 x 64 texture opaque in a disc of radius 20 about its centre.
    ::Texture2D& MakeDiscTexture()
    {
        ::Texture2D* texture = Object::Produce<::Texture2D>();
        texture->Reset();
        Keep(texture);
        EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
        // The alpha is what a tight mesh is cut from; with the disc filled in, its outline differs
        // from the plain rectangle.
        FillSpriteTestAlpha(*texture, InSpriteTestDisc);
        return *texture;
    }
    ::Sprite& NativeOf(const Ref<ScriptSprite>& sprite)
    {
        ::Sprite* native = dynamic_cast<::Sprite*>(InstanceIDToObject(sprite->GetInstanceID()));
        EXPECT_NE(native, nullptr);
        Keep(native);
        return *native;
    }
    ::SpriteRenderer& MakeRenderer()
    {
        ::SpriteRenderer* renderer = Object::Produce<::SpriteRenderer>();
        renderer->Reset();
        Keep(renderer);
        return *renderer;
    }
};

TEST_F(SpriteScriptTest, ARenderersSpriteIsTheWrapperOfItsEngineSpriteWithItsBounds)
{
    struct Case
    {
        Vector2f pivot;
        float centreX, centreY;
    };
    // The centre is (0.5 - pivot) times the size of 2 x 1 units. Pivot (1, 0.25) gives (0.5 - 1) *
    // 2 = -1 and (0.5 - 0.25) * 1 = 0.25; pivot (0, 0) gives 1 and 0.5.
    const Case cases[] = {{{0.5f, 0.5f}, 0.0f, 0.0f}, {{0.0f, 0.0f}, 1.0f, 0.5f}, {{1.0f, 0.25f}, -1.0f, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y);
        ::Sprite& sprite = MakeSprite(c.pivot);
        ::SpriteRenderer& renderer = MakeRenderer();
        Ref<ScriptSpriteRenderer> script = WrapperOf<ScriptSpriteRenderer>(&renderer);
        EXPECT_TRUE(script->get_sprite().IsNull()) << "no sprite yet";
        renderer.SetSprite(PPtr<::Sprite>(&sprite));
        Ref<ScriptSprite> held = script->get_sprite();
        // Must stop the test on null, because the lines below call through `held`.
        ASSERT_FALSE(held.IsNull());
        // Compares addresses: the getter has to hand out the sprite's one wrapper, not another
        // object for the same sprite.
        EXPECT_EQ(held.Get(), WrapperOf<ScriptSprite>(&sprite).Get());
        const QuarnEngine::Bounds bounds = held->get_bounds();
        EXPECT_FLOAT_EQ(bounds.get_size().x, 2.0f);
        EXPECT_FLOAT_EQ(bounds.get_size().y, 1.0f);
        EXPECT_FLOAT_EQ(bounds.get_center().x, c.centreX);
        EXPECT_FLOAT_EQ(bounds.get_center().y, c.centreY);
    }
}

TEST_F(SpriteScriptTest, GoneObjectsReadAsNullOrRaiseNullReference)
{
    ::Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    ::SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<::Sprite>(&sprite));
    Ref<ScriptSpriteRenderer> script = WrapperOf<ScriptSpriteRenderer>(&renderer);
    // Both wrappers are taken while their natives exist, so they can be used after the natives are
    // destroyed.
    Ref<ScriptSprite> held = script->get_sprite();
    DestroySingleObject(&sprite);
    // The renderer is still alive, so its getter reports the lost sprite as null. A call on the
    // sprite's own wrapper has no native to work on and raises instead.
    EXPECT_TRUE(script->get_sprite().IsNull()) << "the sprite is gone";
    EXPECT_EQ(RaisedBy([&] { held->get_bounds(); }).className, "NullReferenceException");
    // Now the renderer goes too, and the getter that just returned null raises.
    DestroySingleObject(&renderer);
    EXPECT_EQ(RaisedBy([&] { script->get_sprite(); }).className, "NullReferenceException");
}

TEST_F(SpriteScriptTest, CreateCutsAFullRectangleOrATightSpriteWhoseMeshReadsBackAsArrays)
{
    ::Texture2D& disc = MakeDiscTexture();
    Ref<QuarnEngine::Texture2D> texture = WrapperOf<QuarnEngine::Texture2D>(&disc);
    const QuarnEngine::Rect whole{0.0f, 0.0f, 64.0f, 64.0f};
    const QuarnEngine::Vector2 centre{0.5f, 0.5f};
    struct Case
    {
        const char* name;
        bool tight;
    };
    for (const Case& c : {Case{"full rectangle", false}, Case{"tight: the short form's mesh type", true}})
    {
        SCOPED_TRACE(c.name);
        // The four-argument form picks the tight mesh by itself; the full rectangle has to be
        // asked for by name.
        Ref<ScriptSprite> sprite =
            c.tight ? ScriptSprite::Create(texture, whole, centre, 32.0f)
                    : ScriptSprite::Create(texture, whole, centre, 32.0f, 0, QuarnEngine::SpriteMeshType::FullRect);
        ASSERT_FALSE(sprite.IsNull());
        ::Sprite& native = NativeOf(sprite);
        EXPECT_EQ((native.GetRenderData().settingsRaw & SpriteSettings::kTightMesh) != 0, c.tight);
        const SharedMeshData& mesh = native.GetRenderData().GetSharedData();
        Ref<System::Array<QuarnEngine::Vector2>> vertices = sprite->get_vertices();
        Ref<System::Array<uint16_t>> triangles = sprite->get_triangles();
        Ref<System::Array<QuarnEngine::Vector2>> uv = sprite->get_uv();
        // These lengths are asserted, not just expected, because the loops below index the arrays
        // and the native vertex data by them.
        ASSERT_EQ(vertices->Length(), static_cast<int32_t>(mesh.m_VertexData.GetVertexCount()));
        ASSERT_EQ(uv->Length(), vertices->Length());
        ASSERT_EQ(triangles->Length(), static_cast<int32_t>(mesh.GetIndexCount()));
        EXPECT_EQ(triangles->Length() % 3, 0);
        if (c.tight)
            EXPECT_GT(vertices->Length(), 4) << "the disc's outline, not the rectangle";
        else
        {
            // Two triangles, 0-1-2 and 2-1-3, which share the edge between corners 1 and 2.
            const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
            for (int32_t i = 0; i < 6; ++i)
                EXPECT_EQ((*triangles)[i], quad[i]);
        }
        for (int32_t i = 0; i < vertices->Length(); ++i)
        {
            float position[2];
            // Vertex i starts at the position channel's offset plus i strides, since other
            // channels may lie between positions. Copying the bytes avoids assuming that they are
            // aligned for float access.
            std::memcpy(position, mesh.m_VertexData.GetData() + mesh.m_VertexData.GetChannelOffset(0) +
                                      static_cast<size_t>(i) * mesh.m_VertexData.GetChannelStride(0),
                        sizeof(position));
            // Script code gets the stored floats unchanged, so the comparison is exact; the
            // texture coordinates are computed, so those get a tolerance.
            EXPECT_EQ((*vertices)[i].x, position[0]);
            EXPECT_EQ((*vertices)[i].y, position[1]);
            // Brought up to date on the way out: texel 32 + 32 p over the 64 texels.
            EXPECT_NEAR((*uv)[i].x, (32.0f + 32.0f * position[0]) / 64.0f, 1e-5f);
            // The pivot sits at texel 32 and a unit is 32 texels, so an edge at position -1 gives
            // 0 and one at +1 gives 1.
            EXPECT_NEAR((*uv)[i].y, (32.0f + 32.0f * position[1]) / 64.0f, 1e-5f);
        }
        EXPECT_NE(sprite->get_vertices().Get(), vertices.Get()) << "a new array on every read";
    }
}

TEST_F(SpriteScriptTest, CreateGivesNullForNoTextureAndRaisesForARectangleOrScaleScriptCodeRefuses)
{
    ::Texture2D& disc = MakeDiscTexture();
    Ref<QuarnEngine::Texture2D> texture = WrapperOf<QuarnEngine::Texture2D>(&disc);
    const QuarnEngine::Vector2 centre{0.5f, 0.5f};
    // A scale of 0 is refused when there is a texture, as a case below shows. Getting null here
    // proves that the missing texture is looked at first.
    EXPECT_TRUE(ScriptSprite::Create(nullptr, QuarnEngine::Rect{0, 0, 64, 64}, centre, 0.0f).IsNull())
        << "no texture: null, with no other check";
    struct Case
    {
        const char* name;
        QuarnEngine::Rect rect;
        float pixelsPerUnit;
        const char* raised; // "" when it succeeds
        const char* message;
    };
    // A rectangle must end inside the 64 x 64 texture on both axes: x = 1 with width 64 ends at
    // 65, and y = 8 with height 60 ends at 68 although its width fits. The scale must be above
    // zero, so both 0 and -1 are refused.
    const Case cases[] = {
        {"the whole texture", {0, 0, 64, 64}, 100.0f, "", ""},
        {"one pixel past the right edge", {1, 0, 64, 64}, 100.0f, "ArgumentException",
         "(1.000000, 0.000000, 64.000000, 64.000000) from a 64x64 texture"},
        {"past the top edge", {0, 8, 16, 60}, 100.0f, "ArgumentException", "from a 64x64 texture"},
        {"no pixels per unit", {0, 0, 64, 64}, 0.0f, "ArgumentException", "pixelsPerUnit"},
        {"negative pixels per unit", {0, 0, 64, 64}, -1.0f, "ArgumentException", "pixelsPerUnit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared outside the lambda so that it can be checked afterwards; it stays null when
        // Create raises before the assignment.
        Ref<ScriptSprite> made;
        const ScriptAPIFixtures::Raised raised = RaisedBy([&] {
            made = ScriptSprite::Create(texture, c.rect, centre, c.pixelsPerUnit, 0,
                                        QuarnEngine::SpriteMeshType::FullRect);
        });
        EXPECT_EQ(raised.className, c.raised);
        EXPECT_NE(raised.message.find(c.message), std::string::npos) << raised.message;
        // Each case either raises or yields a sprite, never both and never neither.
        EXPECT_EQ(made.IsNull(), *c.raised != '\0');
        // Called for its hand-over to Keep; a refused case has no sprite to look up.
        if (!made.IsNull())
            NativeOf(made);
    }
    Ref<ScriptSprite> sprite = ScriptSprite::Create(texture, QuarnEngine::Rect{0, 0, 64, 64}, centre, 100.0f);
    ::Sprite& native = NativeOf(sprite);
    // Only the engine sprite is destroyed. The script reference is still held, so each getter
    // below runs on a wrapper without a native.
    DestroySingleObject(&native);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto read : {+[](ScriptSprite& s) { s.get_vertices(); }, +[](ScriptSprite& s) { s.get_triangles(); },
                      +[](ScriptSprite& s) { s.get_uv(); }})
        EXPECT_EQ(RaisedBy([&] { read(*sprite); }).className, "NullReferenceException");
}
} // namespace SpriteScriptTests

// Sprites and sprite renderers from script code over their natives: a renderer's sprite is the wrapper of
// the engine sprite it holds (null without one, or once the sprite is gone), a sprite's bounds are its
// rectangle in units about its pivot, and destroyed objects raise NullReferenceException.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Sprite.h"
#include "ScriptAPI/SpriteRenderer.h"

namespace SpriteScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptSprite = QuarnEngine::Sprite;
using ScriptSpriteRenderer = QuarnEngine::SpriteRenderer;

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
        ASSERT_FALSE(held.IsNull());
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
    Ref<ScriptSprite> held = script->get_sprite();
    DestroySingleObject(&sprite);
    EXPECT_TRUE(script->get_sprite().IsNull()) << "the sprite is gone";
    EXPECT_EQ(RaisedBy([&] { held->get_bounds(); }).className, "NullReferenceException");
    DestroySingleObject(&renderer);
    EXPECT_EQ(RaisedBy([&] { script->get_sprite(); }).className, "NullReferenceException");
}
} // namespace SpriteScriptTests

// The sprite animator: the order and spacing of the sprites an animation shows at a positive and a
// negative frame rate (stepped with fixed frame lengths), an end past the list, the quad it writes, one
// animation per character, and an animation without a text ending at its first step.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/components/VLD_SpriteAnimator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace VeldtypeTests
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_SpriteAnimation;
using Veldtype::VLD_SpriteAnimator;
using Veldtype::VLD_SpriteAsset;
using Veldtype::VLD_Text;

namespace
{
// Frames of 0.06 s: a sprite shown at 5 per second changes every fourth frame, once 0.2 s have passed.
constexpr float kFrame = 0.06f;

class SpriteAnimatorTest : public VeldtypeTest
{
public:
    // The coroutines' scheduler.
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    void TearDown() override
    {
        VeldtypeTest::TearDown();
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    }
    Ref<VLD_SpriteAsset> Sprites(int32_t count)
    {
        Ref<VLD_SpriteAsset> asset = ScriptRuntime::Cast<VLD_SpriteAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_SpriteAsset>()).Get());
        asset->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
            sprite->m_width = 16.0f;
            sprite->m_height = 20.0f;
            sprite->m_xOffset = 2.0f;
            sprite->m_yOffset = 18.0f;
            sprite->m_scale = 1.0f;
            sprite->m_x = static_cast<float>(i);
            asset->m_spriteList->Add(sprite);
        }
        m_Assets.push_back(asset);
        return asset;
    }
    // A text whose character 0 is a sprite at pen 10 on baseline 0, its quad at vertex 4.
    Ref<VLD_Text> Text()
    {
        Ref<VLD_Text> text = Add<VLD_Text>("animated");
        text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
        Veldtype::VLD_TextInfo& info = *text->m_textInfo;
        info.characterInfo.resize(1);
        Veldtype::VLD_CharacterInfo& c = info.characterInfo[0];
        c.origin = 10.0f;
        c.baseLine = 0.0f;
        c.scale = 1.0f;
        c.vertexIndex = 4;
        c.materialReferenceIndex = 0;
        c.fontAsset = MakeFont("face", {});
        info.meshInfo.assign(1, Veldtype::VLD_MeshInfo(nullptr, 4, false));
        return text;
    }
    static std::vector<int32_t> Shown(VLD_SpriteAnimation& animation, int32_t frames)
    {
        std::vector<int32_t> shown;
        for (int32_t f = 0; f < frames; ++f)
            if (const int32_t sprite = animation.Step(kFrame); sprite >= 0)
                shown.push_back(f * 100 + sprite);
        return shown;
    }

    DelayedCallManager* m_Delayed = nullptr;
};
} // namespace

TEST_F(SpriteAnimatorTest, FrameRatesShowTheRangeInTurnAndItsSignTheDirection)
{
    Ref<VLD_Text> text = Text();
    Ref<VLD_SpriteAsset> sprites = Sprites(6);
    struct Row
    {
        int32_t start, end, frameRate;
        std::vector<int32_t> shown;  // frame * 100 + sprite
    };
    const std::vector<Row> rows = {
        {1, 3, 5, {401, 802, 1203, 1601, 2002}},
        {1, 3, -5, {401, 803, 1202, 1601, 2003}},
        {2, 6, 5, {402, 803, 1204, 1605, 2002}},
        {2, 2, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.start << ".." << row.end << " at " << row.frameRate);
        VLD_SpriteAnimation animation;
        animation.Begin(text, sprites, 0, row.start, row.end, row.frameRate);
        EXPECT_EQ(Shown(animation, 21), row.shown);
    }
}

TEST_F(SpriteAnimatorTest, ASpriteShownRewritesTheCharactersQuad)
{
    Ref<VLD_Text> text = Text();
    VLD_SpriteAnimation animation;
    animation.Begin(text, Sprites(2), 0, 1, 1, 5);
    Shown(animation, 5);
    const Vector3* p = text->m_textInfo->meshInfo[0].positions->Data() + 4;
    // k = ascender 10 / sprite height 20 = 0.5.
    const Vector3 expected[4] = {{11, -1, 0}, {11, 9, 0}, {19, 9, 0}, {19, -1, 0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(p[k].x, expected[k].x) << k;
        EXPECT_FLOAT_EQ(p[k].y, expected[k].y) << k;
    }
    EXPECT_FLOAT_EQ(text->m_textInfo->meshInfo[0].texCoords0->Data()[4].x, 1.0f) << "the sprite's sheet x";
}

TEST_F(SpriteAnimatorTest, OneAnimationPerCharacterAndNoneWithoutAText)
{
    Ref<VLD_Text> text = Text();
    Ref<VLD_SpriteAnimator> animator = text->get_gameObject()->AddComponent<VLD_SpriteAnimator>();
    EXPECT_EQ(animator->m_textComponent, text) << "fetched in Awake";
    Ref<VLD_SpriteAsset> sprites = Sprites(3);
    animator->StartAnimation(0, sprites, 0, 2, 5);
    animator->StartAnimation(0, sprites, 1, 2, 5);
    EXPECT_EQ(animator->ActiveAnimationCount(), 1);
    animator->StopAll();
    EXPECT_EQ(animator->ActiveAnimationCount(), 0);

    Ref<VLD_SpriteAnimator> alone = Add<VLD_SpriteAnimator>("no text");
    EXPECT_FALSE(alone->DoSpriteAnimation(0, sprites, 0, 2, 5)->MoveNext()) << "ends at its first step";
    EXPECT_TRUE(animator->DoSpriteAnimation(0, sprites, 0, 2, 5)->MoveNext()) << "with a text it waits a frame";
}
} // namespace VeldtypeTests

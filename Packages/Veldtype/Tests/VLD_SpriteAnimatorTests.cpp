// The sprite animator: the order and spacing of the sprites an animation shows at a positive and a
// negative frame rate (stepped with fixed frame lengths), an end past the list, the quad it writes, one
// animation per character, an animation without a text ending at its first step, and the live path of
// a laid-out tag stepped by the engine's frames.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/components/VLD_SpriteAnimator.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UIModule/Canvas.h"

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

// The live path: a canvas text whose sprite tag asks for an animation adds its animator and starts one
// animation while it is laid out; frames of the engine's clock step it, so the sprite's quad in the
// text's buffers shows the range's cells in turn; laying the text out again restarts it, still one.
namespace VeldtypeTests
{
namespace
{
constexpr double kLiveFrame = 0.06;
constexpr float kLiveSheet = 64.0f;

class LiveSpriteAnimationTest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        m_Managers.Create(kLiveFrame);
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        Ref<Veldtype::VLD_FontAsset> font = MakeFont("live", {{'a', 5.0f, 6.0f}});
        (*font->get_glyphList())[0]->m_height = 10.0f;
        m_Settings = ScriptRuntime::Cast<Veldtype::VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_Settings>()).Get());
        m_Assets.push_back(m_Settings);
        m_Settings->m_defaultFontAsset = font;
        m_Settings->m_defaultFontSize = 12.0f;
        m_Settings->m_defaultContainerSizeUI = QuarnEngine::Vector2{200.0f, 50.0f};
        Veldtype::VLD_Settings::SetInstance(m_Settings);
        m_Made.push_back(ScriptRuntime::New<QuarnEngine::GameObject>(S("Canvas")));
        m_Made.back()->AddComponent<QuarnEngine::RectTransform>();
        m_Made.back()->AddComponent<QuarnEngine::Canvas>()->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
        m_Canvas = m_Made.back();
    }
    void TearDown() override
    {
        Veldtype::VLD_Settings::SetInstance(nullptr);
        VeldtypeTest::TearDown();
        m_Managers.Destroy();
    }
    // One frame one step later: the clock, then the coroutines waiting for the next frame.
    void Frame()
    {
        m_Clock.Advance(kLiveFrame);
        m_Managers.Time().Update();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        ScriptingReachSafePoint();
    }
    // Four sprites, cell i at x = 16 i of a 64-wide sheet.
    Ref<VLD_SpriteAsset> Sprites()
    {
        Ref<VLD_SpriteAsset> asset = ScriptRuntime::Cast<VLD_SpriteAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_SpriteAsset>()).Get());
        asset->set_material(MakeMaterial("live sprites"));
        asset->m_spriteSheet = ScriptRuntime::New<QuarnEngine::Texture2D>(64, 64, QuarnEngine::TextureFormat::RGBA32, false);
        m_Assets.push_back(asset->m_spriteSheet);
        asset->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
            sprite->m_x = 16.0f * static_cast<float>(i);
            sprite->m_width = 16.0f;
            sprite->m_height = 16.0f;
            sprite->m_yOffset = 12.0f;
            sprite->m_xAdvance = 16.0f;
            sprite->m_scale = 1.0f;
            asset->m_spriteList->Add(sprite);
        }
        m_Assets.push_back(asset);
        return asset;
    }
    // The sheet cell the sprite's quad shows: its bottom-left u times 4.
    static int32_t ShownCell(const Ref<Veldtype::VeldtypeTextUI>& label)
    {
        const Veldtype::VLD_CharacterInfo& sprite = label->m_textInfo->characterInfo.at(1);
        const Veldtype::VLD_MeshInfo& mesh = label->m_textInfo->meshInfo.at(static_cast<size_t>(sprite.materialReferenceIndex));
        return static_cast<int32_t>((*mesh.texCoords0)[sprite.vertexIndex].x * kLiveSheet / 16.0f + 0.5f);
    }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Managers;
    Ref<Veldtype::VLD_Settings> m_Settings;
    Ref<QuarnEngine::GameObject> m_Canvas;
};
} // namespace

TEST_F(LiveSpriteAnimationTest, ALaidOutAnimationTagStepsTheSpritesQuadFrameByFrameAndRestartsWithTheLayout)
{
    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Animated"));
    m_Made.push_back(object);
    object->AddComponent<QuarnEngine::RectTransform>();
    object->get_transform()->SetParent(m_Canvas->get_transform());
    Ref<Veldtype::VeldtypeTextUI> label = object->AddComponent<Veldtype::VeldtypeTextUI>();
    label->set_spriteAsset(Sprites());
    label->set_text(S("a<sprite anim=\"1,3,5\">"));
    QuarnEngine::Canvas::SendWillRenderCanvases();
    Ref<VLD_SpriteAnimator> animator = object->GetComponent<VLD_SpriteAnimator>();
    ASSERT_TRUE(animator) << "the tag adds the animator";
    EXPECT_EQ(animator->ActiveAnimationCount(), 1);
    ASSERT_EQ(label->m_textInfo->characterInfo.at(1).elementType, Veldtype::VLD_TextElementType::Sprite);
    EXPECT_EQ(ShownCell(label), 1) << "laid out with the range's first sprite";

    // 0.06 s frames: a change once more than 0.2 s have passed since the last, so every fourth frame.
    std::vector<int32_t> changes;
    int32_t shown = ShownCell(label);
    for (int32_t frame = 0; frame < 26; ++frame)
    {
        Frame();
        if (const int32_t now = ShownCell(label); now != shown)
            changes.push_back(now);
        shown = ShownCell(label);
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 1, 2, 3})) << "start, ..., end, start at 5 a second";

    label->ForceMeshUpdate();
    EXPECT_EQ(animator->ActiveAnimationCount(), 1) << "a new layout stops the animation and the tag starts it again";
    EXPECT_EQ(ShownCell(label), 1);
}
} // namespace VeldtypeTests

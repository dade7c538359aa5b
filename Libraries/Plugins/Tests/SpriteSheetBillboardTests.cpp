// The sprite-sheet billboard under a stepped clock: the texture window of a frame, a one-shot play that
// ends on the first update past its frames (hidden that update), a playing sound and an added light
// that keep a finished effect (the light until it has faded at its speed), the roll of a restart, a
// pooled effect replaying on enable, the quad facing the tagged viewer, and an effect without a viewer
// that warns once and does not turn.
#include "Libraries/AudioToolkit/Tests/SoundStage.h"
#include "Libraries/Plugins/Rendering/SpriteSheetBillboard.h"
#include "Libraries/Plugins/Tests/SteppedClockFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::SpriteSheetBillboard;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr uint16_t kMainCameraTag = 5;

class SpriteSheetBillboardTest : public SteppedClockFixture
{
protected:
    // The audio module's image, so the sound's clip has its script class.
    SpriteSheetBillboardTest()
        : SteppedClockFixture(
              {"QuarnEngine.AudioModule.dll", "Ostrevan.StandardScripts.dll", "Ostrevan.AudioToolkit.dll"})
    {
    }
    void SetUp() override
    {
        SteppedClockFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
        ::Shader* shader = Object::Produce<::Shader>();
        shader->SetName("Test/Flipbook");
        Keep(shader);
        m_Material = ScriptRuntime::New<QuarnEngine::Material>(WrapperOf<QuarnEngine::Shader>(shader));
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& object : m_Objects)
            if (QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(object.Get())))
                QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        SteppedClockFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }
    template <class T> Ref<T> WrapperOf(::Object* object)
    {
        return ScriptRuntime::As<T>(GetOrCreateScriptingWrapper(object));
    }
    Ref<GameObject> Make(const char* name, bool active)
    {
        Ref<GameObject> object = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        object->SetActive(active);
        m_Objects.push_back(object);
        return object;
    }
    // An effect of 8 frames at 16 a second on a 4 x 2 sheet, configured before it wakes.
    template <class Configure> Ref<SpriteSheetBillboard> Effect(Configure configure)
    {
        Ref<GameObject> owner = Make("effect", false);
        Ref<SpriteSheetBillboard> effect = owner->AddComponent<SpriteSheetBillboard>();
        effect->material = m_Material;
        effect->frameCount = 8;
        effect->columns = 4;
        effect->rows = 2;
        effect->framesPerSecond = 16;
        configure(*effect);
        owner->SetActive(true);
        return effect;
    }
    TagManager* m_Tags = nullptr;
    Ref<QuarnEngine::Material> m_Material;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(SpriteSheetBillboardTest, AFrameSelectsItsWindowLeftToRightFromTheTopRow)
{
    struct Case
    {
        float frame;
        Vector2 offset;
    };
    const Case cases[] = {{0.0f, {0.0f, 0.5f}},
                          {3.0f, {0.75f, 0.5f}},
                          {4.0f, {0.0f, 0.0f}},
                          {5.5f, {0.25f, 0.0f}},
                          {7.9f, {0.75f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        const auto [offset, size] = SpriteSheetBillboard::FrameWindow(c.frame, 4, 2);
        EXPECT_FLOAT_EQ(offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(offset.y, c.offset.y);
        EXPECT_FLOAT_EQ(size.x, 0.25f);
        EXPECT_FLOAT_EQ(size.y, 0.5f);
    }
}

TEST_F(SpriteSheetBillboardTest, AOneShotPlayEndsOnTheFirstUpdatePastItsFramesHiddenThatUpdate)
{
    LogCapture log;
    const Ref<SpriteSheetBillboard> effect = Effect([](SpriteSheetBillboard&) {});
    const Ref<QuarnEngine::MeshRenderer> renderer = effect->QuadRenderer();
    EXPECT_FALSE(renderer->get_enabled()) << "hidden until the first update";
    EXPECT_EQ(effect->QuadMesh()->get_vertexCount(), 4);
    // Steps of an eighth of a second land on whole frames exactly.
    for (int step = 1; step <= 4; ++step)
    {
        Step(0.125);
        effect->Update();
        SCOPED_TRACE(step);
        EXPECT_TRUE(renderer->get_enabled());
        EXPECT_FALSE(effect->IsFinished());
    }
    const Vector2 scale = renderer->get_material()->GetTextureScale(System::String::FromUtf8("_MainTex"));
    EXPECT_FLOAT_EQ(scale.x, 0.25f) << "the renderer's own material shows one frame of the sheet";
    EXPECT_FLOAT_EQ(scale.y, 0.5f);
    Step(0.125);
    effect->Update();
    EXPECT_TRUE(effect->IsFinished());
    EXPECT_FALSE(renderer->get_enabled());
    EXPECT_TRUE(log.HasEntryContaining(SpriteSheetBillboard::kNoViewerWarning));
}

TEST_F(SpriteSheetBillboardTest, AnAddedLightKeepsAFinishedEffectUntilItHasFadedAtItsSpeed)
{
    const Ref<SpriteSheetBillboard> effect = Effect(
        [](SpriteSheetBillboard& e)
        {
            e.addLight = true;
            e.lightFadeSpeed = 0.5f;
            e.lightRange = 3.0f;
        });
    const Ref<QuarnEngine::Light> light = effect->GetComponent<QuarnEngine::Light>();
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->get_range(), 3.0f);
    light->set_intensity(0.5f);
    for (int step = 0; step < 5; ++step) // past the play's end
    {
        Step(0.125);
        effect->Update();
    }
    EXPECT_TRUE(effect->IsFinished());
    EXPECT_NEAR(light->get_intensity(), 0.5f - 0.5f * 0.625f, 1e-5f);
    Step(0.25);
    effect->Update();
    EXPECT_NEAR(light->get_intensity(), 0.5f - 0.5f * 0.875f, 1e-5f);
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(effect->get_gameObject().Get())));
    EXPECT_FALSE(effect->QuadRenderer()->get_enabled()) << "finished: hidden while the light fades";
}

TEST_F(SpriteSheetBillboardTest, APlayingSoundKeepsAFinishedEffectHiddenUntilItEnds)
{
    AudioToolkitTestSupport::SoundStage stage;
    stage.Start({}, {.clipSeconds = 1.0f});
    Ref<GameObject> owner = Make("effect with sound", false);
    const Ref<QuarnEngine::AudioSource> sound = owner->AddComponent<QuarnEngine::AudioSource>();
    sound->set_clip(stage.Clip());
    const Ref<SpriteSheetBillboard> effect = owner->AddComponent<SpriteSheetBillboard>();
    effect->material = m_Material;
    effect->frameCount = 8;
    effect->columns = 4;
    effect->rows = 2;
    effect->framesPerSecond = 16;
    owner->SetActive(true);
    sound->Play();
    stage.MixBlocks();
    ASSERT_TRUE(sound->get_isPlaying());
    for (int step = 0; step < 5; ++step)
    {
        Step(0.125);
        effect->Update();
    }
    ASSERT_TRUE(effect->IsFinished());
    EXPECT_FALSE(effect->QuadRenderer()->get_enabled());
    Step(0.125);
    effect->Update();
    EXPECT_TRUE(owner->get_activeSelf()) << "kept while the sound plays";
    EXPECT_FALSE(effect->QuadRenderer()->get_enabled());
    stage.MixBlocks(stage.BlocksFor(1.5));
    ASSERT_FALSE(sound->get_isPlaying());
    Step(0.125);
    effect->Update(); // the sound has ended: the effect goes at the end of the frame
    EXPECT_TRUE(effect->IsFinished());
}

TEST_F(SpriteSheetBillboardTest, ARestartRollsOnlyWhenAskedAndAPooledEffectReplaysOnEnable)
{
    // A light that never fades keeps the finished effect, as a pool keeps it.
    const Ref<SpriteSheetBillboard> still = Effect(
        [](SpriteSheetBillboard& e)
        {
            e.addLight = true;
            e.lightFadeSpeed = 0.0f;
        });
    const Ref<SpriteSheetBillboard> rolled = Effect([](SpriteSheetBillboard& e) { e.randomRoll = true; });
    still->GetComponent<QuarnEngine::Light>()->set_intensity(1.0f);
    for (int restart = 0; restart < 3; ++restart)
    {
        still->get_gameObject()->SetActive(false);
        still->get_gameObject()->SetActive(true);
        rolled->get_gameObject()->SetActive(false);
        rolled->get_gameObject()->SetActive(true);
        EXPECT_FLOAT_EQ(still->Roll(), 0.0f);
        EXPECT_LE(std::fabs(rolled->Roll()), 180.0f);
    }
    for (int step = 0; step < 5; ++step)
    {
        Step(0.125);
        still->Update();
    }
    ASSERT_TRUE(still->IsFinished());
    // Back from a pool: the play starts again from its first frame.
    still->get_gameObject()->SetActive(false);
    still->get_gameObject()->SetActive(true);
    Step(0.125);
    still->Update();
    EXPECT_FALSE(still->IsFinished());
    EXPECT_TRUE(still->QuadRenderer()->get_enabled());
}

TEST_F(SpriteSheetBillboardTest, TheQuadTurnsToTheTaggedViewer)
{
    const Ref<GameObject> viewer = Make("viewer", false);
    // The engine's tag of the main camera; a tagged object joins the tagged list on activation.
    static_cast<::GameObject*>(viewer->GetCachedPtr())->SetTag(kMainCameraTag);
    viewer->SetActive(true);
    viewer->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
    LogCapture log;
    const Ref<SpriteSheetBillboard> effect = Effect([](SpriteSheetBillboard&) {});
    EXPECT_FALSE(log.HasEntryContaining(SpriteSheetBillboard::kNoViewerWarning));
    effect->get_transform()->set_position(Vector3{10.0f, 0.0f, 0.0f});
    Step(0.125);
    effect->Update();
    const Vector3 forward = effect->get_transform()->get_forward();
    const float length = std::sqrt(200.0f);
    EXPECT_NEAR(forward.x, -10.0f / length, 1e-4f);
    EXPECT_NEAR(forward.z, -10.0f / length, 1e-4f);
    EXPECT_NEAR(effect->get_transform()->get_eulerAngles().z, 0.0f, 1e-3f);
}
} // namespace PluginsTests

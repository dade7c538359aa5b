// The highlight controllers: the rainbow's colours, the keys' fades and switch-off, flashing held back
// until its delay, the proximity count (a target counted once however many of its colliders touch), the
// spawner's first object, the preset drop-down following the effect's list; and the two image effects
// and the pixelation sphere's globals.
#include "Libraries/Plugins/Highlight/HighlightControllers.h"
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "Libraries/Plugins/Rendering/PixelationSphere.h"
#include "Libraries/Plugins/Rendering/ScreenEffects.h"
#include "Libraries/Plugins/Tests/GlowTestScene.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"

#include <gtest/gtest.h>

namespace PluginsTests
{
namespace
{
using namespace OstrevanPlugins;
using QuarnEngine::Color;
using ScriptRuntime::Ref;

// The hue runs from green through yellow at 1/6 and magenta at 1/2 back to green at 1. Of the two
// arguments out of range, -0.5 is the telling one: wrapped round it would land on 0.5 and give
// magenta, while 3 gives green whether wrapped or clamped.
TEST(HighlightHueTest, HueColorIsGreenAtBothEndsAndClampsItsArgument)
{
    const Color green{0.0f, 1.0f, 0.0f, 1.0f};
    const struct
    {
        float hue;
        Color colour;
    } cases[] = {{0.0f, green},  {1.0f, green}, {-0.5f, green}, {3.0f, green},
                 {1.0f / 6.0f, Color{1.0f, 1.0f, 0.0f, 1.0f}}, {0.5f, Color{1.0f, 0.0f, 1.0f, 1.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hue);
        EXPECT_EQ(HighlightHue::HueColor(c.hue), c.colour);
    }
}

// Adds key presses and timed waits to the glow scene. Most tests here call the components' own
// methods by hand, such as HandleKeys, Start or Update, so the order of those calls is the order
// under test.
class HighlightControllersTest : public GlowSceneTest
{
protected:
    // The key stays down until Release, so a test that presses the same key twice has to release
    // it in between.
    void Press(QuarnEngine::KeyCode key)
    {
        m_Input->SetKeyState(static_cast<int32_t>(key), true);
    }
    void Release(QuarnEngine::KeyCode key)
    {
        m_Input->SetKeyState(static_cast<int32_t>(key), false);
    }
    // Frames of a tenth of a second, the delayed calls run after each.
    void Wait(double seconds)
    {
        // The small tolerance keeps the frame count right: ten additions of 0.1 come to slightly
        // less than 1.0, so a plain comparison would run an eleventh frame for Wait(1.0).
        for (double passed = 0.0; passed < seconds - 1e-9; passed += 0.1)
        {
            // Time moves on first, so a delayed call that falls due in this step runs in this
            // step.
            Frame(0.1);
            m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        }
    }
};

// Follows the first key through a fade in and its reversal, then turns on several modes at once
// and checks that the third key clears each of them.
TEST_F(HighlightControllersTest, KeyOneFadesInAndOutKeyThreeTurnsEveryModeOff)
{
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    const Ref<HighlightInteractiveController> keys = lamp->AddComponent<HighlightInteractiveController>();
    // The test never adds a highlight itself, so finding one shows that the controller brought it
    // along.
    const Ref<GlowHighlight> glow = lamp->GetComponent<GlowHighlight>();
    ASSERT_TRUE(glow) << "added by the controller";
    Press(QuarnEngine::KeyCode::Digit1);
    keys->HandleKeys();
    EXPECT_EQ(glow->transitionTarget, 1.0f);
    EXPECT_EQ(glow->transitionTime, 0.25f);
    Release(QuarnEngine::KeyCode::Digit1);
    // Half of the 0.25 s fade passes: 0.125 / 0.25 = 0.5, starting from 0.
    Frame(0.125);
    glow->Update();
    EXPECT_FLOAT_EQ(glow->transitionValue, 0.5f);
    // This press comes while the value is still 0.5. The target turns to 0 at once, so a fade
    // under way can be reversed without waiting for its end.
    Press(QuarnEngine::KeyCode::Digit1);
    keys->HandleKeys();
    EXPECT_EQ(glow->transitionTarget, 0.0f) << "the second press fades out";
    Release(QuarnEngine::KeyCode::Digit1);

    // Flashing, the single-frame mode and the constant glow are all on before the key is pressed,
    // so each check below needs its own mode to have been cleared.
    glow->FlashingOn();
    glow->On();
    glow->ConstantOnImmediate();
    Frame();
    Press(QuarnEngine::KeyCode::Digit3);
    keys->HandleKeys();
    EXPECT_FALSE(glow->flashing);
    // A value of -1 means that no frame is marked for the single-frame glow.
    EXPECT_EQ(glow->onceFrame, -1);
    // Value and target are both 0, so the constant glow is cut off at once; a fade out would leave
    // the value above 0 here.
    EXPECT_EQ(glow->transitionValue, 0.0f);
    EXPECT_EQ(glow->transitionTarget, 0.0f);
    Release(QuarnEngine::KeyCode::Digit3);
}

// The waits add up to 1 s before the first check and 3 s before the second, so the default delay
// has to end between them.
TEST_F(HighlightControllersTest, FlashingWaitsForItsDelayEvenWhenTheSettingsChange)
{
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    const Ref<HighlightFlashingController> flasher = lamp->AddComponent<HighlightFlashingController>();
    const Ref<GlowHighlight> glow = lamp->GetComponent<GlowHighlight>();
    flasher->Start();
    Wait(1.0);
    // Applying the settings during the wait must not start the flashing early, although the same
    // settings give the flashing its colours once the delay is over.
    flasher->ApplySettings();
    EXPECT_FALSE(glow->flashing) << "before the delay";
    Wait(2.0);
    EXPECT_TRUE(glow->flashing);
    EXPECT_EQ(glow->flashingColorMin, flasher->colorA);
    EXPECT_EQ(glow->flashingColorMax, flasher->colorB);
}

// Drives the count directly through Enter and Leave, with no colliders. It goes 0, 1, 2 and then
// 1, 0, 0. The fade target is 1 while the count is above 0 and falls to 0 with it.
TEST_F(HighlightControllersTest, AProximityTargetCountsOncePerSphereAndFadesWithItsCount)
{
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    const Ref<HighlightProximityTarget> target = lamp->AddComponent<HighlightProximityTarget>();
    const Ref<GlowHighlight> glow = lamp->GetComponent<GlowHighlight>();
    target->Enter();
    target->Enter();
    EXPECT_EQ(target->get_proximityCount(), 2) << "two spheres";
    EXPECT_EQ(glow->transitionTarget, 1.0f);
    EXPECT_EQ(glow->constantColor, target->color);
    target->Leave();
    target->Leave();
    // One Leave more than there were Enters. A count allowed to reach -1 would make the next Enter
    // give 0 and leave the target dark.
    target->Leave();
    EXPECT_EQ(target->get_proximityCount(), 0) << "never below 0";
    EXPECT_EQ(glow->transitionTarget, 0.0f);

    const Ref<HighlightProximitySphere> sphere = Make("Sphere")->AddComponent<HighlightProximitySphere>();
    // A negative radius is raised to 0.0001, so the sphere keeps a positive size.
    sphere->radius = -1.0f;
    sphere->OnValidate();
    EXPECT_EQ(sphere->radius, 0.0001f);
    // The component records what it drew in its gizmo field, which lets the test check the drawing
    // without a view.
    sphere->OnDrawGizmos();
    EXPECT_TRUE(sphere->gizmo.drawn);
    EXPECT_EQ(sphere->gizmo.colour, (Color{1.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(HighlightControllersTest, CyclingMaterialsOnAnEmptySpawnerSpawnsOneFirst)
{
    // Tries out whether a mesh collider can be added at all, and skips the test where this binary
    // has no 3D physics.
    if (!static_cast<bool>(Make("Probe")->AddComponent<QuarnEngine::MeshCollider>()))
        GTEST_SKIP() << "no 3D physics (mesh colliders) in this test binary";
    const Ref<QuarnEngine::GameObject> holder = Make("Spawner");
    holder->AddComponent<GlowHighlight>();
    const Ref<HighlightTestSpawner> spawner = holder->AddComponent<HighlightTestSpawner>();
    spawner->meshes = System::Array<QuarnEngine::Mesh>::New(1);
    spawner->meshes->Data()[0] = ScriptRuntime::New<QuarnEngine::Mesh>();
    // Two shaders give the cycling something to step between; with one mesh the spawned shape is
    // fixed.
    spawner->shaders = System::Array<QuarnEngine::Shader>::New(2);
    for (int32_t i = 0; i < 2; ++i)
        spawner->shaders->Data()[i] = QuarnEngine::Shader::Find(
            System::String::FromUtf8(i == 0 ? GlowShaderNames::kOpaqueShader : GlowShaderNames::kTransparentShader));
    // RaisedBy catches what the call throws, and an empty class name means that nothing was
    // thrown. The call starts with nothing spawned, so it has to make an object before there is a
    // material to change.
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { spawner->CycleMaterials(); });
    EXPECT_EQ(raised.className, "") << raised.message;
    EXPECT_EQ(spawner->get_spawnedCount(), 1);
    // The spawned object hangs under the spawner's own transform, so it goes with the holder if it
    // is still there at the end.
    EXPECT_EQ(holder->get_transform()->get_childCount(), 1);
    spawner->RemoveObject();
    EXPECT_EQ(spawner->get_spawnedCount(), 0);
    // The mesh was made here and not by Make, so the test has to destroy it.
    QuarnEngine::Object::DestroyImmediate(spawner->meshes->Data()[0]);
}

// Takes the drop-down through a missing effect, an effect that turns up later, an added preset and
// a replaced one. The chooser is refreshed by calling Update by hand after each change.
TEST_F(HighlightControllersTest, ThePresetDropdownFollowsTheEffectsListAndShowsNothingWithoutOne)
{
    const Ref<QuarnEngine::UI::Dropdown> dropdown = Make("Dropdown")->AddComponent<QuarnEngine::UI::Dropdown>();
    const Ref<HighlightPresetDropdown> chooser = Make("Chooser")->AddComponent<HighlightPresetDropdown>();
    chooser->dropdown = dropdown;
    chooser->OnEnable();
    EXPECT_EQ(dropdown->get_options()->Count(), 0) << "no camera carries the effect";

    // The effect arrives after OnEnable, so Update has to look for it again and not rely on the
    // first search.
    const Ref<PresetGlowCameraEffect> effect = AddEffect();
    chooser->Update();
    ASSERT_EQ(dropdown->get_options()->Count(), 7);
    EXPECT_EQ(dropdown->get_value(), 0) << "the effect's settings are the first preset's";
    GlowPreset extra = effect->get_presets()->get_Item(1);
    extra.name = System::String::FromUtf8("Extra");
    effect->AddPreset(extra, false);
    chooser->Update();
    EXPECT_EQ(dropdown->get_options()->Count(), 8);
    // Removing one preset and adding another leaves the count at 8, so comparing counts alone
    // would miss the change. After the removal the indices run from 0 to 6, and the new preset
    // lands at 7.
    GlowPreset renamed = effect->get_presets()->get_Item(2);
    effect->RemovePreset(renamed.name);
    renamed.name = System::String::FromUtf8("Renamed");
    effect->AddPreset(renamed, false);
    chooser->Update();
    EXPECT_EQ((*dropdown->get_options())[7]->get_text()->ToUtf8(), "Renamed");
    // Choosing an entry applies that preset to the effect, which shows in its iteration count.
    chooser->OnPresetChosen(7);
    EXPECT_EQ(effect->get_iterations(), renamed.iterations);
    // There are eight entries, so 100 lies past the end and has to be ignored without an
    // exception.
    chooser->OnPresetChosen(100);
    chooser->OnDisable();
}

TEST_F(HighlightControllersTest, MaterialBlitWithoutAMaterialTurnsItselfOffAndTheMipEffectFollowsTheScreen)
{
    const Ref<MaterialBlitEffect> blit = m_Camera->get_gameObject()->AddComponent<MaterialBlitEffect>();
    // Start finds no material and disables the component.
    blit->Start();
    EXPECT_FALSE(blit->get_enabled());

    const Ref<TwoPassMipEffect> mip = m_Camera->get_gameObject()->AddComponent<TwoPassMipEffect>();
    // The getter makes the texture when it is first asked for. It is kept while the size matches
    // the screen and made again once it has been destroyed.
    const Ref<QuarnEngine::RenderTexture> first = mip->get_Intermediate();
    EXPECT_EQ(first->get_width(), QuarnEngine::Screen::get_width());
    EXPECT_EQ(mip->get_FirstMaterial()->get_shader().Get(), mip->get_FirstShader().Get());
    mip->CheckSize();
    EXPECT_EQ(mip->get_Intermediate().Get(), first.Get()) << "the same size keeps it";
    QuarnEngine::Object::DestroyImmediate(first);
    EXPECT_NE(mip->get_Intermediate().Get(), first.Get()) << "a destroyed one is made again";
    // The second texture belongs to the test at this point, as the first did, and is destroyed by
    // hand.
    QuarnEngine::Object::DestroyImmediate(mip->get_Intermediate());
}

// Both spheres write the same global shader values, so whichever updates last decides them. The
// far sphere differs in radius, position and mask so that its values can be told from the near
// one's.
TEST_F(HighlightControllersTest, ThePixelationSphereUpdatedLastWinsAndTheMaskKeywordFollowsTheNextFrame)
{
    const Ref<PixelationSphere> near = Make("Near")->AddComponent<PixelationSphere>();
    const Ref<PixelationSphere> far = Make("Far")->AddComponent<PixelationSphere>();
    far->get_transform()->set_position(QuarnEngine::Vector3{5.0f, 0.0f, 0.0f});
    far->radius = 7.0f;
    far->showMask = true;
    near->Update();
    far->Update();
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    // Looks a global up by name and kind, so a value stored under another kind counts as not
    // found. The name goes into the failure message.
    const auto global = [&](const char* name, ShaderPropertyKind kind) {
        const int32_t index = context.properties.FindPropertyIndex(PropertyId(name), kind);
        EXPECT_GE(index, 0) << name;
        return index;
    };
    EXPECT_EQ(context.properties.GetFloat(global(GlowShaderNames::kPixelationRadius, ShaderPropertyKind::Float)), 7.0f);
    EXPECT_EQ(context.properties.GetVector(global(GlowShaderNames::kPixelationCentre, ShaderPropertyKind::Vector)).x, 5.0f);
    // The maximum size is the component's default, which the test never sets; it equals the x
    // position above only by chance.
    EXPECT_EQ(context.properties.GetFloat(global(GlowShaderNames::kPixelationMaxSize, ShaderPropertyKind::Float)), 5.0f);
    const auto keywordOn = [&](const char* name) {
        return context.keywords.IsEnabled(GetShaderGlobalKeywordMap()->Create(name));
    };
    EXPECT_TRUE(keywordOn(GlowShaderNames::kPixelationMaskKeyword));
    EXPECT_TRUE(keywordOn(GlowShaderNames::kPixelationInterpolateKeyword));
    // The mask keyword is global and stays on until something turns it off, so Update has to write
    // it in both directions.
    far->showMask = false;
    far->Update();
    EXPECT_FALSE(keywordOn(GlowShaderNames::kPixelationMaskKeyword));
    far->OnDrawGizmos();
    EXPECT_EQ(far->gizmo.radius, 7.0f);
    EXPECT_EQ(far->gizmo.colour, (Color{0.0f, 1.0f, 0.0f, 1.0f}));
}
} // namespace
} // namespace PluginsTests

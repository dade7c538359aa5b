// The menu blur from the blits it makes (any device): the work size, the pass order of both blur types
// for 0 to 2 iterations, the kept result shown again until an update is asked for, the textures handed
// back to the pool; the camera chosen by the UI state, freezing, and an effect without shader or with one
// the device cannot run. On the OpenGL ES device (MenuBlurEffectGLESTests.cpp): the blurred still against
// the test's own blur.
#include "Game/Screens/CameraFrameCapture.h"
#include "Game/Screens/ImageEffects/BlurEffect.h"
#include "Game/Screens/ImageEffects/EffectCameraChoice.h"
#include "Game/Screens/ImageEffects/ImageEffectBase.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/UiStateEntry.h"
#include "Game/UiState/UiStateModel.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace GameTests
{
namespace MenuBlurEffectTests
{
using Brenvik::BlurEffect;
using Brenvik::ImageEffectBase;
using QuarnEngine::Camera;
using ScriptRenderTexture = QuarnEngine::RenderTexture;

// One blit as the observer reports it. The raw pointers keep no texture alive and serve mainly to
// tell which texture was used. Pass -1 marks the plain copy, either the last step of a blur or the
// whole work of an effect that cannot run.
struct BlitRecord
{
    ScriptRenderTexture* source;
    ScriptRenderTexture* destination;
    int32_t pass;
};
// The observer is a plain function with no fixture passed to it, so the list lives outside the
// class. Blits add up until a test clears it, which is why tests clear it before each call they
// want to look at alone.
std::vector<BlitRecord> s_Blits;
constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"
constexpr uint32_t kPlayerTag = 6;     // and "Player"

// A tagged object joins the tagged list on activation.
void Tag(const Ref<QuarnEngine::GameObject>& object, uint32_t tag)
{
    ::GameObject& native = GetNativeOfScriptObject<::GameObject>(object.Get());
    native.SetTag(tag);
    // Turning the object off first makes the next call a real activation even when it was active
    // already. The tag has to be set before that, as it is read when the object joins the list.
    native.SetActive(false);
    native.SetActive(true);
}
void RecordBlit(ScriptRenderTexture* source, ScriptRenderTexture* destination, int32_t pass)
{
    s_Blits.push_back({source, destination, pass});
}

// Pass 0 takes one bilinear tap (half size: the mean of 2 x 2 texels); the blur passes take the mean of
// three taps, the centre and the offset's x texels either way, across (odd passes) or up (even passes).
std::string BlurPassSource(const char* step)
{
    // The step is a GLSL expression pasted in, such as vec2(1.0, 0.0). Dividing by the texture's
    // size turns texels into texture coordinates: an offset of 1 on a 256-texel-wide source moves
    // the tap by 1 / 256.
    return std::string("#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\n"
                       "uniform highp mat4 quarn_MatrixVP;\nin highp vec4 _glesVertex;\n"
                       "in highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
                       "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
                       "#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nuniform highp vec4 _BlurOffsets;\n"
                       "in highp vec2 vUV;\nout highp vec4 fragColor;\nvoid main() {\n"
                       "  highp vec2 step = ") +
           step +
           " * _BlurOffsets.x / vec2(textureSize(_MainTex, 0));\n"
           "  fragColor = vec4((texture(_MainTex, vUV - step).rgb + texture(_MainTex, vUV).rgb +\n"
           "                    texture(_MainTex, vUV + step).rgb) / 3.0, 1.0); }\n#endif\n";
}
const char* const kCopySource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nin highp vec2 vUV;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, 1.0); }\n#endif\n";

// Runs the effect on a null graphics device and judges it by the blits it reports, not by pixels.
// SetUp replaces three pieces of shared state, the current device, the capability record and the
// blit observer, and TearDown has to undo them all for the tests that follow.
class BlurEffectTest : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The device in use is remembered before it is replaced; TearDown needs it to put things
        // back.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // The device's start fills the shared capability record with the null device's, which keeps
        // the shaders' programs; without it the record holds whatever device a test before left.
        m_Device.Start();
        s_Blits.clear();
        ImageEffectBase::blitObserver = &RecordBlit;
    }
    void TearDown() override
    {
        // The observer goes first so that nothing done during the teardown is recorded. The
        // objects are destroyed while the null device is still current, and the previous device
        // returns last.
        ImageEffectBase::blitObserver = nullptr;
        for (const Ref<ScriptRenderTexture>& texture : m_Textures)
            if (texture)
                QuarnEngine::Object::DestroyImmediate(texture);
        m_Textures.clear();
        // Ids are kept instead of pointers because an object may be gone by now; the lookup then
        // finds nothing and the id is skipped.
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        SimulationSceneFixture::TearDown();
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_PreviousDevice);
    }
    BuiltinShaderSource BlurShaderSource()
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-Blur.shader";
        source.identifier = 0;
        source.shaderName = "Test/Blur";
        // The order fixes the pass numbers the tests expect: 0 reduces, 1 and 2 blur across and up
        // for type 0, 3 and 4 do the same for the other type.
        for (const std::string& text : {std::string(kCopySource), BlurPassSource("vec2(1.0, 0.0)"),
                                        BlurPassSource("vec2(0.0, 1.0)"), BlurPassSource("vec2(1.0, 0.0)"),
                                        BlurPassSource("vec2(0.0, 1.0)")})
        {
            BuiltinShaderPass pass;
            pass.source = text;
            source.passes.push_back(pass);
        }
        source.textureProperties = {"_MainTex"};
        source.colorProperties = {std::string(BlurEffect::kOffsetsProperty)};
        return source;
    }
    // Turns the described source into a native shader and hands out its script wrapper. TearDown
    // destroys what m_Made lists.
    Ref<QuarnEngine::Shader> ReadBack(const BuiltinShaderSource& source)
    {
        ::Shader& shader = BuiltinShaderReadBack::ReadBackBuiltinShader(source, nullptr, m_Made);
        return WrapperOf<QuarnEngine::Shader>(&shader);
    }
    // An effect on an object of its own, enabled: no camera takes it (no capture on the main camera).
    Ref<BlurEffect> MakeEffect(bool withShader = true)
    {
        Ref<QuarnEngine::GameObject> go = Make("blur");
        // Inactive while it is being set up, so the effect is first enabled with its shader
        // already assigned. Without a shader the field stays empty, and a test may fill it later.
        go->SetActive(false);
        Ref<BlurEffect> effect = go->AddComponent<BlurEffect>();
        if (withShader)
            effect->blurShader = ReadBack(BlurShaderSource());
        go->SetActive(true);
        return effect;
    }
    // The texture is listed for TearDown, so the caller must not count on it outliving the test.
    Ref<ScriptRenderTexture> Texture(int32_t width, int32_t height)
    {
        Ref<ScriptRenderTexture> texture = ScriptRuntime::New<ScriptRenderTexture>(width, height, 0);
        m_Textures.push_back(texture);
        return texture;
    }
    // Only the pass numbers, in blit order, so that a whole run compares with a single list.
    static std::vector<int32_t> Passes()
    {
        std::vector<int32_t> passes;
        for (const BlitRecord& blit : s_Blits)
            passes.push_back(blit.pass);
        return passes;
    }

    // The global device pointer refers to this member while a test runs, so TearDown must put the
    // previous device back before the fixture is destroyed.
    GfxDeviceNull m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<int32_t> m_Made;
    std::vector<Ref<ScriptRenderTexture>> m_Textures;
};

TEST_F(BlurEffectTest, TheBlurWorksAtTheReducedSizeInItsTypesPassesAndHandsEveryTextureBack)
{
    struct Case
    {
        int32_t blurType;
        int32_t iterations;
        std::vector<int32_t> passes;
    };
    // Each iteration adds one across-and-up pair: type 0 with two iterations gives 0, then 1, 2
    // twice, then the copy, six blits in all. Type 7 shows that a value other than 0 and 1 takes
    // the passes of type 1. With no iterations only the reduction and the copy remain.
    const Case cases[] = {{0, 2, {0, 1, 2, 1, 2, -1}}, {1, 2, {0, 3, 4, 3, 4, -1}}, {0, 1, {0, 1, 2, -1}},
                          {7, 1, {0, 3, 4, -1}},       {0, 0, {0, -1}},            {1, 0, {0, -1}}};
    Ref<BlurEffect> effect = MakeEffect();
    Ref<ScriptRenderTexture> source = Texture(1024, 768);
    Ref<ScriptRenderTexture> destination = Texture(1024, 768);
    // Each step halves the size, so 2 turns 1024 x 768 into 256 x 192, the work size checked
    // below.
    effect->downsample = 2;
    // A kept result would turn each case after the first into a single copy, since one effect
    // serves them all.
    effect->keepResult = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.blurType) + ", iterations " + std::to_string(c.iterations));
        effect->blurType = c.blurType;
        effect->blurIterations = c.iterations;
        s_Blits.clear();
        effect->RenderBlur(source, destination);
        // Stops the test on a mismatch, because the checks below read the first and last blit and
        // need the list to be filled.
        ASSERT_EQ(Passes(), c.passes);
        EXPECT_EQ(s_Blits.front().source, source.Get());
        EXPECT_EQ(s_Blits.back().destination, destination.Get());
        // The last blit is left out since it writes the full-size destination. Writing the bound
        // as i + 1 also keeps an empty list from wrapping the unsigned size around.
        for (size_t i = 0; i + 1 < s_Blits.size(); ++i)
        {
            ScriptRenderTexture* work = s_Blits[i].destination;
            EXPECT_EQ(work->get_width(), 256);
            EXPECT_EQ(work->get_height(), 192);
            EXPECT_EQ(s_Blits[i + 1].source, work) << "each pass reads the one before";
        }
        EXPECT_FALSE(effect->cachedResult);
    }
    // Every work texture went back: the pool gives one of them out again for the same request.
    Ref<ScriptRenderTexture> again = ScriptRenderTexture::GetTemporary(256, 192, 0, source->get_graphicsFormat());
    ASSERT_TRUE(again);
    // The list holds only the last case's blits, so the texture handed out must be the work
    // texture of that case. The request repeats its size and format, as another request could be
    // met by a different texture.
    EXPECT_TRUE(std::any_of(s_Blits.begin(), s_Blits.end(),
                            [&](const BlitRecord& blit) { return blit.destination == again.Get(); }));
    // The borrowed texture goes back to the pool, as it is not in the list TearDown destroys.
    ScriptRenderTexture::ReleaseTemporary(again);
}

TEST_F(BlurEffectTest, AKeptResultIsShownAgainUntilAnUpdateIsAskedFor)
{
    Ref<BlurEffect> effect = MakeEffect();
    Ref<ScriptRenderTexture> source = Texture(64, 64);
    Ref<ScriptRenderTexture> destination = Texture(64, 64);
    effect->blurIterations = 1;
    effect->RenderBlur(source, destination);
    EXPECT_EQ(Passes(), (std::vector<int32_t>{0, 1, 2, -1}));
    ASSERT_TRUE(effect->cachedResult);
    // Remembered as a pointer so the next frames can prove they show this very texture and not a
    // fresh blur of equal size.
    ScriptRenderTexture* kept = effect->cachedResult.Get();
    // Two frames, to show that the kept result survives being shown and is not used up by the
    // first copy.
    for (int frame = 0; frame < 2; ++frame)
    {
        s_Blits.clear();
        effect->RenderBlur(source, destination);
        // One copy and no blur pass: the source is not read at all while a kept result exists.
        ASSERT_EQ(Passes(), (std::vector<int32_t>{-1}));
        EXPECT_EQ(s_Blits[0].source, kept);
        EXPECT_EQ(s_Blits[0].destination, destination.Get());
    }
    // The request drops out of force once it is met, but the next call has to run the full pass
    // list again and keep a new result.
    effect->RequestUpdate();
    s_Blits.clear();
    effect->RenderBlur(source, destination);
    EXPECT_EQ(Passes(), (std::vector<int32_t>{0, 1, 2, -1}));
    EXPECT_TRUE(effect->cachedResult);

    // Disabling hands the kept texture back and destroys the material; enabling makes both again.
    effect->RequestUpdate();
    effect->RenderBlur(source, destination);
    ASSERT_TRUE(effect->cachedResult);
    effect->set_enabled(false);
    EXPECT_FALSE(effect->cachedResult);
    EXPECT_FALSE(effect->blurMaterial);
    effect->set_enabled(true);
    // The list is cleared after enabling, so the passes counted next come from RenderBlur alone.
    // The full run shows that neither the old result nor the destroyed material is needed.
    s_Blits.clear();
    effect->RenderBlur(source, destination);
    EXPECT_EQ(Passes(), (std::vector<int32_t>{0, 1, 2, -1}));
    EXPECT_TRUE(effect->blurMaterial);
}

TEST_F(BlurEffectTest, AnEffectWithoutShaderCopiesItsSourceAndDisablesItselfWithOneMessage)
{
    Ref<BlurEffect> effect = MakeEffect(false);
    Ref<ScriptRenderTexture> source = Texture(32, 32);
    Ref<ScriptRenderTexture> destination = Texture(32, 32);
    effect->RenderBlur(source, destination);
    // Exactly one blit straight from source to destination: the picture still gets through
    // although the effect cannot blur it.
    ASSERT_EQ(s_Blits.size(), 1u);
    EXPECT_EQ(s_Blits[0].source, source.Get());
    EXPECT_EQ(s_Blits[0].destination, destination.Get());
    EXPECT_EQ(s_Blits[0].pass, -1);
    EXPECT_FALSE(effect->get_enabled());
    // Counts the whole test, enabling included, so reporting the missing shader both there and
    // while rendering would fail here.
    EXPECT_EQ(CountLogged(ImageEffectBase::kNoShaderText), 1);
}

TEST_F(BlurEffectTest, AnUnsupportedShaderDisablesTheEffectWhichCopiesItsSourceAndReportsIt)
{
    // A shader without a parsed form stands for one the device cannot run.
    ::Shader* bare = ::Object::Produce<::Shader>();
    bare->Reset();
    // The id is listed by hand because this shader does not come through ReadBack, which passes
    // the list along.
    m_Made.push_back(bare->GetInstanceID());
    bare->AwakeFromLoad(AwakeFromLoadMode::Default);
    // The rest of the test means nothing if this shader counts as supported, so it stops here in
    // that case.
    ASSERT_FALSE(bare->IsSupported());
    Ref<BlurEffect> effect = MakeEffect(false);
    // Assigned after the effect was enabled, so RenderBlur is the first call to meet this shader
    // and has to do the support check itself.
    effect->blurShader = WrapperOf<QuarnEngine::Shader>(bare);
    Ref<ScriptRenderTexture> source = Texture(32, 32);
    Ref<ScriptRenderTexture> destination = Texture(32, 32);
    effect->RenderBlur(source, destination);
    ASSERT_EQ(s_Blits.size(), 1u);
    EXPECT_EQ(s_Blits[0].source, source.Get());
    EXPECT_EQ(s_Blits[0].destination, destination.Get());
    EXPECT_EQ(s_Blits[0].pass, -1);
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_FALSE(effect->isSupported);
    // No material may be left over from a shader that was turned down.
    EXPECT_FALSE(effect->blurMaterial);
    EXPECT_EQ(CountLogged(ImageEffectBase::kUnsupportedShaderText[1]), 1);
    EXPECT_EQ(CountLogged(ImageEffectBase::kDisabledText), 1);
}

TEST_F(BlurEffectTest, TheUiStateChoosesTheCameraAndFreezingKeepsTheFirstMask)
{
    Ref<QuarnEngine::GameObject> mainObject = Make("main camera");
    Ref<Camera> main = mainObject->AddComponent<Camera>();
    Tag(mainObject, kMainCameraTag);
    Ref<QuarnEngine::GameObject> menuObject = Make("menu camera");
    Ref<Camera> menu = menuObject->AddComponent<Camera>();
    // Only the menu camera gets a capture. The main camera has none, so the hook tells the two
    // apart as well: empty for main, this component for menu.
    Ref<Brenvik::CameraFrameCapture> capture = menuObject->AddComponent<Brenvik::CameraFrameCapture>();
    Ref<Brenvik::UiStateModel> model = Make("ui state")->AddComponent<Brenvik::UiStateModel>();
    // The model needs an entry under the effect's state key, as the state is set and read through
    // it.
    model->entries = System::Array<Brenvik::UiStateEntry>::New(1);
    (*model->entries)[0] = ScriptRuntime::New<Brenvik::UiStateEntry>();
    (*model->entries)[0]->key = System::String::FromUtf8(ImageEffectBase::kStateKey);

    Ref<BlurEffect> effect = MakeEffect();
    effect->stateModel = model;
    // Row 0 answers to the first default state and row 1 to the second. Giving a row its camera
    // directly means it is used without a search by tag.
    Ref<Brenvik::EffectCameraChoice> tagged = (*effect->cameraChoices)[0];
    Ref<Brenvik::EffectCameraChoice> cached = (*effect->cameraChoices)[1];
    cached->camera = menu;
    const Ref<System::String> key = System::String::FromUtf8(ImageEffectBase::kStateKey);
    // Sets the state and then selects explicitly, so each check below sees the choice for the
    // state just given.
    auto select = [&](const char* state) {
        model->SetValue(key, System::String::FromUtf8(state));
        effect->SelectCamera();
    };

    tagged->camera = main;
    select(ImageEffectBase::kDefaultStates[0]);
    EXPECT_EQ(effect->targetCamera.Get(), main.Get());
    EXPECT_FALSE(effect->renderHook);
    select(ImageEffectBase::kDefaultStates[1]);
    EXPECT_EQ(effect->targetCamera.Get(), menu.Get()) << "the row's kept camera";
    EXPECT_EQ(effect->renderHook.Get(), capture.Get());
    select("Level");
    EXPECT_EQ(effect->targetCamera.Get(), main.Get()) << "no row matches: the main camera";

    select(ImageEffectBase::kDefaultStates[1]);
    // A mask that is neither zero nor full, so that a restored value cannot be mistaken for a
    // default.
    menu->set_cullingMask(0x55);
    effect->SetFrozen(true);
    EXPECT_EQ(menu->get_cullingMask(), 0);
    // Freezing sets the mask to 0. If the second call stored the current mask, 0 would replace
    // 0x55 and unfreezing would leave the camera drawing nothing.
    effect->SetFrozen(true);
    EXPECT_EQ(effect->savedCullingMask, 0x55) << "the second freeze stores nothing";
    effect->SetFrozen(false);
    EXPECT_EQ(menu->get_cullingMask(), 0x55);

    // A row whose tag no camera has: an error, and no camera to freeze.
    cached->camera = Ref<Camera>();
    cached->cameraTag = System::String::FromUtf8("EditorOnly");
    // Earlier selections may have logged the same text, so only the growth by one is checked.
    const int before = CountLogged(ImageEffectBase::kNoCameraText);
    select(ImageEffectBase::kDefaultStates[1]);
    EXPECT_FALSE(effect->targetCamera);
    EXPECT_EQ(CountLogged(ImageEffectBase::kNoCameraText), before + 1);
    // With no target camera there is nothing to freeze, and the camera chosen before must keep its
    // mask.
    effect->SetFrozen(true);
    EXPECT_EQ(menu->get_cullingMask(), 0x55);
}

TEST_F(BlurEffectTest, EnablingSubscribesToTheCaptureAndItsFrameIsBlurredInPlace)
{
    Ref<QuarnEngine::GameObject> mainObject = Make("main camera");
    // Camera, capture and tag all come before the effect is made, because enabling it is what
    // picks the camera and subscribes to its capture.
    mainObject->AddComponent<Camera>();
    Ref<Brenvik::CameraFrameCapture> capture = mainObject->AddComponent<Brenvik::CameraFrameCapture>();
    Tag(mainObject, kMainCameraTag);
    Ref<BlurEffect> effect = MakeEffect();
    ASSERT_EQ(effect->renderHook.Get(), capture.Get());
    ASSERT_TRUE(capture->FrameRendered);
    Ref<ScriptRenderTexture> frame = Texture(64, 64);
    // Raises the event by hand as the capture would after a frame, so the effect's handler runs
    // without any camera rendering.
    capture->FrameRendered->Invoke(frame);
    ASSERT_FALSE(s_Blits.empty());
    EXPECT_EQ(s_Blits.front().pass, 0);
    // The frame is both the first source and the last destination. The work textures in between
    // carry the picture, so no blit has to read the texture it writes.
    EXPECT_EQ(s_Blits.front().source, frame.Get());
    EXPECT_EQ(s_Blits.back().destination, frame.Get());
    effect->set_enabled(false);
    // The effect was the only subscriber, so the event is empty again once it lets go; a handler
    // left behind would still be called for a disabled effect.
    EXPECT_FALSE(capture->FrameRendered) << "disabled: unsubscribed";
}
} // namespace MenuBlurEffectTests
} // namespace GameTests

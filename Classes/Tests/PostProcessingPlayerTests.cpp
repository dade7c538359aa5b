// The post-processing behaviour on the sample's level camera, end to end on copies of the player and its
// data: with the data builder's "grey" profile the level's first frame and the built bridge are grey,
// each pixel the luma (the grading's weights) of the ungraded run's pixel, the same bytes on every run;
// with "identity" they are the ungraded frames. In process, the "identity" table is baked once over 120
// frames and reads back as the identity, drawn by the uber pass's variant for grading alone (not with
// the vignette on too); a settings change bakes it once more, a lost table again; with
// grading off the image pass is one plain copy; a new profile follows the stored states. Scenes of our
// own beside the level, drawn by a camera of their own: occlusion darkens a crease only when on, deferred
// fog matches the render settings, the motion view colours an object moving right and no still pixel.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Packages/PostProcessing/PostProcessingContext.h"
#include "Packages/PostProcessing/PostProcessingFactories.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LightData/RenderSettings.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/PlayerDataBuilder/SampleLevelControls.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace PostProcessingPlayerTests
{
using namespace PlayerStartupTests;
using ScriptRuntime::Ref;

// Two frames scripts/run saves: the level in building, its objects placed, and the built bridge.
constexpr int kStartFrame = 38;

// Whether a pixel (from the top left of a 1280 x 720 frame) lies on the row of the level's controls,
// from the leftmost button's left edge to the screen's right.
bool OnTheControlsRow(int32_t x, int32_t y)
{
    using namespace SampleLevelControls;
    const float row = 360.0f - kRowY;
    return static_cast<float>(y) >= row - kButtonHeight / 2 && static_cast<float>(y) < row + kButtonHeight / 2 &&
           static_cast<float>(x) >= 640.0f + kFarLeftX - kButtonWidth / 2;
}
constexpr int kBuiltFrame = 600;

std::string BuildScript()
{
    const char* path = getenv("QUARN_BUILD_SCRIPT");
    return path != nullptr ? path : "";
}

// The run to the built bridge with both frames saved into the folder.
ProcessResult RunToTheBuiltBridge(const InstalledPlayer& player, const std::string& frames)
{
    return RunCommand("LP_NUM_THREADS=4 " + player.Command() + " -frames " + std::to_string(kBuiltFrame) +
                      " -buildscript '" + BuildScript() + "' -screenshot " + std::to_string(kStartFrame) + " '" +
                      frames + "/start.png' -screenshot " + std::to_string(kBuiltFrame) + " '" + frames + "/built.png'");
}

struct InstalledRun
{
    InstalledPlayer player;
    std::string frames;
    ProcessResult run;
};

testing::AssertionResult InstallAndRun(InstalledRun& run, const std::string& builderOptions)
{
    if (testing::AssertionResult installed = run.player.Install(PlayerData::Built, builderOptions); !installed)
        return installed;
    run.frames = run.player.folder + "/frames";
    if (mkdir(run.frames.c_str(), 0755) != 0)
        return testing::AssertionFailure() << "cannot make " << run.frames;
    run.run = RunToTheBuiltBridge(run.player, run.frames);
    if (run.run.exitCode != 0 || run.run.output.find("Run summary: ") == std::string::npos)
        return testing::AssertionFailure() << "the run failed:\n" << run.run.output;
    return testing::AssertionSuccess();
}

TEST(SamplePostProcessing, GreyFramesHoldTheUngradedLumaAndIdentityFramesTheUngradedColours)
{
    ASSERT_FALSE(BuildScript().empty()) << "ctest names the build script in QUARN_BUILD_SCRIPT";
    InstalledRun plain;
    InstalledRun grey;
    InstalledRun greyAgain;
    InstalledRun identity;
    ASSERT_TRUE(InstallAndRun(plain, ""));
    ASSERT_TRUE(InstallAndRun(grey, "-post-processing grey"));
    ASSERT_TRUE(InstallAndRun(greyAgain, "-post-processing grey"));
    ASSERT_TRUE(InstallAndRun(identity, "-post-processing identity"));
    EXPECT_NE(grey.run.output.find(" frames, "), std::string::npos);
    EXPECT_NE(grey.run.output.find(", 0 errors, "), std::string::npos) << grey.run.output;

    namespace Names = PostProcessing::ShaderNames;
    for (const char* name : {"start.png", "built.png"})
    {
        SCOPED_TRACE(name);
        int32_t width = 0;
        int32_t height = 0;
        int32_t greyWidth = 0;
        int32_t greyHeight = 0;
        int32_t identityWidth = 0;
        int32_t identityHeight = 0;
        const std::vector<uint8_t> ungraded = ReadRgb(plain.frames + "/" + name, width, height);
        const std::vector<uint8_t> greyed = ReadRgb(grey.frames + "/" + name, greyWidth, greyHeight);
        const std::vector<uint8_t> same = ReadRgb(identity.frames + "/" + name, identityWidth, identityHeight);
        ASSERT_EQ(width, 1280);
        ASSERT_EQ(height, 720);
        ASSERT_EQ(ungraded.size(), greyed.size());
        ASSERT_EQ(ungraded.size(), same.size());
        EXPECT_TRUE(ReadFileBytes(grey.frames + "/" + name) == ReadFileBytes(greyAgain.frames + "/" + name))
            << "two graded runs differ";
        int notGrey = 0;
        int offLuma = 0;
        int offIdentity = 0;
        int colouredPixels = 0;
        for (size_t at = 0; at < ungraded.size(); at += 3)
        {
            // The level's controls are an overlay canvas, drawn after the camera's image effects.
            if (OnTheControlsRow(static_cast<int32_t>(at / 3 % 1280), static_cast<int32_t>(at / 3 / 1280)))
                continue;
            const uint8_t* u = &ungraded[at];
            const uint8_t* g = &greyed[at];
            const uint8_t* i = &same[at];
            const int high = std::max({g[0], g[1], g[2]});
            const int low = std::min({g[0], g[1], g[2]});
            notGrey += high - low > 1 ? 1 : 0;
            const float luma = Names::kLumaR * u[0] + Names::kLumaG * u[1] + Names::kLumaB * u[2];
            offLuma += std::fabs(static_cast<float>(g[1]) - luma) > 2.0f ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                offIdentity += std::abs(static_cast<int>(i[c]) - static_cast<int>(u[c])) > 2 ? 1 : 0;
            colouredPixels += std::max({u[0], u[1], u[2]}) - std::min({u[0], u[1], u[2]}) > 16 ? 1 : 0;
        }
        EXPECT_GT(colouredPixels, 10000) << "the ungraded frame shows colours for the grading to take away";
        EXPECT_EQ(notGrey, 0) << "pixels whose channels differ by more than 1/255";
        EXPECT_EQ(offLuma, 0) << "pixels farther than 2/255 from the ungraded pixel's luma";
        EXPECT_EQ(offIdentity, 0) << "identity channels farther than 2/255 from the ungraded frame";
    }
}

// The level's first frames: a behaviour without a profile leaves the frame as the plain run draws it,
// byte for byte; a stack whose shaders the data lacks raises in every image pass, each logged with its
// stack, and the run goes on to its summary.
TEST(SamplePostProcessing, WithoutAProfileTheFrameIsUntouchedAndAMissingShaderIsLoggedEveryFrame)
{
    ASSERT_FALSE(BuildScript().empty()) << "ctest names the build script in QUARN_BUILD_SCRIPT";
    constexpr int kFrames = kStartFrame + 10;
    auto run = [](InstalledPlayer& player, const std::string& builderOptions) -> ProcessResult
    {
        if (!player.Install(PlayerData::Built, builderOptions))
            return ProcessResult{};
        return RunCommand("LP_NUM_THREADS=4 " + player.Command() + " -frames " + std::to_string(kFrames) +
                          " -buildscript '" + BuildScript() + "' -screenshot " + std::to_string(kStartFrame) + " '" +
                          player.folder + "/start.png'");
    };
    InstalledPlayer plain;
    InstalledPlayer withoutProfile;
    InstalledPlayer withoutShaders;
    InstalledPlayer withoutEffect;
    const ProcessResult plainRun = run(plain, "");
    const ProcessResult withoutProfileRun = run(withoutProfile, "-post-processing without-profile");
    const ProcessResult withoutShadersRun = run(withoutShaders, "-post-processing grey -omit-post-processing-shaders");
    const ProcessResult withoutEffectRun = run(withoutEffect, "-omit-particles");
    ASSERT_NE(plainRun.output.find("Run summary: "), std::string::npos) << plainRun.output;
    ASSERT_NE(withoutProfileRun.output.find("Run summary: "), std::string::npos) << withoutProfileRun.output;
    ASSERT_NE(withoutEffectRun.output.find("Run summary: "), std::string::npos) << withoutEffectRun.output;
    // The behaviour's image pass puts the camera on its HDR intermediate, so what is blended over the
    // opaque image (the arrival effect's particles) rounds differently: once in the end, where the plain
    // frame's 8-bit target rounds after every blend, so a pixel under several particles may move by a
    // level for every two of them, and one under a particle too faint to show by one. Every other pixel
    // is the plain run's.
    int32_t width = 0;
    int32_t height = 0;
    int32_t otherWidth = 0;
    int32_t otherHeight = 0;
    const std::vector<uint8_t> frame = ReadRgb(plain.folder + "/start.png", width, height);
    const std::vector<uint8_t> untouched = ReadRgb(withoutProfile.folder + "/start.png", otherWidth, otherHeight);
    const std::vector<uint8_t> opaque = ReadRgb(withoutEffect.folder + "/start.png", otherWidth, otherHeight);
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(frame.size(), untouched.size());
    ASSERT_EQ(frame.size(), opaque.size());
    int rounded = 0;
    int changed = 0;
    int largestOverall = 0;
    for (size_t at = 0; at < frame.size(); at += 3)
    {
        int largest = 0;
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(static_cast<int>(frame[at + c]) - static_cast<int>(untouched[at + c])));
        const bool blended = frame[at] != opaque[at] || frame[at + 1] != opaque[at + 1] || frame[at + 2] != opaque[at + 2];
        rounded += largest != 0 ? 1 : 0;
        // A particle too faint to show in 8 bits may still round up once in the intermediate.
        changed += largest > 1 && !blended ? 1 : 0;
        largestOverall = std::max(largestOverall, largest);
    }
    EXPECT_EQ(changed, 0) << "the behaviour without a profile changed the frame away from the particles";
    EXPECT_LE(largestOverall, 3) << "more than the blends' rounding";
    EXPECT_LT(rounded, width * height / 1000) << "only the blended particles round differently";

    const std::string& output = withoutShadersRun.output;
    EXPECT_NE(output.find("Run summary: "), std::string::npos) << output;
    const std::string message = "Shader not found (Hidden/Post FX/Uber Shader)";
    int logged = 0;
    for (size_t at = output.find(message); at != std::string::npos; at = output.find(message, at + 1))
        ++logged;
    EXPECT_GE(logged, kFrames - kStartFrame) << output;
    EXPECT_NE(output.find("ArgumentException"), std::string::npos) << output;
    EXPECT_NE(output.find("OnRenderImage"), std::string::npos) << "the stack names the image pass:\n" << output;
}

// In process: the player on the "identity" data, into the level through the build script's clicks.

// The baked table read back as 8-bit RGBA (copied into an 8-bit target first), bottom row first.
std::vector<uint8_t> ReadTable(const Ref<QuarnEngine::RenderTexture>& table)
{
    RenderTexture* copy = Object::Produce<RenderTexture>();
    copy->Reset();
    copy->SetWidth(table->get_width());
    copy->SetHeight(table->get_height());
    copy->SetColorFormat(kRTFormatRGBA8UNorm);
    std::vector<uint8_t> pixels(static_cast<size_t>(table->get_width() * table->get_height() * 4));
    if (!copy->Create())
        return {};
    QuarnEngine::Graphics::Blit(table, Ref<QuarnEngine::RenderTexture>::FromObject(GetOrCreateScriptingWrapper(copy)));
    RenderTexture::SetActive(copy);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = table->get_width();
    image.height = table->get_height();
    image.rowPitch = image.width * 4;
    image.data = pixels.data();
    const bool read = GetGfxDevice().ReadPixels(image, 0, 0, image.width, image.height, 0, 0);
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(copy);
    return read ? pixels : std::vector<uint8_t>();
}

// Texel (x, y) of the 1024 x 32 strip holds the colour of its cell: red across a slice, green up, blue
// by slice, each step 1/31.
int WorstIdentityError(const std::vector<uint8_t>& pixels)
{
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const uint8_t* p = &pixels[static_cast<size_t>((y * 1024 + x) * 4)];
            const float expected[3] = {(x % 32) / 31.0f, y / 31.0f, (x / 32) / 31.0f};
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(p[c] - expected[c] * 255.0f))));
        }
    return worst;
}

void PlayTheGradedLevelAndExit()
{
    LoadFirstScene();
    // As the shell steps a frame: the touch table (the run driver's taps) becomes the frame's touches first.
    SteppedFrames frames(0.02, &ProcessTouchTable);
    auto frame = [&frames] { frames.Step(); };
    Ref<PostProcessing::PostProcessingBehaviour> behaviour;
    for (int i = 0; i < 300 && !behaviour; ++i)
    {
        frame();
        behaviour = ScriptOn<PostProcessing::PostProcessingBehaviour>("Main Camera");
    }
    if (!behaviour || !behaviour->profile)
        FinishRun(2, "the level's camera has no post-processing behaviour with a profile");
    for (int i = 0; i < 120; ++i)
        frame();
    Ref<PostProcessing::ColorGradingComponent> grading = behaviour->get_colorGradingComponent();
    Ref<PostProcessing::ColorGradingModel> model = behaviour->profile->colorGrading;
    fprintf(stderr, "bakes after 120 frames: %d\n", grading->get_bakeCount());
    if (grading->get_bakeCount() != 1)
        FinishRun(3, "120 frames with unchanged settings did not bake exactly once");
    Ref<QuarnEngine::RenderTexture> table = model->get_bakedLut();
    if (!table || table->get_width() != 1024 || table->get_height() != 32)
        FinishRun(4, "no 1024 x 32 baked table");
    const std::vector<uint8_t> pixels = ReadTable(table);
    if (pixels.empty())
        FinishRun(5, "the table could not be read back");
    const int worst = WorstIdentityError(pixels);
    fprintf(stderr, "worst identity error: %d/255\n", worst);
    if (worst > 1)
        FinishRun(6, "the identity table is farther than 1/255 from each texel's own coordinate");

    // Grading alone draws the uber pass's variant without the other effects; with the vignette on too,
    // the whole pass.
    namespace Names = PostProcessing::ShaderNames;
    Ref<QuarnEngine::Material> uber = grading->context->materialFactory->Get(System::String::FromUtf8(Names::kUberShader));
    const auto alone = System::String::FromUtf8(Names::kColorGradingAlone);
    if (!uber->IsKeywordEnabled(alone))
        FinishRun(14, "grading alone did not draw the uber pass's variant without the other effects");
    behaviour->profile->vignette->set_enabled(true);
    frame();
    const bool aloneWithVignette = uber->IsKeywordEnabled(alone);
    behaviour->profile->vignette->set_enabled(false);
    frame();
    if (aloneWithVignette || !uber->IsKeywordEnabled(alone))
        FinishRun(15, "the uber pass's variant for grading alone does not follow the vignette");

    PostProcessing::ColorGradingModel::Settings settings = model->get_settings();
    settings.basic.contrast = 1.5f;
    model->set_settings(settings);
    for (int i = 0; i < 10; ++i)
        frame();
    if (grading->get_bakeCount() != 2)
        FinishRun(7, "one settings change did not bake exactly once more");
    table->Release();
    for (int i = 0; i < 10; ++i)
        frame();
    if (grading->get_bakeCount() != 3 || !model->get_bakedLut() || !model->get_bakedLut()->IsCreated())
        FinishRun(8, "a lost table was not baked again");

    // Every effect off: one plain copy an image pass, no command buffer, the table given back, and the
    // camera's depth mode as the data made it.
    model->set_enabled(false);
    const int32_t copies = behaviour->get_plainCopyCount();
    for (int i = 0; i < 10; ++i)
        frame();
    fprintf(stderr, "plain copies in 10 frames: %d\n", behaviour->get_plainCopyCount() - copies);
    if (behaviour->get_plainCopyCount() != copies + 10 || behaviour->get_commandBufferCount() != 0)
        FinishRun(9, "with every effect off the image pass is not one plain copy a frame without command buffers");
    if (model->get_bakedLut())
        FinishRun(10, "the disabled grading kept its table");
    if (behaviour->GetComponent<QuarnEngine::Camera>()->get_depthTextureMode() != QuarnEngine::DepthTextureMode::None)
        FinishRun(11, "the camera's depth mode changed");

    // A new profile with grading on: the switch leaves the stored state (off), so the state check
    // enables the component for the new model, which bakes its own table; depth bits on the camera stay.
    Ref<QuarnEngine::Camera> camera = behaviour->GetComponent<QuarnEngine::Camera>();
    camera->set_depthTextureMode(QuarnEngine::DepthTextureMode::Depth);
    Ref<PostProcessing::PostProcessingProfile> second = ScriptRuntime::Cast<PostProcessing::PostProcessingProfile>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessing::PostProcessingProfile>()).Get());
    second->colorGrading->set_enabled(true);
    behaviour->profile = second;
    for (int i = 0; i < 10; ++i)
        frame();
    if (grading->get_bakeCount() != 4 || !second->colorGrading->get_bakedLut() || model->get_bakedLut())
        FinishRun(12, "the new profile's grading was not enabled by the stored state and baked once");
    if (camera->get_depthTextureMode() != QuarnEngine::DepthTextureMode::Depth)
        FinishRun(13, "depth bits on the camera were cleared");
    FinishRun(0);
}

[[noreturn]] void RunThePlayerAndExit()
{
    NameRun("post-processing table");
    // Into the level by the sample's two clicks, then nothing more: no drag while the frames are the test's.
    const std::string script = MakeRunFolder("-post-processing identity") + "/clicks.txt";
    std::ofstream(script) << "click " << kSampleLevelToggle << "\nclick " << kSampleLevelStart << "\nwait 100000\n";
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100000", "-buildscript", script},
                               .loadFirstScene = &PlayTheGradedLevelAndExit});
}

TEST(SamplePostProcessing, TheIdentityTableIsBakedOnceReadsBackAsTheIdentityAndIsBakedAgainWhenChangedOrLost)
{
    EXPECT_EXIT(RunThePlayerAndExit(), testing::ExitedWithCode(0), "");
}

// In process: the image effects on frames of our own (a white square on black, a flat grey), drawn by
// the level camera's behaviour with profiles of ours on the OpenGL ES device and read back.
namespace
{
using QuarnEngine::Experimental::Rendering::GraphicsFormat;
constexpr int32_t kFrameWidth = kHeadlessWidth;
constexpr int32_t kFrameHeight = kHeadlessHeight;
// The square's half side, about the frame's centre.
constexpr int32_t kSquareHalf = 32;
constexpr uint8_t kGrey = 128;

Ref<QuarnEngine::RenderTexture> NewFrameTarget(int32_t width = kFrameWidth, int32_t height = kFrameHeight,
                                               int32_t depthBits = 0)
{
    QuarnEngine::RenderTextureDescriptor desc;
    desc.Ctor(width, height, GraphicsFormat::R8G8B8A8_UNorm, depthBits);
    desc.set_useMipMap(false);
    Ref<QuarnEngine::RenderTexture> target = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
    target->Create();
    return target;
}

bool InSquare(int32_t x, int32_t y)
{
    return std::abs(2 * x + 1 - kFrameWidth) < 2 * kSquareHalf && std::abs(2 * y + 1 - kFrameHeight) < 2 * kSquareHalf;
}

// A frame target filled through a texture of the colours.
Ref<QuarnEngine::RenderTexture> FrameOf(bool square)
{
    Ref<QuarnEngine::Texture2D> pixels =
        ScriptRuntime::New<QuarnEngine::Texture2D>(kFrameWidth, kFrameHeight, QuarnEngine::TextureFormat::RGBA32, false);
    Ref<System::Array<QuarnEngine::Color>> colours = System::Array<QuarnEngine::Color>::New(kFrameWidth * kFrameHeight);
    const float grey = kGrey / 255.0f;
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x)
        {
            const float v = square ? (InSquare(x, y) ? 1.0f : 0.0f) : grey;
            (*colours)[y * kFrameWidth + x] = QuarnEngine::Color{v, v, v, 1.0f};
        }
    pixels->SetPixels(colours);
    pixels->Apply();
    pixels->set_filterMode(QuarnEngine::FilterMode::Point);
    Ref<QuarnEngine::RenderTexture> frame = NewFrameTarget();
    QuarnEngine::Graphics::Blit(pixels, frame);
    QuarnEngine::Object::DestroyImmediate(pixels);
    return frame;
}

// The target's RGBA8 pixels, bottom row first.
std::vector<uint8_t> ReadFrame(const Ref<QuarnEngine::RenderTexture>& target)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kFrameWidth * kFrameHeight * 4));
    RenderTexture::SetActive(static_cast<RenderTexture*>(target->GetCachedPtr()));
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    image.rowPitch = image.width * 4;
    image.data = pixels.data();
    const bool read = GetGfxDevice().ReadPixels(image, 0, 0, image.width, image.height, 0, 0);
    RenderTexture::SetActive(nullptr);
    return read ? pixels : std::vector<uint8_t>();
}

Ref<PostProcessing::PostProcessingProfile> NewProfile()
{
    return ScriptRuntime::Cast<PostProcessing::PostProcessingProfile>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessing::PostProcessingProfile>()).Get());
}

// The behaviour's image pass with the profile, from the source into a new target, read back.
std::vector<uint8_t> Processed(const Ref<PostProcessing::PostProcessingBehaviour>& behaviour,
                               const Ref<PostProcessing::PostProcessingProfile>& profile,
                               const Ref<QuarnEngine::RenderTexture>& source)
{
    behaviour->profile = profile;
    behaviour->OnPreCull();
    Ref<QuarnEngine::RenderTexture> destination = NewFrameTarget();
    behaviour->OnRenderImage(source, destination);
    std::vector<uint8_t> pixels = ReadFrame(destination);
    QuarnEngine::Object::DestroyImmediate(destination);
    return pixels;
}

int Red(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return pixels[static_cast<size_t>((y * kFrameWidth + x) * 4)];
}

double SrgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The classic vignette's factor at pixel (x, y) for the settings vector, a black vignette colour and
// the centre (0.5, 0.5), as the uber shader computes it; the expected 8-bit value of a pixel of `base`.
int VignettedGrey(const QuarnEngine::Vector4& s, int32_t x, int32_t y, int base, bool linearColourSpace)
{
    double dx = std::fabs((x + 0.5) / kFrameWidth - 0.5) * s.x;
    double dy = std::fabs((y + 0.5) / kFrameHeight - 0.5) * s.x;
    dx *= s.w > 0.0f ? static_cast<double>(kFrameWidth) / kFrameHeight : 1.0;
    dx = std::pow(dx, s.z);
    dy = std::pow(dy, s.z);
    const double f = std::pow(std::clamp(1.0 - (dx * dx + dy * dy), 0.0, 1.0), s.y);
    const double grey = base / 255.0;
    const double value = linearColourSpace ? grey * f : LinearToSrgb(SrgbToLinear(grey) * f);
    return static_cast<int>(std::lround(value * 255.0));
}

// The halo along the square's horizontal centre line, right of the square: falling off with distance;
// and the frame mirror-symmetric about the square's centre both ways.
const char* CheckHalo(const std::vector<uint8_t>& pixels)
{
    const int32_t y = kFrameHeight / 2;
    const int32_t edge = kFrameWidth / 2 + kSquareHalf;
    if (Red(pixels, edge + 2, y) < 8)
        return "no halo beside the square";
    for (int32_t x = edge + 1; x < kFrameWidth - 1; ++x)
        if (Red(pixels, x + 1, y) > Red(pixels, x, y))
            return "the halo grows with distance";
    if (Red(pixels, kFrameWidth - 1, y) > Red(pixels, edge + 2, y) / 4)
        return "the halo does not fall off";
    for (int32_t py = 0; py < kFrameHeight; ++py)
        for (int32_t px = 0; px < kFrameWidth; ++px)
        {
            const int v = Red(pixels, px, py);
            if (std::abs(v - Red(pixels, kFrameWidth - 1 - px, py)) > 1 ||
                std::abs(v - Red(pixels, px, kFrameHeight - 1 - py)) > 1)
                return "the frame is not mirror-symmetric within 1/255";
        }
    return nullptr;
}

void DrawTheEffectsAndExit()
{
    LoadFirstScene();
    SteppedFrames frames(0.02, &ProcessTouchTable);
    Ref<PostProcessing::PostProcessingBehaviour> behaviour;
    for (int i = 0; i < 300 && !behaviour; ++i)
    {
        frames.Step();
        behaviour = ScriptOn<PostProcessing::PostProcessingBehaviour>("Main Camera");
    }
    if (!behaviour)
        FinishRun(2, "the level's camera has no post-processing behaviour");
    frames.Step(10);
    using namespace PostProcessing;
    Ref<QuarnEngine::RenderTexture> square = FrameOf(true);
    Ref<QuarnEngine::RenderTexture> grey = FrameOf(false);
    const std::vector<uint8_t> plain = Processed(behaviour, NewProfile(), square);
    if (plain.empty() || Red(plain, kFrameWidth / 2, kFrameHeight / 2) != 255 || Red(plain, 0, 0) != 0)
        FinishRun(3, "the plain copy is not the white square on black");

    Ref<PostProcessingProfile> bloomed = NewProfile();
    BloomModel::Settings bloom = bloomed->bloom->get_settings();
    bloom.bloom.threshold = 0.5f;
    bloom.bloom.intensity = 1.0f;
    bloomed->bloom->set_settings(bloom);
    bloomed->bloom->set_enabled(true);
    const std::vector<uint8_t> halo = Processed(behaviour, bloomed, square);
    if (const char* fault = CheckHalo(halo))
        FinishRun(4, fault);
    bloom.bloom.intensity = 0.0f;
    bloomed->bloom->set_settings(bloom);
    if (Processed(behaviour, bloomed, square) != plain)
        FinishRun(5, "bloom of intensity 0 changed the frame");

    const std::vector<uint8_t> flat = Processed(behaviour, NewProfile(), grey);
    const int base = Red(flat, 0, 0);
    if (base < 16 || Red(flat, kFrameWidth / 2, kFrameHeight / 2) != base)
        FinishRun(6, "the grey frame is not flat");
    Ref<PostProcessingProfile> vignetted = NewProfile();
    VignetteModel::Settings vignette = vignetted->vignette->get_settings();
    vignette.intensity = 0.6f;
    vignette.smoothness = 0.3f;
    vignette.roundness = 0.5f;
    vignetted->vignette->set_settings(vignette);
    vignetted->vignette->set_enabled(true);
    const std::vector<uint8_t> dark = Processed(behaviour, vignetted, grey);
    const QuarnEngine::Vector4 settings = VignetteComponent::ClassicSettings(vignette);
    const bool linear = GraphicsUtils::get_isLinearColorSpace();
    const int32_t points[][2] = {{0, 0}, {kFrameWidth - 1, 0}, {0, kFrameHeight - 1}, {kFrameWidth - 1, kFrameHeight - 1},
                                 {kFrameWidth / 2, kFrameHeight / 2}, {kFrameWidth / 4, kFrameHeight / 3},
                                 {96, kFrameHeight / 2}, {kFrameWidth - 160, 120}, {200, 60}};
    for (const auto& p : points)
    {
        const int expected = VignettedGrey(settings, p[0], p[1], base, linear);
        fprintf(stderr, "vignette at (%d, %d): %d, expected %d\n", p[0], p[1], Red(dark, p[0], p[1]), expected);
        if (std::abs(Red(dark, p[0], p[1]) - expected) > 2)
            FinishRun(7, "a vignetted pixel is farther than 2/255 from the shader's formula");
    }
    if (Red(dark, 0, 0) >= base - 8)
        FinishRun(8, "the vignette does not darken the corners");

    // Eye adaptation without compute shaders (the player's OpenGL ES 3.0 context has none; the switch
    // makes sure): inactive, so the frame keeps the white exposure (a plain copy here).
    Ref<PostProcessingProfile> adapted = NewProfile();
    adapted->eyeAdaptation->set_enabled(true);
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool compute = caps.m_HasComputeShaders;
    caps.m_HasComputeShaders = false;
    const std::vector<uint8_t> unadapted = Processed(behaviour, adapted, grey);
    caps.m_HasComputeShaders = compute;
    if (unadapted != flat)
        FinishRun(10, "without compute shaders the frame is not the white exposure's");

    // Depth of field's focus-plane view stops the frame's later effects: with a vignette on too, the
    // frame is the view's alone.
    Ref<PostProcessingProfile> focusView = NewProfile();
    focusView->depthOfField->set_enabled(true);
    DebugViewsModel::Settings views = focusView->debugViews->get_settings();
    views.mode = DebugViewsModel::Mode::FocusPlane;
    focusView->debugViews->set_settings(views);
    Ref<PostProcessingProfile> focusViewAndVignette = NewProfile();
    focusViewAndVignette->depthOfField->set_enabled(true);
    focusViewAndVignette->debugViews->set_settings(views);
    focusViewAndVignette->vignette->set_settings(vignette);
    focusViewAndVignette->vignette->set_enabled(true);
    const std::vector<uint8_t> view = Processed(behaviour, focusView, grey);
    if (view.empty() || Processed(behaviour, focusViewAndVignette, grey) != view)
        FinishRun(13, "the focus-plane view did not stop the vignette");

    Ref<PostProcessingProfile> smoothed = NewProfile();
    smoothed->antialiasing->set_enabled(true);
    if (Processed(behaviour, smoothed, grey) != flat)
        FinishRun(9, "FXAA changed a flat frame");
    // With FXAA on, the uber pass draws into a temporary target first: the smooth vignette comes through
    // FXAA as it was; grain and dithering go into the FXAA pass.
    smoothed->vignette->set_settings(vignette);
    smoothed->vignette->set_enabled(true);
    if (Processed(behaviour, smoothed, grey) != dark)
        FinishRun(14, "the vignette did not come through FXAA unchanged");
    smoothed->vignette->set_enabled(false);
    smoothed->grain->set_enabled(true);
    if (Processed(behaviour, smoothed, grey) == flat)
        FinishRun(15, "grain did not reach the FXAA pass");

    // The temporal resolve on the device, its device check passed by (this engine reports no motion
    // vectors, so the stack never runs it): a flat frame comes through it unchanged, and the history
    // starts afresh at the source's size when that changes.
    Ref<PostProcessingProfile> temporal = NewProfile();
    temporal->antialiasing->set_enabled(true);
    AntialiasingModel::Settings antialiasing = temporal->antialiasing->get_settings();
    antialiasing.method = AntialiasingModel::Method::Taa;
    temporal->antialiasing->set_settings(antialiasing);
    behaviour->profile = temporal;
    behaviour->OnPreCull();
    Ref<TaaComponent> taa = behaviour->get_taaComponent();
    Ref<QuarnEngine::RenderTexture> resolved = NewFrameTarget();
    taa->Render(grey, resolved);
    if (ReadFrame(resolved) != flat || !taa->get_history() || taa->get_history()->get_width() != kFrameWidth)
        FinishRun(16, "the temporal resolve changed a flat frame or kept no history of its size");
    Ref<QuarnEngine::RenderTexture> small = NewFrameTarget(kFrameWidth / 2, kFrameHeight / 2);
    Ref<QuarnEngine::RenderTexture> smallResolved = NewFrameTarget(kFrameWidth / 2, kFrameHeight / 2);
    taa->Render(small, smallResolved);
    if (taa->get_history()->get_width() != kFrameWidth / 2 || taa->get_history()->get_height() != kFrameHeight / 2)
        FinishRun(17, "the history did not start afresh at the new size");

    // Grain and dithering, seeded: the frame the second run writes must be this one byte for byte.
    Ref<PostProcessingProfile> noisy = NewProfile();
    noisy->grain->set_enabled(true);
    noisy->dithering->set_enabled(true);
    QuarnEngine::Random::InitState(280);
    const std::vector<uint8_t> noise = Processed(behaviour, noisy, grey);
    if (noise == flat)
        FinishRun(12, "grain and dithering left the frame unchanged");
    const char* out = getenv("QUARN_POSTFX_NOISE_FRAME");
    if (out != nullptr)
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(noise.data()),
                                                   static_cast<std::streamsize>(noise.size()));
    FinishRun(0);
}

[[noreturn]] void RunTheEffectsAndExit()
{
    NameRun("post-processing effects");
    const std::string script = MakeRunFolder("-post-processing without-profile") + "/clicks.txt";
    std::ofstream(script) << "click " << kSampleLevelToggle << "\nclick " << kSampleLevelStart << "\nwait 100000\n";
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100000", "-buildscript", script},
                               .loadFirstScene = &DrawTheEffectsAndExit});
}
} // namespace

TEST(SamplePostProcessing, BloomVignetteFxaaGrainAndDitheringDrawTheirFramesOnTheDevice)
{
    // A folder the parent makes and names to the death tests' children (which run this body again, so
    // they take the inherited name rather than making one).
    if (getenv("QUARN_POSTFX_NOISE_FOLDER") == nullptr)
    {
        char made[] = "/tmp/quarn-postfx-noise-XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        setenv("QUARN_POSTFX_NOISE_FOLDER", made, 1);
    }
    const std::string folder = getenv("QUARN_POSTFX_NOISE_FOLDER");
    std::string frames[2];
    for (int run = 0; run < 2; ++run)
    {
        // No process number in the name: the death test's child is a process of its own.
        frames[run] = folder + "/postfx-noise-" + std::to_string(run) + ".bin";
        setenv("QUARN_POSTFX_NOISE_FRAME", frames[run].c_str(), 1);
        EXPECT_EXIT(RunTheEffectsAndExit(), testing::ExitedWithCode(0), "");
    }
    unsetenv("QUARN_POSTFX_NOISE_FRAME");
    unsetenv("QUARN_POSTFX_NOISE_FOLDER");
    const std::string first = ReadFileBytes(frames[0]);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == ReadFileBytes(frames[1])) << "two runs drew different grain and dithering";
    std::remove(frames[0].c_str());
    std::remove(frames[1].c_str());
    rmdir(folder.c_str());
}

// In process: the command-buffer effects on scenes of ours, built beside the level (far from its view)
// and drawn by a camera of their own into a target through the frame loop, with profiles of ours.
namespace
{
using QuarnEngine::Vector3;
// Where the test scenes stand, far outside the level camera's view.
const Vector3 kSceneOrigin{0.0f, 0.0f, -500.0f};

Ref<QuarnEngine::GameObject> NewObject(const char* name)
{
    return ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
}

// A one-sided quad of the corners (counter-clockwise seen from its front) with the material.
Ref<QuarnEngine::GameObject> NewQuad(const char* name, const Vector3 (&corners)[4], const Ref<QuarnEngine::Material>& material)
{
    Ref<QuarnEngine::GameObject> quad = NewObject(name);
    Ref<System::Array<Vector3>> vertices = System::Array<Vector3>::New(4);
    for (int i = 0; i < 4; ++i)
        (*vertices)[i] = corners[i];
    Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(6);
    const int32_t order[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i)
        (*indices)[i] = order[i];
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    mesh->set_vertices(vertices);
    mesh->SetIndices(indices, QuarnEngine::MeshTopology::Triangles, 0);
    mesh->RecalculateNormals();
    quad->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
    quad->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(material);
    return quad;
}

// A perspective camera at the position looking along +z into a frame target of its own, clearing to
// black, on the rendering path, with the behaviour and the profile.
struct SceneCamera
{
    Ref<QuarnEngine::GameObject> object;
    Ref<QuarnEngine::Camera> camera;
    Ref<QuarnEngine::RenderTexture> target;
    Ref<PostProcessing::PostProcessingBehaviour> behaviour;
};

SceneCamera NewSceneCamera(const Vector3& position, int32_t renderingPath, const Ref<PostProcessing::PostProcessingProfile>& profile)
{
    SceneCamera scene;
    scene.object = NewObject("Effects Camera");
    scene.object->get_transform()->set_position(position);
    scene.camera = scene.object->AddComponent<QuarnEngine::Camera>();
    scene.camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    scene.camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    scene.camera->set_nearClipPlane(0.3f);
    scene.camera->set_farClipPlane(100.0f);
    scene.camera->set_fieldOfView(60.0f);
    Camera& native = *static_cast<Camera*>(scene.camera->GetCachedPtr());
    native.SetRenderingPath(renderingPath);
    native.SetAllowHDR(false);
    // A camera's own target has a depth buffer, as the screen has: the deferred path draws its depth there.
    scene.target = NewFrameTarget(kFrameWidth, kFrameHeight, 24);
    scene.camera->set_targetTexture(scene.target);
    scene.behaviour = scene.object->AddComponent<PostProcessing::PostProcessingBehaviour>();
    scene.behaviour->profile = profile;
    return scene;
}

Ref<QuarnEngine::Material> DiffuseMaterial()
{
    Ref<QuarnEngine::Shader> shader = QuarnEngine::Shader::Find(System::String::FromUtf8("Diffuse"));
    if (!shader)
        FinishRun(20, "no \"Diffuse\" shader in the data");
    Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(shader);
    material->SetColor(System::String::FromUtf8("_Color"), QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    return material;
}

// The channel (0 red) at pixel (x, y) from the bottom left of an RGBA8 frame.
int Channel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y, int c)
{
    return pixels[static_cast<size_t>((y * kFrameWidth + x) * 4 + c)];
}

// The target after two more frames of the loop.
std::vector<uint8_t> Drawn(SteppedFrames& frames, const SceneCamera& scene)
{
    frames.Step(2);
    return ReadFrame(scene.target);
}

// Two planes meeting at a right angle, seen down the crease's normal: a floor and a back wall whose
// crease runs across the frame at mid height. Occlusion darkens the floor near the crease against the
// floor far from it; without occlusion both are the same.
void CheckOcclusion(SteppedFrames& frames)
{
    using namespace PostProcessing;
    const Vector3 o = kSceneOrigin;
    Ref<QuarnEngine::Material> material = DiffuseMaterial();
    const Vector3 floor[4] = {{o.x - 20, o.y - 1, o.z}, {o.x - 20, o.y - 1, o.z + 6},
                              {o.x + 20, o.y - 1, o.z + 6}, {o.x + 20, o.y - 1, o.z}};
    const Vector3 wall[4] = {{o.x - 20, o.y - 1, o.z + 6}, {o.x - 20, o.y + 20, o.z + 6},
                             {o.x + 20, o.y + 20, o.z + 6}, {o.x + 20, o.y - 1, o.z + 6}};
    Ref<QuarnEngine::GameObject> floorQuad = NewQuad("Floor", floor, material);
    Ref<QuarnEngine::GameObject> wallQuad = NewQuad("Wall", wall, material);
    Ref<PostProcessingProfile> profile = NewProfile();
    AmbientOcclusionModel::Settings occlusion = profile->ambientOcclusion->get_settings();
    occlusion.intensity = 1.0f;
    occlusion.radius = 0.3f;
    occlusion.downsampling = false;
    profile->ambientOcclusion->set_settings(occlusion);
    SceneCamera scene = NewSceneCamera(Vector3{o.x, o.y + 1.0f, o.z - 1.0f}, kRenderingPathDeferredShading, profile);
    scene.object->get_transform()->LookAt(Vector3{o.x, o.y - 1.0f, o.z + 6.0f});
    const std::vector<uint8_t> plain = Drawn(frames, scene);
    profile->ambientOcclusion->set_enabled(true);
    const std::vector<uint8_t> occluded = Drawn(frames, scene);
    // The crease at the frame's centre row; the floor below it, its near end at the bottom.
    const int32_t x = kFrameWidth / 2;
    const int32_t nearCrease = kFrameHeight / 2 - 3;
    const int32_t farFromCrease = 4;
    fprintf(stderr, "occlusion off: near %d, far %d; on: near %d, far %d\n", Channel(plain, x, nearCrease, 0),
            Channel(plain, x, farFromCrease, 0), Channel(occluded, x, nearCrease, 0), Channel(occluded, x, farFromCrease, 0));
    if (Channel(plain, x, farFromCrease, 0) < 16)
        FinishRun(21, "the floor is not lit");
    if (std::abs(Channel(plain, x, nearCrease, 0) - Channel(plain, x, farFromCrease, 0)) > 1)
        FinishRun(22, "without occlusion the floor near the crease differs from the floor far from it");
    if (Channel(occluded, x, nearCrease, 0) >= Channel(occluded, x, farFromCrease, 0) - 8)
        FinishRun(23, "with occlusion the floor near the crease is not darker than far from it");
    QuarnEngine::Object::DestroyImmediate(scene.object);
    QuarnEngine::Object::DestroyImmediate(floorQuad);
    QuarnEngine::Object::DestroyImmediate(wallQuad);
    QuarnEngine::Object::DestroyImmediate(scene.target);
}

// A wall facing the camera at a known eye depth on the deferred path: with the scene's linear fog the
// frame is the unfogged one mixed towards the fog colour by the depth's fog factor, the colour
// linearised first in linear colour space.
void CheckFog(SteppedFrames& frames)
{
    using namespace PostProcessing;
    const Vector3 o = kSceneOrigin + Vector3{0.0f, 100.0f, 0.0f};
    constexpr float kDepth = 10.0f;
    constexpr float kStart = 4.0f;
    constexpr float kEnd = 16.0f;
    const Vector3 wall[4] = {{o.x - 40, o.y - 40, o.z + kDepth}, {o.x - 40, o.y + 40, o.z + kDepth},
                             {o.x + 40, o.y + 40, o.z + kDepth}, {o.x + 40, o.y - 40, o.z + kDepth}};
    Ref<QuarnEngine::GameObject> wallQuad = NewQuad("Fogged Wall", wall, DiffuseMaterial());
    RenderSettings& settings = *GetRenderSettingsPtr();
    const ColorRGBAf fogColour(0.2f, 0.6f, 0.9f, 1.0f);
    settings.SetFogColor(fogColour);
    settings.SetFogMode(FogMode::kLinear);
    settings.SetLinearFogDistances(kStart, kEnd);
    Ref<PostProcessingProfile> profile = NewProfile();
    SceneCamera scene = NewSceneCamera(o, kRenderingPathDeferredShading, profile);
    const std::vector<uint8_t> plain = Drawn(frames, scene);
    settings.SetFogEnabled(true);
    profile->fog->set_enabled(true);
    const std::vector<uint8_t> fogged = Drawn(frames, scene);
    settings.SetFogEnabled(false);
    const bool linear = GraphicsUtils::get_isLinearColorSpace();
    const double f = (kEnd - kDepth) / (kEnd - kStart);
    const float colour[3] = {fogColour.r, fogColour.g, fogColour.b};
    int worst = 0;
    for (const int32_t p : {0, kFrameWidth / 2, kFrameWidth - 1})
        for (int c = 0; c < 3; ++c)
        {
            const int32_t y = p * kFrameHeight / kFrameWidth;
            const double unfogged = Channel(plain, p, y, c) / 255.0;
            // In linear colour space the frame holds linear values and the fog colour is linearised.
            const double fog = linear ? SrgbToLinear(colour[c]) : colour[c];
            const int expected = static_cast<int>(std::lround((fog + (unfogged - fog) * f) * 255.0));
            worst = std::max(worst, std::abs(Channel(fogged, p, y, c) - expected));
            fprintf(stderr, "fog at (%d, %d) channel %d: %d, expected %d (unfogged %d)\n", p, y, c,
                    Channel(fogged, p, y, c), expected, Channel(plain, p, y, c));
        }
    if (worst > 2)
        FinishRun(24, "a fogged pixel is farther than 2/255 from the colour of the render settings");
    QuarnEngine::Object::DestroyImmediate(scene.object);
    QuarnEngine::Object::DestroyImmediate(wallQuad);
    QuarnEngine::Object::DestroyImmediate(scene.target);
}

// A square moving right across a still background in the motion-vector view, the source hidden and
// the arrows off: the square shows the colour the view gives motion to the right (red), the background
// no motion colour at all.
void CheckMotionView(SteppedFrames& frames)
{
    using namespace PostProcessing;
    const Vector3 o = kSceneOrigin + Vector3{0.0f, 200.0f, 0.0f};
    const Vector3 square[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    Ref<QuarnEngine::GameObject> mover = NewQuad("Mover", square, DiffuseMaterial());
    Ref<PostProcessingProfile> profile = NewProfile();
    DebugViewsModel::Settings views = profile->debugViews->get_settings();
    views.mode = DebugViewsModel::Mode::MotionVectors;
    views.motionVectors.sourceOpacity = 0.0f;
    views.motionVectors.motionImageOpacity = 1.0f;
    views.motionVectors.motionImageAmplitude = 100.0f;
    views.motionVectors.motionVectorsOpacity = 0.0f;
    profile->debugViews->set_settings(views);
    SceneCamera scene = NewSceneCamera(o, kRenderingPathForward, profile);
    float x = -3.0f;
    std::vector<uint8_t> view;
    for (int i = 0; i < 4; ++i)
    {
        x += 0.5f;
        mover->get_transform()->set_position(o + Vector3{x, 0.0f, 10.0f});
        frames.Step();
    }
    view = ReadFrame(scene.target);
    // The square's centre on screen: the camera's projection of the square's position.
    const QuarnEngine::Vector3 centre = scene.camera->WorldToScreenPoint(o + Vector3{x, 0.0f, 10.0f});
    const int32_t cx = static_cast<int32_t>(centre.x);
    const int32_t cy = static_cast<int32_t>(centre.y);
    fprintf(stderr, "motion view at the square (%d, %d): %d %d %d; background: %d %d %d\n", cx, cy,
            Channel(view, cx, cy, 0), Channel(view, cx, cy, 1), Channel(view, cx, cy, 2), Channel(view, 4, 4, 0),
            Channel(view, 4, 4, 1), Channel(view, 4, 4, 2));
    if (Channel(view, cx, cy, 0) < 253 || Channel(view, cx, cy, 1) > 2 || Channel(view, cx, cy, 2) > 2)
        FinishRun(25, "the square moving right is not the view's colour for motion to the right");
    for (const int32_t p : {4, kFrameWidth - 5})
        for (int c = 0; c < 3; ++c)
            if (Channel(view, p, 4, c) > 2 || Channel(view, p, kFrameHeight - 5, c) > 2)
                FinishRun(26, "the still background shows motion colour");
    QuarnEngine::Object::DestroyImmediate(scene.object);
    QuarnEngine::Object::DestroyImmediate(mover);
    QuarnEngine::Object::DestroyImmediate(scene.target);
}

void DrawTheCommandBufferEffectsAndExit()
{
    LoadFirstScene();
    SteppedFrames frames(0.02, &ProcessTouchTable);
    for (int i = 0; i < 300 && !ScriptOn<PostProcessing::PostProcessingBehaviour>("Main Camera"); ++i)
        frames.Step();
    frames.Step(10);
    const char* scene = getenv("QUARN_POSTFX_SCENE");
    const std::string which = scene != nullptr ? scene : "";
    if (which == "occlusion")
        CheckOcclusion(frames);
    else if (which == "fog")
        CheckFog(frames);
    else if (which == "motion")
        CheckMotionView(frames);
    else
        FinishRun(19, "no test scene named");
    FinishRun(0);
}

[[noreturn]] void RunTheCommandBufferEffectsAndExit(const char* scene)
{
    setenv("QUARN_POSTFX_SCENE", scene, 1);
    NameRun("post-processing command-buffer effects");
    const std::string script = MakeRunFolder("-post-processing without-profile") + "/clicks.txt";
    std::ofstream(script) << "click " << kSampleLevelToggle << "\nclick " << kSampleLevelStart << "\nwait 100000\n";
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100000", "-buildscript", script},
                               .loadFirstScene = &DrawTheCommandBufferEffectsAndExit});
}
} // namespace

TEST(SamplePostProcessing, OcclusionDarkensACreaseOnlyWhenOn)
{
    EXPECT_EXIT(RunTheCommandBufferEffectsAndExit("occlusion"), testing::ExitedWithCode(0), "");
}

TEST(SamplePostProcessing, DeferredFogMatchesTheRenderSettingsWithinTwoLevels)
{
    EXPECT_EXIT(RunTheCommandBufferEffectsAndExit("fog"), testing::ExitedWithCode(0), "");
}

TEST(SamplePostProcessing, TheMotionViewColoursAnObjectMovingRightAndLeavesTheStillBackgroundBlank)
{
    EXPECT_EXIT(RunTheCommandBufferEffectsAndExit("motion"), testing::ExitedWithCode(0), "");
}
} // namespace PostProcessingPlayerTests

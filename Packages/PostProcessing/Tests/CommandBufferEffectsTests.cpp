// The command-buffer effects: which buffer the behaviour's table attaches at which camera event for a
// rendering path, settings and model state; and what each effect records: ambient occlusion's sources,
// targets, composites and fog keywords, the reflections' trace size, mip chain and clip information,
// motion blur's tiles and loops and frame blending's empty history, and the debug views' grid and the
// interrupt they cause.
#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/CommandBuffers/RenderingCommandPayloads.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace PostProcessingTests
{
namespace
{
using namespace PostProcessing;
using QuarnEngine::DepthTextureMode;
using QuarnEngine::Rendering::CommandBuffer;
using ScriptRuntime::Ref;
using Kind = RenderingCommandType;

// One recorded command: its kind and payload bytes' offset in the stream.
struct Command
{
    Kind kind;
    // Measured from the start of the command data and already aligned, so the payload can be
    // copied straight from it.
    size_t offset;
};

// Reads the native pointer held in the script object. It is null once the buffer is released,
// which the occlusion test uses to see that a detached buffer was freed.
RenderingCommandBuffer* NativeOf(const Ref<CommandBuffer>& buffer)
{
    return ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}

// Decodes the raw stream by repeating the layout it was written with: a four-byte kind on a
// four-byte boundary, padding up to the payload's alignment, then the payload. Nothing marks where
// a command starts, so one wrong size or alignment misreads all that follow.
std::vector<Command> Walk(const RenderingCommandBuffer& buffer)
{
    std::vector<Command> out;
    const uint8_t* data = buffer.GetCommands().GetData();
    size_t position = 0;
    while (position < buffer.GetCommands().GetUsed())
    {
        // Payload sizes need not be multiples of four, so the next kind starts at the next
        // boundary: a payload ending at 13 puts it at 16.
        position = (position + 3) & ~size_t(3);
        int32_t kind = 0;
        memcpy(&kind, data + position, 4);
        position += 4;
        const size_t alignment = RenderingCommandAlignment(static_cast<Kind>(kind));
        // The mask trick needs a power-of-two alignment. With alignment 8, a kind at 0 moves the
        // position to 4 and its payload starts at 8.
        position = (position + alignment - 1) & ~(alignment - 1);
        out.push_back({static_cast<Kind>(kind), position});
        // The size function is also given the payload bytes, so it must be called only once the
        // position has been aligned to them.
        position += RenderingCommandPayloadSize(static_cast<Kind>(kind), data + position);
    }
    return out;
}

// Collects the payloads of one kind in recording order. The caller must pair Payload with the
// matching kind, since the bytes are copied without any check; a buffer without a native side
// gives an empty list.
template <class Payload> std::vector<Payload> All(const Ref<CommandBuffer>& buffer, Kind kind)
{
    std::vector<Payload> out;
    const RenderingCommandBuffer* native = NativeOf(buffer);
    if (native == nullptr)
        return out;
    for (const Command& command : Walk(*native))
        if (command.kind == kind)
        {
            Payload payload;
            // Copied out rather than cast in place, so the result does not point into the buffer,
            // which the next frame may refill.
            memcpy(&payload, native->GetCommands().GetData() + command.offset, sizeof(payload));
            out.push_back(payload);
        }
    return out;
}

// Gives the shader pass of each blit in recording order, so one comparison checks the steps, their
// order and that there are no extra ones. A plain copy shows up as pass -1.
std::vector<int32_t> BlitPasses(const Ref<CommandBuffer>& buffer)
{
    std::vector<int32_t> passes;
    for (const auto& blit : All<RenderingCommandPayload::Blit>(buffer, Kind::Blit))
        passes.push_back(blit.shaderPass);
    return passes;
}

// Commands store property ids, not names, so a name has to go through the same mapping before it
// can be compared.
int32_t Id(const char* name)
{
    return QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(name));
}

// The temporary of that name (its last request).
RenderingCommandPayload::GetTemporaryRT Temporary(const Ref<CommandBuffer>& buffer, const char* name)
{
    RenderingCommandPayload::GetTemporaryRT found{};
    // Stays -1 when the name was never requested; the mip count in the reflection test relies on
    // this marker.
    found.nameID = -1;
    for (const auto& request : All<RenderingCommandPayload::GetTemporaryRT>(buffer, Kind::GetTemporaryRT))
        if (request.nameID == Id(name))
            found = request;
    return found;
}

// Returns the last value recorded under that name.
float GlobalFloat(const Ref<CommandBuffer>& buffer, const char* name)
{
    // NaN equals nothing, so a global that was never set fails even a comparison with 0.
    float value = std::numeric_limits<float>::quiet_NaN();
    for (const auto& set : All<RenderingCommandPayload::SetGlobalFloat>(buffer, Kind::SetGlobalFloat))
        if (set.nameID == Id(name))
            value = set.value;
    return value;
}

// The behaviour on a camera drawing into a target of its own, with every effect shader present.
class CommandBufferEffectsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    CommandBufferEffectsTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The caps are shared by the whole process, so they are copied before the change and put
        // back in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        // Lets the deferred cases run whatever the device of the test machine supports.
        GetGraphicsCaps().m_SupportsDeferredShading = true;
        m_Managers.Create(1.0 / 60.0);
        for (const char* name : {ShaderNames::kAmbientOcclusionShader, ShaderNames::kScreenSpaceReflectionShader,
                                 ShaderNames::kFogShader, ShaderNames::kMotionBlurShader, ShaderNames::kDebugViewsShader,
                                 ShaderNames::kBlit, ShaderNames::kUberShader})
        {
            ::Shader* shader = Object::Produce<::Shader>();
            // The tests ask the material factory for materials by shader name, so each of these
            // empty shaders must carry its exact name.
            shader->SetName(name);
            Keep(shader);
        }
        m_RenderSettings = Object::Produce<::RenderSettings>();
        m_RenderSettings->Reset();
        Keep(m_RenderSettings);
        // Remembers what the slot held before, so that later tests get it back.
        m_PreviousRenderSettings = GetManagerPtrFromContext(kRenderSettingsSlot);
        SetManagerInContext(kRenderSettingsSlot, m_RenderSettings);
        Ref<QuarnEngine::GameObject> holder = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Camera"));
        m_Camera = holder->AddComponent<QuarnEngine::Camera>();
        // Both sides are odd, so halving shows the rounding: 65 x 33 must give 32 x 16, not 33 x
        // 17.
        UseTarget(65, 33);
        m_Behaviour = holder->AddComponent<PostProcessingBehaviour>();
        m_Profile = ScriptRuntime::Cast<PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
        // Models belong to the profile, so tests change m_Profile and the behaviour sees it on the
        // next Frame.
        m_Behaviour->profile = m_Profile;
    }
    void TearDown() override
    {
        // Runs first, while the camera, profile and managers that the behaviour works with still
        // exist.
        m_Behaviour->OnDisable();
        m_Behaviour = nullptr;
        // The camera lets go of the texture before it is destroyed on the next line.
        m_Camera->set_targetTexture(nullptr);
        QuarnEngine::Object::DestroyImmediate(m_Target);
        QuarnEngine::Object::DestroyImmediate(m_Profile);
        m_Target = nullptr;
        m_Profile = nullptr;
        m_Camera = nullptr;
        // The slot is restored before the managers are destroyed, and the base fixture goes last
        // because SetUp started it first.
        SetManagerInContext(kRenderSettingsSlot, m_PreviousRenderSettings);
        m_Managers.Destroy();
        GetGraphicsCaps() = m_SavedCaps;
        ScriptAPIFixture::TearDown();
    }
    // Swaps the camera's target for one of the given size. The new size reaches the effects only
    // through the next Frame.
    void UseTarget(int32_t width, int32_t height)
    {
        m_Camera->set_targetTexture(nullptr);
        // The first call, from SetUp, has no earlier target to destroy.
        if (m_Target)
            QuarnEngine::Object::DestroyImmediate(m_Target);
        m_Target = ScriptRuntime::New<QuarnEngine::RenderTexture>(width, height, 0);
        m_Camera->set_targetTexture(m_Target);
    }
    ::Camera& NativeCamera() { return GetNativeOfScriptObject<::Camera>(m_Camera.Get()); }
    // Always selects the deferred path; the argument only switches HDR, so Deferred(false) means
    // deferred without HDR, not forward.
    void Deferred(bool hdr)
    {
        NativeCamera().SetRenderingPath(kRenderingPathDeferredShading);
        NativeCamera().SetAllowHDR(hdr);
    }
    // Calls the behaviour's camera callbacks in the order a camera would, without rendering. The
    // buffers stay attached afterwards, so tests can read what was recorded.
    void Frame()
    {
        m_Behaviour->OnPreCull();
        m_Behaviour->OnPreRender();
        m_Behaviour->OnPostRender();
    }
    void TurnOn(const Ref<PostProcessingModel>& model) { model->set_enabled(true); }
    // The buffer and event of the effect at that list index (0 debug views, 1 occlusion, 2 reflections,
    // 3 fog, 4 motion blur).
    Ref<CommandBuffer> Buffer(int32_t index) { return m_Behaviour->GetAttachedBuffer(index); }
    // Gives -1 when the effect has no buffer attached.
    int32_t Event(int32_t index) { return m_Behaviour->GetAttachedEvent(index); }

    GraphicsCaps m_SavedCaps;
    LoopTestManagers m_Managers;
    ::RenderSettings* m_RenderSettings = nullptr;
    Object* m_PreviousRenderSettings = nullptr;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::RenderTexture> m_Target;
    Ref<PostProcessingBehaviour> m_Behaviour;
    Ref<PostProcessingProfile> m_Profile;
};

// These must follow the order of the behaviour's effect list; reordering that list makes the tests
// look at the wrong effect.
constexpr int32_t kDebug = 0, kOcclusion = 1, kReflection = 2, kFog = 3, kMotionBlur = 4;
} // namespace

// Turning occlusion on and off attaches and detaches one buffer; ambient-only on the deferred HDR path
// moves it to before reflections (the old one detached and released); intensity 0 leaves none.
TEST_F(CommandBufferEffectsTest, OcclusionAttachesOneBufferAndAmbientOnlyMovesItBeforeReflections)
{
    TurnOn(m_Profile->ambientOcclusion);
    Frame();
    ASSERT_EQ(m_Behaviour->get_commandBufferCount(), 1);
    EXPECT_EQ(Event(kOcclusion), CameraEvents::kBeforeImageEffectsOpaque);
    // Holding this reference keeps the script object alive after the behaviour drops it, so the
    // address cannot be reused and the later identity checks mean something.
    const Ref<CommandBuffer> first = Buffer(kOcclusion);
    Frame();
    EXPECT_EQ(Buffer(kOcclusion).Get(), first.Get()) << "refilled, not replaced";

    Deferred(true);
    // The settings are a local copy, so a change counts only after set_settings writes it back.
    AmbientOcclusionModel::Settings settings = m_Profile->ambientOcclusion->get_settings();
    settings.ambientOnly = true;
    m_Profile->ambientOcclusion->set_settings(settings);
    // The path, HDR and ambient-only changes all land in this one frame, which must detach the old
    // buffer and attach the new one without leaving two.
    Frame();
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 1);
    EXPECT_EQ(Event(kOcclusion), CameraEvents::kBeforeReflections);
    EXPECT_NE(Buffer(kOcclusion).Get(), first.Get());
    EXPECT_EQ(NativeOf(first), nullptr) << "the old buffer is released";

    // The model stays enabled here, so the zero intensity alone must detach the buffer.
    settings.intensity = 0.0f;
    m_Profile->ambientOcclusion->set_settings(settings);
    Frame();
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 0);
    settings.intensity = 1.0f;
    m_Profile->ambientOcclusion->set_settings(settings);
    Frame();
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 1);
    // The intensity is 1 again, so this time only the enabled flag can remove the buffer.
    m_Profile->ambientOcclusion->set_enabled(false);
    Frame();
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 0);
}

// Reflections and fog work only on the deferred path, fog only with scene fog; motion blur with no
// frame blending and no motion vectors does nothing.
TEST_F(CommandBufferEffectsTest, PathFogAndDeviceDecideWhichEffectsAttachABuffer)
{
    TurnOn(m_Profile->screenSpaceReflection);
    TurnOn(m_Profile->fog);
    TurnOn(m_Profile->motionBlur);
    m_RenderSettings->SetFogEnabled(true);
    struct Case
    {
        const char* what;
        bool deferred;
        bool fog;
        int32_t reflectionEvent;
        int32_t fogEvent;
    };
    const Case cases[] = {
        {"forward with scene fog", false, true, -1, -1},
        {"deferred without scene fog", true, false, CameraEvents::kAfterFinalPass, -1},
        {"deferred with scene fog", true, true, CameraEvents::kAfterFinalPass, CameraEvents::kAfterImageEffectsOpaque},
    };
    // The rows share one behaviour, so each also checks the change from the row before: the second
    // attaches reflections, and the third adds fog beside them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NativeCamera().SetRenderingPath(c.deferred ? kRenderingPathDeferredShading : kRenderingPathForward);
        m_RenderSettings->SetFogEnabled(c.fog);
        Frame();
        EXPECT_EQ(Event(kReflection), c.reflectionEvent);
        EXPECT_EQ(Event(kFog), c.fogEvent);
        EXPECT_EQ(Event(kMotionBlur), -1) << "no frame blending and no motion vectors";
    }
}

// Forward occlusion reads the depth-normals texture, or with high precision the depth texture too; a
// downsampled first target is half size (truncated), the blurs full size; scene fog reaches the shader
// on forward paths only.
TEST_F(CommandBufferEffectsTest, ForwardOcclusionSourcesTargetsAndFogKeywords)
{
    TurnOn(m_Profile->ambientOcclusion);
    m_RenderSettings->SetFogEnabled(true);
    m_RenderSettings->SetFogMode(FogMode::kLinear);
    // Clears the mask so that the flag checked after the frame must come from the effect's
    // request.
    m_Camera->set_depthTextureMode(DepthTextureMode::None);
    Frame();
    const Ref<AmbientOcclusionComponent> occlusion = m_Behaviour->get_ambientOcclusionComponent();
    EXPECT_EQ(occlusion->get_occlusionSource(), AmbientOcclusionComponent::OcclusionSource::DepthNormalsTexture);
    EXPECT_EQ(m_Camera->get_depthTextureMode(), DepthTextureMode::DepthNormals);
    const Ref<CommandBuffer> buffer = Buffer(kOcclusion);
    // The first pass follows the source: 1 for depth-normals, 0 for depth in high precision, and 2
    // on the deferred path in the next test. The first blur changes with the path too, from 3 to
    // 4.
    EXPECT_EQ(BlitPasses(buffer), (std::vector<int32_t>{1, 3, 5, 0, 6})) << "estimate, blurs, copy, composite";
    const auto first = Temporary(buffer, ShaderNames::kOcclusionTexture1);
    // 65 / 2 and 33 / 2 in whole numbers.
    EXPECT_EQ(first.desc.width, 32);
    EXPECT_EQ(first.desc.height, 16);
    for (const char* name : {ShaderNames::kOcclusionTexture2, ShaderNames::kOcclusionTexture})
    {
        EXPECT_EQ(Temporary(buffer, name).desc.width, 65) << name;
        EXPECT_EQ(Temporary(buffer, name).desc.height, 33) << name;
    }
    // The same reference is checked again after the path change below, so the test relies on the
    // factory returning one material per shader name.
    Ref<QuarnEngine::Material> material =
        m_Behaviour->get_ambientOcclusionComponent()->context->materialFactory->Get(
            System::String::FromUtf8(ShaderNames::kAmbientOcclusionShader));
    EXPECT_TRUE(material->IsKeywordEnabled(System::String::FromUtf8(ShaderNames::kFogLinear)));
    EXPECT_FALSE(material->IsKeywordEnabled(System::String::FromUtf8(ShaderNames::kFogOff)));

    AmbientOcclusionModel::Settings settings = m_Profile->ambientOcclusion->get_settings();
    settings.highPrecision = true;
    m_Profile->ambientOcclusion->set_settings(settings);
    Frame();
    EXPECT_EQ(occlusion->get_occlusionSource(), AmbientOcclusionComponent::OcclusionSource::DepthTexture);
    // A mask with the bits of both textures, hence the cast from a number.
    EXPECT_EQ(m_Camera->get_depthTextureMode(), static_cast<DepthTextureMode>(3));
    // Only the first entry names the source, because a pass 0 also appears later in the list as
    // the copy.
    EXPECT_EQ(BlitPasses(Buffer(kOcclusion)).front(), 0);

    // Scene fog is still on, so the switch to the fog-off keyword comes from the path alone.
    Deferred(false);
    Frame();
    EXPECT_TRUE(material->IsKeywordEnabled(System::String::FromUtf8(ShaderNames::kFogOff)));
    EXPECT_FALSE(material->IsKeywordEnabled(System::String::FromUtf8(ShaderNames::kFogLinear)));
}

// Deferred HDR ambient-only draws the quad through pass 7 into two targets; without HDR it falls back
// to the composite of pass 6.
TEST_F(CommandBufferEffectsTest, DeferredAmbientOnlyWritesThroughPass7AndWithoutHdrFallsBackToPass6)
{
    TurnOn(m_Profile->ambientOcclusion);
    AmbientOcclusionModel::Settings settings = m_Profile->ambientOcclusion->get_settings();
    settings.ambientOnly = true;
    m_Profile->ambientOcclusion->set_settings(settings);
    Deferred(true);
    Frame();
    Ref<CommandBuffer> buffer = Buffer(kOcclusion);
    const auto draws = All<RenderingCommandPayload::DrawMesh>(buffer, Kind::DrawMesh);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].shaderPass, 7);
    const auto targets = All<RenderingCommandPayload::SetRTBuffers>(buffer, Kind::SetRTBuffers);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].colorCount, 2);
    // The list stops after the blurs: the quad draw does the compositing, so there is no copy and
    // no pass 6.
    EXPECT_EQ(BlitPasses(buffer), (std::vector<int32_t>{2, 4, 5}));

    Deferred(false);
    Frame();
    // Fetched again because moving to another camera event replaces the buffer, and the old one is
    // released.
    buffer = Buffer(kOcclusion);
    EXPECT_EQ(Event(kOcclusion), CameraEvents::kBeforeImageEffectsOpaque);
    EXPECT_TRUE(All<RenderingCommandPayload::DrawMesh>(buffer, Kind::DrawMesh).empty());
    EXPECT_EQ(BlitPasses(buffer), (std::vector<int32_t>{2, 4, 5, 0, 6}));
}

// Quality 0 traces at full size, 2 and any other value at half (truncated); the mip chain has five
// levels on the smallest screen; an infinite far plane gives (near, -1, 1).
TEST_F(CommandBufferEffectsTest, ReflectionTraceSizeMipChainAndClipInformation)
{
    using Quality = ScreenSpaceReflectionModel::ReflectionQuality;
    EXPECT_EQ(ScreenSpaceReflectionComponent::Downsample(Quality::High), 1);
    EXPECT_EQ(ScreenSpaceReflectionComponent::Downsample(Quality::Low), 2);
    // A value other than the two named ones, as a stored profile might hold, must still give a
    // valid divisor.
    EXPECT_EQ(ScreenSpaceReflectionComponent::Downsample(static_cast<Quality>(1)), 2);
    const QuarnEngine::Vector4 infinite =
        ScreenSpaceReflectionComponent::ClipInfo(0.3f, std::numeric_limits<float>::infinity());
    // The finite form would give infinities here. Dividing its three terms by the far distance
    // gives near, -1 and 1 in the limit, so the ratios the finite form encodes are kept.
    EXPECT_EQ(infinite, (QuarnEngine::Vector4{0.3f, -1.0f, 1.0f, 0.0f}));
    const QuarnEngine::Vector4 finite = ScreenSpaceReflectionComponent::ClipInfo(0.5f, 100.0f);
    // The terms are near * far, near - far and far: 0.5 * 100 = 50, 0.5 - 100 = -99.5, and 100.
    EXPECT_EQ(finite, (QuarnEngine::Vector4{50.0f, -99.5f, 100.0f, 0.0f}));

    TurnOn(m_Profile->screenSpaceReflection);
    // Needed because reflections attach nothing on the forward path.
    Deferred(false);
    UseTarget(3, 3);
    Frame();
    const Ref<CommandBuffer> buffer = Buffer(kReflection);
    int32_t mips = 0;
    // Looks past the fifth level, so a chain that is too long fails as well as one that is too
    // short.
    for (int32_t i = 0; i < 8; ++i)
        if (Temporary(buffer, (std::string(ShaderNames::kReflectionTexturePrefix) + std::to_string(i)).c_str())
                .nameID != -1)
            ++mips;
    EXPECT_EQ(mips, 5);
    EXPECT_EQ(Temporary(buffer, ShaderNames::kHitPointTexture).desc.width, 1) << "3 / 2, truncated";

    ScreenSpaceReflectionModel::Settings settings = m_Profile->screenSpaceReflection->get_settings();
    settings.reflection.reflectionQuality = Quality::High;
    m_Profile->screenSpaceReflection->set_settings(settings);
    UseTarget(65, 33);
    Frame();
    EXPECT_EQ(Temporary(Buffer(kReflection), ShaderNames::kHitPointTexture).desc.width, 65);
    EXPECT_EQ(Temporary(Buffer(kReflection), ShaderNames::kHitPointTexture).desc.height, 33);
}

// At 1080 pixels the largest blur is 54 pixels and the tiles 56: tile targets w/56 x h/56, loop 7;
// sample counts 10 and 4 loop 5 and 2 times.
TEST_F(CommandBufferEffectsTest, ReconstructionTilesAndLoops)
{
    // 54 is 5 percent of 1080, and 56 is the next multiple of 8 above it.
    EXPECT_EQ(ReconstructionFilter::MaxBlurPixels(1080), 54);
    EXPECT_EQ(ReconstructionFilter::TileSize(54), 56);
    EXPECT_EQ(ReconstructionFilter::LoopCount(10), 5);
    EXPECT_EQ(ReconstructionFilter::LoopCount(4), 2);
    // Half of 200 would be 100, so this row hits the upper limit of 64.
    EXPECT_EQ(ReconstructionFilter::LoopCount(200), 64);

    UseTarget(1920, 1080);
    // Motion blur stays off, but a frame must run after the resize so that the component's context
    // exists and describes the 1920 x 1080 camera.
    Frame();
    Ref<PostProcessingContext> context = m_Behaviour->get_motionBlurComponent()->context;
    // The test owns this buffer and never attaches it to the camera, so it has to release it
    // itself.
    Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    Ref<ReconstructionFilter> filter = ScriptRuntime::New<ReconstructionFilter>();
    MotionBlurModel::Settings settings = MotionBlurModel::Settings::get_defaultSettings();
    settings.sampleCount = 10;
    QuarnEngine::Rendering::RenderTargetIdentifier camera;
    camera.Ctor(QuarnEngine::Rendering::BuiltinRenderTextureType::CameraTarget);
    filter->ProcessImage(context, buffer, settings, camera, camera,
                         context->materialFactory->Get(System::String::FromUtf8(ShaderNames::kMotionBlurShader)));
    for (const char* name : {ShaderNames::kTileVRT, ShaderNames::kNeighborMaxTex})
    {
        // Whole-number division: 1920 / 56 is 34 and 1080 / 56 is 19.
        EXPECT_EQ(Temporary(buffer, name).desc.width, 1920 / 56) << name;
        EXPECT_EQ(Temporary(buffer, name).desc.height, 1080 / 56) << name;
    }
    // 7 is the tile size of 56 divided by 8.
    EXPECT_EQ(GlobalFloat(buffer, ShaderNames::kTileMaxLoop), 7.0f);
    EXPECT_EQ(GlobalFloat(buffer, ShaderNames::kLoopCount), 5.0f);
    EXPECT_EQ(GlobalFloat(buffer, ShaderNames::kMaxBlurRadius), 54.0f);
    EXPECT_EQ(BlitPasses(buffer), (std::vector<int32_t>{0, 1, 2, 2, 3, 4, 5}));
    buffer->Release();
}

// History frames never recorded weigh 0 in the blend; a recorded one weighs by its age.
TEST_F(CommandBufferEffectsTest, FrameBlendingWeighsUnfilledHistoryZero)
{
    // Value-initialised, so its time is 0, which marks a history slot that was never filled.
    FrameBlendingFilter::Frame frame{};
    EXPECT_EQ(frame.CalculateWeight(0.5f, 3.0f), 0.0f);
    frame.time = 2.9f;
    // The age is 3.0 - 2.9 = 0.1, so the weight is exp(-4.8), about 0.008. The tolerance absorbs
    // the rounding of 2.9 as a float.
    EXPECT_NEAR(frame.CalculateWeight(0.5f, 3.0f), std::exp(-0.1f * 48.0f), 1e-6f) << "lerp(80, 16, 0.5) is 48";

    Frame();
    Ref<PostProcessingContext> context = m_Behaviour->get_motionBlurComponent()->context;
    Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    // A new filter has recorded no frames, so all four history slots are unfilled.
    Ref<FrameBlendingFilter> filter = ScriptRuntime::New<FrameBlendingFilter>();
    QuarnEngine::Rendering::RenderTargetIdentifier camera;
    camera.Ctor(QuarnEngine::Rendering::BuiltinRenderTextureType::CameraTarget);
    filter->BlendFrames(buffer, 0.5f, camera, camera,
                        context->materialFactory->Get(System::String::FromUtf8(ShaderNames::kMotionBlurShader)));
    for (int32_t i = 1; i <= 4; ++i)
    {
        const std::string name = ShaderNames::kHistoryLumaPrefix + std::to_string(i) + ShaderNames::kHistoryWeightSuffix;
        // The zero must really be recorded; a weight left out would read as NaN and fail.
        EXPECT_EQ(GlobalFloat(buffer, name.c_str()), 0.0f) << name;
    }
    buffer->Release();
}

// A depth view shows with the debug model disabled and stops every later effect that frame; depth
// scale 0 is an infinite scale; the arrow grid's size follows the screen's aspect.
TEST_F(CommandBufferEffectsTest, DebugViewsShowWhileDisabledInterruptTheFrameAndSizeTheirArrows)
{
    // These effects would all run on this path, as the second half of the test shows, so their
    // absence in the first frame can only come from the debug view.
    TurnOn(m_Profile->ambientOcclusion);
    Deferred(true);
    m_RenderSettings->SetFogEnabled(true);
    TurnOn(m_Profile->fog);
    TurnOn(m_Profile->screenSpaceReflection);
    TurnOn(m_Profile->colorGrading);
    DebugViewsModel::Settings debug = m_Profile->debugViews->get_settings();
    debug.mode = DebugViewsModel::Mode::Depth;
    debug.depth.scale = 0.0f;
    m_Profile->debugViews->set_settings(debug);
    ASSERT_FALSE(m_Profile->debugViews->get_enabled());
    Frame();
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 1);
    EXPECT_EQ(Event(kDebug), CameraEvents::kBeforeImageEffectsOpaque);
    EXPECT_EQ(BlitPasses(Buffer(kDebug)), (std::vector<int32_t>{0}));
    EXPECT_EQ(GlobalFloat(Buffer(kDebug), ShaderNames::kDepthScale), std::numeric_limits<float>::infinity());
    // Colour grading has no command buffer to count, so its active flag is checked instead.
    EXPECT_FALSE(m_Behaviour->get_colorGradingComponent()->get_active()) << "the image pass's effects stay idle";

    debug.mode = DebugViewsModel::Mode::None;
    m_Profile->debugViews->set_settings(debug);
    Frame();
    EXPECT_EQ(Event(kDebug), -1);
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 3) << "occlusion, reflections and fog again";
    EXPECT_TRUE(m_Behaviour->get_colorGradingComponent()->get_active());

    // 24 rows * 2048 / 1536 gives 32 columns, which keeps the cells square.
    EXPECT_EQ(DebugViewsComponent::ArrowColumns(24, 2048, 1536), 32);
    Ref<DebugViewsComponent::ArrowArray> arrows = ScriptRuntime::New<DebugViewsComponent::ArrowArray>();
    arrows->BuildMesh(32, 24);
    // 32 * 24 is 768 arrows with 6 vertices each; as lines take two vertices, an arrow is three
    // segments.
    EXPECT_EQ(arrows->mesh->get_vertexCount(), 4608);
    EXPECT_EQ(arrows->mesh->GetTopology(0), QuarnEngine::MeshTopology::Lines);
    arrows->Release();
}

// The motion view draws the source, the colours when their opacity is above 0 and the arrows when
// their amplitude is above 0, then copies the view into the camera target.
TEST_F(CommandBufferEffectsTest, MotionVectorViewSkipsColoursAtOpacity0AndArrowsAtAmplitude0)
{
    DebugViewsModel::Settings debug = m_Profile->debugViews->get_settings();
    debug.mode = DebugViewsModel::Mode::MotionVectors;
    struct Case
    {
        const char* what;
        float imageOpacity;
        float arrowAmplitude;
        // Arrows are drawn as a mesh and so never appear in this list; the closing -1 is the copy
        // into the camera target.
        std::vector<int32_t> blits;
        size_t arrowDraws;
    };
    const Case cases[] = {
        {"colours and arrows", 1.0f, 64.0f, {2, 3, -1}, 1},
        {"no colours", 0.0f, 64.0f, {2, -1}, 1},
        {"no arrows", 1.0f, 0.0f, {2, 3, -1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row sets both values, so nothing carries over from the row before in the shared
        // settings.
        debug.motionVectors.motionImageOpacity = c.imageOpacity;
        debug.motionVectors.motionVectorsAmplitude = c.arrowAmplitude;
        m_Profile->debugViews->set_settings(debug);
        Frame();
        EXPECT_EQ(Event(kDebug), CameraEvents::kBeforeImageEffects);
        EXPECT_EQ(BlitPasses(Buffer(kDebug)), c.blits);
        EXPECT_EQ(All<RenderingCommandPayload::DrawMesh>(Buffer(kDebug), Kind::DrawMesh).size(), c.arrowDraws);
    }
    EXPECT_EQ(m_Camera->get_depthTextureMode(), static_cast<DepthTextureMode>(5));
}
} // namespace PostProcessingTests

// Motion blur (the reconstruction filter over tiled maximum velocities) and frame blending (a ring of
// four recorded frames).
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>
#include <string>

namespace PostProcessing
{
namespace MotionBlurComponentCpp
{
namespace Names = ShaderNames;
using QuarnEngine::FilterMode;
using QuarnEngine::Vector4;
using QuarnEngine::Experimental::Rendering::FormatUsage;
using QuarnEngine::Rendering::CommandBuffer;
using QuarnEngine::Rendering::RenderTargetIdentifier;
using GraphicsFormat = QuarnEngine::Experimental::Rendering::GraphicsFormat;

// These numbers are pass positions in the motion blur shader, so reordering its passes means
// changing them here too.
constexpr int32_t kBlurVelocitySetupPass = 0;
constexpr int32_t kBlurFirstTileMaxPass = 1;
constexpr int32_t kBlurTileMaxPass = 2;
constexpr int32_t kBlurVariableTileMaxPass = 3;
constexpr int32_t kBlurNeighborMaxPass = 4;
constexpr int32_t kBlurReconstructionPass = 5;
constexpr int32_t kBlurRecordPass = 6;
constexpr int32_t kBlurBlendCompressedPass = 7;
constexpr int32_t kBlurBlendRawPass = 8;
// The ring's length, and also the number of history slots bound to the blend pass.
constexpr int32_t kBlurFrameCount = 4;
// The raw history's formats by preference: compact colour first.
constexpr GraphicsFormat kBlurRawFormats[] = {GraphicsFormat::B10G11R11_UFloatPack32, GraphicsFormat::R5G6B5_UNormPack16,
                                          GraphicsFormat::A1R5G5B5_UNormPack16};


int32_t HistoryId(int32_t index, const char* suffix)
{
    // Luma, chroma and weight names share the one prefix and differ in the suffix. The index
    // counts from 1, as the callers pass i + 1.
    return PropertyId((Names::kHistoryLumaPrefix + std::to_string(index) + suffix).c_str());
}

RenderTargetIdentifier TargetOf(int32_t nameID)
{
    RenderTargetIdentifier id;
    id.Ctor(nameID);
    return id;
}

RenderTargetIdentifier TextureTarget(const Ref<QuarnEngine::RenderTexture>& texture)
{
    RenderTargetIdentifier id;
    // The conversion to the base Texture type selects the constructor that takes a texture.
    id.Ctor(Ref<QuarnEngine::Texture>(texture));
    return id;
}

bool Renderable(GraphicsFormat format)
{
    return QuarnEngine::SystemInfo::IsFormatSupported(format, FormatUsage::Render);
}
} // namespace MotionBlurComponentCpp

using namespace MotionBlurComponentCpp;

void ReconstructionFilter::Ctor()
{
    System::Object::Ctor();
    // Replaces the preferred velocity format when the device can't render to it, before
    // ProcessImage requests a target with it.
    if (!Renderable(packedFormat))
        packedFormat = GraphicsFormat::R8G8B8A8_UNorm;
}

bool ReconstructionFilter::IsSupported()
{
    return QuarnEngine::SystemInfo::get_supportsMotionVectors();
}

int32_t ReconstructionFilter::LoopCount(int32_t sampleCount)
{
    // A loop stands for two samples: 10 samples give 5 loops, 1 sample is raised to 1 loop, and
    // 200 samples are held at 64.
    const int32_t loops = sampleCount / 2;
    return loops < 1 ? 1 : loops > 64 ? 64 : loops;
}

void ReconstructionFilter::ProcessImage(Ref<PostProcessingContext> context, Ref<CommandBuffer> cb,
                                        MotionBlurModel::Settings settings, RenderTargetIdentifier source,
                                        RenderTargetIdentifier destination, Ref<QuarnEngine::Material> material)
{
    // Everything below is recorded into the command buffer, not drawn at once. The last blit reads
    // source while writing destination, so the caller has to pass two different targets.
    const int32_t w = context->get_width();
    const int32_t h = context->get_height();
    const int32_t maxBlur = MaxBlurPixels(h);
    const int32_t tileSize = TileSize(maxBlur);
    const int32_t mainTex = PropertyId(Names::kMainTex);
    // The shutter angle becomes a share of the frame: 180 degrees gives 0.5.
    cb->SetGlobalFloat(PropertyId(Names::kVelocityScale), settings.shutterAngle / 360.0f);
    cb->SetGlobalFloat(PropertyId(Names::kMaxBlurRadius), static_cast<float>(maxBlur));
    cb->SetGlobalFloat(PropertyId(Names::kRcpMaxBlurRadius), 1.0f / maxBlur);

    const int32_t velocity = PropertyId(Names::kVelocityTex);
    cb->GetTemporaryRT(velocity, w, h, 0, FilterMode::Point, packedFormat);
    cb->Blit(Ref<QuarnEngine::Texture>(), TargetOf(velocity), material, kBlurVelocitySetupPass);

    // Reduce by 2, 4 and 8, each from the last.
    const int32_t tiles[] = {PropertyId(Names::kTile2RT), PropertyId(Names::kTile4RT), PropertyId(Names::kTile8RT)};
    // Names the target the next reduction reads; it starts at the full-size velocity and moves
    // down one level per turn.
    int32_t previous = velocity;
    for (int32_t i = 0; i < 3; ++i)
    {
        // Gives 2, 4 and 8, so a width of 1920 shrinks to 960, 480 and 240.
        const int32_t divisor = 2 << i;
        cb->GetTemporaryRT(tiles[i], w / divisor, h / divisor, 0, FilterMode::Point, vectorFormat);
        cb->SetGlobalTexture(mainTex, TargetOf(previous));
        // The first step has its own pass because it reads the packed velocity format, while the
        // later ones read vectorFormat.
        cb->Blit(TargetOf(previous), TargetOf(tiles[i]), material, i == 0 ? kBlurFirstTileMaxPass : kBlurTileMaxPass);
        // On the first turn the previous target is the velocity texture, which has to last until
        // the reconstruction. Later turns free the level they have just read.
        if (i > 0)
            cb->ReleaseTemporaryRT(previous);
        previous = tiles[i];
    }

    // The remaining reduction goes from 1/8 size to one texel per tile. A tile of 24 needs 3 steps
    // with an offset of -1, so unit steps reach -1, 0 and 1, centred on the texel. The tile size
    // has to be a multiple of 8 for the offset and the whole-number loop count to agree.
    const float offset = (tileSize / 8.0f - 1.0f) * -0.5f;
    cb->SetGlobalVector(PropertyId(Names::kTileMaxOffs), Vector4{offset, offset, 0.0f, 0.0f});
    cb->SetGlobalFloat(PropertyId(Names::kTileMaxLoop), static_cast<float>(tileSize / 8));
    const int32_t tile = PropertyId(Names::kTileVRT);
    cb->GetTemporaryRT(tile, w / tileSize, h / tileSize, 0, FilterMode::Point, vectorFormat);
    cb->SetGlobalTexture(mainTex, TargetOf(previous));
    cb->Blit(TargetOf(previous), TargetOf(tile), material, kBlurVariableTileMaxPass);
    cb->ReleaseTemporaryRT(previous);

    const int32_t neighborMax = PropertyId(Names::kNeighborMaxTex);
    // Same size as the tile target, but a separate one, since the pass reads the tiles while it
    // writes.
    cb->GetTemporaryRT(neighborMax, w / tileSize, h / tileSize, 0, FilterMode::Point, vectorFormat);
    cb->SetGlobalTexture(mainTex, TargetOf(tile));
    cb->Blit(TargetOf(tile), TargetOf(neighborMax), material, kBlurNeighborMaxPass);
    cb->ReleaseTemporaryRT(tile);

    cb->SetGlobalFloat(PropertyId(Names::kLoopCount), static_cast<float>(LoopCount(settings.sampleCount)));
    cb->SetGlobalTexture(mainTex, source);
    cb->Blit(source, destination, material, kBlurReconstructionPass);
    // These two are released last because the reconstruction needs both the full-size velocity and
    // the neighbour maximum.
    cb->ReleaseTemporaryRT(velocity);
    cb->ReleaseTemporaryRT(neighborMax);
}

float FrameBlendingFilter::Frame::CalculateWeight(float strength, float currentTime)
{
    // A time of practically zero marks a slot without a recorded frame, which gets no weight.
    if (std::fabs(time) < 1e-6f)
        return 0.0f;
    // Higher strength means slower decay, so old frames stay visible longer. For a frame 0.05
    // seconds old, strength 0 gives exp(-4), about 0.02, and strength 1 gives exp(-0.8), about
    // 0.45.
    const float coefficient = QuarnEngine::Mathf::Lerp(80.0f, 16.0f, strength);
    return std::exp((time - currentTime) * coefficient);
}

void FrameBlendingFilter::Frame::Release()
{
    // The two are tested separately because a raw frame has no chroma texture. Clearing both makes
    // a second release do nothing.
    if (lumaTexture)
        QuarnEngine::RenderTexture::ReleaseTemporary(lumaTexture);
    if (chromaTexture)
        QuarnEngine::RenderTexture::ReleaseTemporary(chromaTexture);
    lumaTexture = nullptr;
    chromaTexture = nullptr;
}

GraphicsFormat FrameBlendingFilter::PreferredRawFormat()
{
    for (GraphicsFormat format : kBlurRawFormats)
        if (Renderable(format))
            return format;
    return QuarnEngine::SystemInfo::GetGraphicsFormat(QuarnEngine::Experimental::Rendering::DefaultFormat::Color);
}

void FrameBlendingFilter::Ctor()
{
    System::Object::Ctor();
    // Compressed frames write luma and chroma in one draw, which takes two render targets at once.
    // They use 2 bytes a pixel against 4 for the first raw format.
    m_UseCompression = Renderable(GraphicsFormat::R8_UNorm) && QuarnEngine::SystemInfo::get_supportedRenderTargetCount() > 1;
    m_RawFormat = PreferredRawFormat();
}

void FrameBlendingFilter::Dispose()
{
    // The loop takes references, so the ring's own slots are emptied and not copies. The filter
    // can be used again afterwards, as PushFrame requests new textures.
    for (Frame& frame : m_Frames)
        frame.Release();
}

FrameBlendingFilter::Frame FrameBlendingFilter::GetFrameRelative(int32_t offset)
{
    // Adding the ring's length keeps the index from going negative for offsets down to -4. At
    // frame 10, offset -1 gives 13 % 4 = 1, the slot frame 9 was stored in. The result is a copy,
    // so changes to it don't reach the ring.
    const int32_t index = (QuarnEngine::Time::get_frameCount() + kBlurFrameCount + offset) % kBlurFrameCount;
    return m_Frames[index];
}

void FrameBlendingFilter::PushFrame(Ref<CommandBuffer> cb, RenderTargetIdentifier source, int32_t width,
                                    int32_t height, Ref<QuarnEngine::Material> material)
{
    const int32_t frameCount = QuarnEngine::Time::get_frameCount();
    // One recording per frame: a second call in the same frame would release textures that
    // commands already recorded still refer to.
    if (frameCount == m_LastFrameCount)
        return;
    // Frame 10 goes into slot 2 and replaces frame 6, whose textures return to the pool before new
    // ones are requested.
    Frame& frame = m_Frames[frameCount % kBlurFrameCount];
    frame.Release();
    const int32_t mainTex = PropertyId(Names::kMainTex);
    if (m_UseCompression)
    {
        frame.lumaTexture = QuarnEngine::RenderTexture::GetTemporary(width, height, 0, GraphicsFormat::R8_UNorm);
        frame.chromaTexture = QuarnEngine::RenderTexture::GetTemporary(width, height, 0, GraphicsFormat::R8_UNorm);
        frame.lumaTexture->set_filterMode(FilterMode::Point);
        frame.chromaTexture->set_filterMode(FilterMode::Point);
        // The array is kept with the slot and reused, but its entries are rewritten because the
        // textures are new for each recording.
        if (!frame.mrt)
            frame.mrt = System::Array<RenderTargetIdentifier>::New(2);
        (*frame.mrt)[0] = TextureTarget(frame.lumaTexture);
        (*frame.mrt)[1] = TextureTarget(frame.chromaTexture);
        cb->SetGlobalTexture(mainTex, source);
        // The luma texture also fills the depth argument; both textures are made with 0 depth
        // bits.
        cb->SetRenderTarget(frame.mrt, TextureTarget(frame.lumaTexture));
        // A quad is drawn because a blit writes to a single destination, and this pass fills two.
        cb->DrawMesh(GraphicsUtils::get_quad(), QuarnEngine::Matrix4x4::get_identity(), material, 0, kBlurRecordPass,
                     nullptr);
    }
    else
    {
        // In raw mode the luma field holds the whole colour image and the chroma field stays null.
        frame.lumaTexture = QuarnEngine::RenderTexture::GetTemporary(width, height, 0, m_RawFormat);
        frame.lumaTexture->set_filterMode(FilterMode::Point);
        cb->SetGlobalTexture(mainTex, source);
        cb->Blit(source, TextureTarget(frame.lumaTexture));
    }
    // Stamped when recorded, so CalculateWeight can work out the frame's age later.
    frame.time = QuarnEngine::Time::get_time();
    m_LastFrameCount = frameCount;
}

void FrameBlendingFilter::BlendFrames(Ref<CommandBuffer> cb, float strength, RenderTargetIdentifier source,
                                      RenderTargetIdentifier destination, Ref<QuarnEngine::Material> material)
{
    const float t = QuarnEngine::Time::get_time();
    Frame frames[kBlurFrameCount];
    // Newest first: at frame 10 this collects frames 9, 8, 7 and 6. Offset -4 lands on the current
    // frame's own slot, so BlendFrames has to run before PushFrame overwrites it.
    for (int32_t i = 0; i < kBlurFrameCount; ++i)
        frames[i] = GetFrameRelative(-1 - i);
    for (int32_t i = 0; i < kBlurFrameCount; ++i)
    {
        RenderTargetIdentifier luma = TextureTarget(frames[i].lumaTexture);
        // Array entry 0, the most recent frame, becomes history slot 1 in the shader. The chroma
        // and weight loops below use the same numbering, which keeps the three values of a frame
        // together.
        cb->SetGlobalTexture(HistoryId(i + 1, Names::kHistoryLumaSuffix), luma);
    }
    for (int32_t i = 0; i < kBlurFrameCount; ++i)
    {
        RenderTargetIdentifier chroma = TextureTarget(frames[i].chromaTexture);
        cb->SetGlobalTexture(HistoryId(i + 1, Names::kHistoryChromaSuffix), chroma);
    }
    // All weights are measured against the one time read at the start.
    for (int32_t i = 0; i < kBlurFrameCount; ++i)
        cb->SetGlobalFloat(HistoryId(i + 1, Names::kHistoryWeightSuffix), frames[i].CalculateWeight(strength, t));
    cb->SetGlobalTexture(PropertyId(Names::kMainTex), source);
    // The pass has to match how PushFrame stored the frames, so both follow the same flag.
    cb->Blit(source, destination, material, m_UseCompression ? kBlurBlendCompressedPass : kBlurBlendRawPass);
}

bool MotionBlurComponent::get_active()
{
    // The settings are read only once the model is known to be active.
    if (!ModelActive())
        return false;
    const MotionBlurModel::Settings settings = Model()->get_settings();
    // The angle is tested first, so the reconstruction filter isn't created while blur is off.
    const bool blur = settings.shutterAngle > 0.0f && get_reconstructionFilter()->IsSupported();
    // Either effect is enough: frame blending alone keeps the component active without motion
    // vector support. OpenGL ES 2 is excluded for both.
    return (blur || settings.frameBlending > 0.0f) &&
           QuarnEngine::SystemInfo::get_graphicsDeviceType() != QuarnEngine::Rendering::GraphicsDeviceType::OpenGLES2;
}

QuarnEngine::DepthTextureMode MotionBlurComponent::GetCameraFlags()
{
    using Flags = QuarnEngine::DepthTextureMode;
    // The flags are combined as integers and converted back to the enum type.
    return static_cast<Flags>(static_cast<int32_t>(Flags::Depth) | static_cast<int32_t>(Flags::MotionVectors));
}

Ref<System::String> MotionBlurComponent::GetName()
{
    return Text(Names::kMotionBlurBuffer);
}

Ref<ReconstructionFilter> MotionBlurComponent::get_reconstructionFilter()
{
    // Created on first use, so the field may still be null and other code should go through this
    // getter.
    if (!m_ReconstructionFilter)
        m_ReconstructionFilter = ScriptRuntime::New<ReconstructionFilter>();
    return m_ReconstructionFilter;
}

Ref<FrameBlendingFilter> MotionBlurComponent::get_frameBlendingFilter()
{
    if (!m_FrameBlendingFilter)
        m_FrameBlendingFilter = ScriptRuntime::New<FrameBlendingFilter>();
    return m_FrameBlendingFilter;
}

void MotionBlurComponent::OnDisable()
{
    // Tests the field instead of calling the getter, which would create a filter just to empty it.
    // The filter itself is kept.
    if (m_FrameBlendingFilter)
        m_FrameBlendingFilter->Dispose();
}

void MotionBlurComponent::ResetHistory()
{
    if (m_FrameBlendingFilter)
        m_FrameBlendingFilter->Dispose();
    // Unlike OnDisable, this drops the filter too, so the next use constructs a new one with an
    // empty ring and no remembered frame count.
    m_FrameBlendingFilter = nullptr;
}

void MotionBlurComponent::PopulateCommandBuffer(Ref<CommandBuffer> cb)
{
    // The first frame after an enable records nothing: its history would come from a stale frame.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    const MotionBlurModel::Settings settings = Model()->get_settings();
    Ref<QuarnEngine::Material> material = MaterialOf(Names::kMotionBlurShader, false);
    // One shader holds the reconstruction and the frame-blending passes.
    Ref<QuarnEngine::Material> blendMaterial = material;
    Ref<QuarnEngine::Material> copy = MaterialOf(Names::kBlit, false);
    const int32_t w = context->get_width();
    const int32_t h = context->get_height();
    const int32_t temp = PropertyId(Names::kMotionBlurTempRT);
    // The camera target can't be read and written by the same blit, so the image passes through
    // this texture in all three cases below.
    cb->GetTemporaryRT(temp, w, h, 0, FilterMode::Point, CameraColorFormat());
    const bool blur = settings.shutterAngle > 0.0f;
    const bool blend = settings.frameBlending > 0.0f;
    if (blur && blend)
    {
        // The blurred image lands in the temporary texture and is blended with the history on its
        // way back to the camera.
        get_reconstructionFilter()->ProcessImage(context, cb, settings, CameraTarget(), TargetOf(temp), material);
        get_frameBlendingFilter()->BlendFrames(cb, settings.frameBlending, TargetOf(temp), CameraTarget(), blendMaterial);
        // The ring stores the blurred image from before blending, so old frames don't build up by
        // being blended again and again. It comes after BlendFrames, which still needs the slot
        // this call replaces.
        get_frameBlendingFilter()->PushFrame(cb, TargetOf(temp), w, h, blendMaterial);
    }
    else if (blur)
    {
        cb->SetGlobalTexture(PropertyId(Names::kMainTex), CameraTarget());
        // With blur alone the image is first copied out, so that the reconstruction can write
        // straight to the camera target.
        cb->Blit(CameraTarget(), TargetOf(temp), copy, 0);
        get_reconstructionFilter()->ProcessImage(context, cb, settings, TargetOf(temp), CameraTarget(), material);
    }
    else if (blend)
    {
        cb->SetGlobalTexture(PropertyId(Names::kMainTex), CameraTarget());
        cb->Blit(CameraTarget(), TargetOf(temp), copy, 0);
        // The same order as above, blend and then push, but with the plain copy of the camera
        // image as both the input and the stored frame.
        get_frameBlendingFilter()->BlendFrames(cb, settings.frameBlending, TargetOf(temp), CameraTarget(), blendMaterial);
        get_frameBlendingFilter()->PushFrame(cb, TargetOf(temp), w, h, blendMaterial);
    }
    // Released after the last command that reads it, since the buffer runs its commands in the
    // order they were recorded.
    cb->ReleaseTemporaryRT(temp);
}
} // namespace PostProcessing

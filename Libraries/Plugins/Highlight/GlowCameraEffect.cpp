/*
 * Renders a glow for one camera by way of a separate highlight buffer. OnEnable prepares the
 * shared shaders, checks support and attaches a command buffer to the camera; OnDisable takes it
 * all off again. Before each render OnPreRender fits the highlight buffer to the camera and
 * records the frame's commands: draw the highlights, blur them at reduced size and write the
 * result back. OnRenderImage lays that buffer over the picture, unless a GlowEffectChain is set,
 * which then composites its registered effects in turn. Presets are named sets of blur settings,
 * applied through the same setters as single changes.
 */
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"

#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include <string>

namespace OstrevanPlugins
{
using QuarnEngine::Material;
using QuarnEngine::Rendering::RenderTargetIdentifier;
using ScriptRuntime::Ref;
namespace Names = GlowShaderNames;

namespace GlowCameraEffectCpp
{
// The clear colour of the highlight buffer: transparent black.
constexpr QuarnEngine::Color kClearColor{0.0f, 0.0f, 0.0f, 0.0f};
constexpr int32_t kHighlightDepthBits = 24;

int32_t Id(const char* name)
{
    return QuarnEngine::Shader::PropertyToID(GlowShaderIds::Text(name));
}

template <class Value> RenderTargetIdentifier Target(Value value)
{
    // The value's type picks the Ctor overload: an integer property id for the temporary blur
    // buffers, a texture for the highlight buffer.
    RenderTargetIdentifier target{};
    target.Ctor(value);
    return target;
}
} // namespace GlowCameraEffectCpp
using namespace GlowCameraEffectCpp;

void GlowShaderIds::Ctor()
{
    System::Object::Ctor();
    // The names are resolved once here, so recording a frame works with integers and looks up no
    // strings.
    mainTexture = Id(Names::kMainTexture);
    color = Id(Names::kColor);
    cutoff = Id(Names::kCutoff);
    intensity = Id(Names::kIntensity);
    cull = Id(Names::kCull);
    blurBuffer1 = Id(Names::kBlurBuffer1);
    blurBuffer2 = Id(Names::kBlurBuffer2);
    highlightTexture = Id(Names::kHighlightTexture);
    offset = Id(Names::kOffset);
}

Ref<GlowShaderIds> GlowShaderIds::get_Instance()
{
    // Made on the first call and then shared by every effect.
    if (!s_Instance)
        s_Instance = ScriptRuntime::New<GlowShaderIds>();
    return s_Instance;
}

bool GlowPreset::SameSettings(const GlowPreset& other) const
{
    // The spreads and intensity are compared exactly, without tolerance, and the name is left out.
    return downsampleFactor == other.downsampleFactor && iterations == other.iterations &&
           blurMinSpread == other.blurMinSpread && blurSpread == other.blurSpread &&
           blurIntensity == other.blurIntensity && blurDirections == other.blurDirections;
}

bool GlowPreset::Equals(GlowPreset other) const
{
    // Two presets with equal settings but different names are not equal.
    return System::String::Equals(name.Get(), other.name.Get()) && SameSettings(other);
}

GlowPreset GlowPreset::Make(const char* name, int32_t downsampleFactor, int32_t iterations, float blurMinSpread,
                            float blurSpread, float blurIntensity, int32_t blurDirections)
{
    return GlowPreset{GlowShaderIds::Text(name), downsampleFactor, iterations, blurMinSpread, blurSpread, blurIntensity, blurDirections};
}

// --- GlowCameraEffect ---

const char* GlowCameraEffect::EffectShaderName(int32_t index)
{
    // The order must match the kBlur, kCut and kComposite indices that Attach uses on the material
    // array. The index is not checked here.
    static const char* const names[kEffectShaderCount] = {Names::kBlurShader, Names::kCutShader,
                                                          Names::kCompositeShader};
    return names[index];
}

Ref<System::Collections::Generic::HashSet<QuarnEngine::Camera>> GlowCameraEffect::GlowCameras()
{
    if (!s_GlowCameras)
        s_GlowCameras = ScriptRuntime::New<System::Collections::Generic::HashSet<QuarnEngine::Camera>>();
    return s_GlowCameras;
}

void GlowCameraEffect::MakeSharedMaterials()
{
    // Made once; looked up again only while a shader is missing or went away with its scene.
    bool missing = false;
    // Testing s_SharedMade in the loop condition keeps the first call away from the array, which
    // does not exist yet.
    for (int32_t i = 0; s_SharedMade && i < kEffectShaderCount; ++i)
        missing = missing || !static_cast<bool>(s_Shaders->Data()[i]);
    if (s_SharedMade && !missing)
        return;
    // One missing shader renews all the entries. Effects already attached keep working, because
    // Attach gave them copies of the materials.
    s_Shaders = System::Array<QuarnEngine::Shader>::New(kEffectShaderCount);
    s_Materials = System::Array<Material>::New(kEffectShaderCount);
    for (int32_t i = 0; i < kEffectShaderCount; ++i)
    {
        Ref<QuarnEngine::Shader> shader = QuarnEngine::Shader::Find(GlowShaderIds::Text(EffectShaderName(i)));
        s_Shaders->Data()[i] = shader;
        // A shader that is not found leaves its material null. CheckSupported then fails on that
        // shader, so OnEnable does not go on to copy the null material.
        if (static_cast<bool>(shader))
            s_Materials->Data()[i] = ScriptRuntime::New<Material>(shader);
    }
    s_SharedMade = true;
}

bool GlowCameraEffect::IsGlowCamera(Ref<QuarnEngine::Camera> camera)
{
    return camera && GlowCameras()->Contains(camera);
}

void GlowCameraEffect::SetKeyword(Ref<Material> material, Ref<System::String> keyword, bool on)
{
    // Leaves the material alone when the keyword is already in the wanted state.
    if (material->IsKeywordEnabled(keyword) == on)
        return;
    if (on)
        material->EnableKeyword(keyword);
    else
        material->DisableKeyword(keyword);
}

void GlowCameraEffect::set_downsampleFactor(int32_t value)
{
    if (value == downsampleFactor)
        return;
    // A power of two has a single bit set, so value & (value - 1) is 0: 4 & 3 gives 0, while 6 & 5
    // gives 4 and is refused. Zero must be caught separately, as the buffer size is divided by
    // this factor. A refused value leaves the old one in force.
    if (value == 0 || (value & (value - 1)) != 0)
    {
        QuarnEngine::Debug::LogWarning(
            GlowShaderIds::Text(("Glow highlight: the down-sample factor must be a power of two, not " + std::to_string(value)).c_str()));
        return;
    }
    downsampleFactor = value;
}

void GlowCameraEffect::set_iterations(int32_t value)
{
    // Needs no push to a material: each recording reads the field afresh. Zero or less records no
    // blur pass at all.
    iterations = value;
}

void GlowCameraEffect::set_blurMinSpread(float value)
{
    blurMinSpread = value;
}

void GlowCameraEffect::set_blurSpread(float value)
{
    blurSpread = value;
}

void GlowCameraEffect::set_antiAliasing(int32_t value)
{
    antiAliasing = value;
}

void GlowCameraEffect::set_blurIntensity(float value)
{
    if (value == blurIntensity)
        return;
    blurIntensity = value;
    // The blur material exists only after Attach, which sets the intensity itself. A value set
    // earlier is therefore only stored.
    if (QuarnEngine::Application::get_isPlaying() && blurMaterial)
        blurMaterial->SetFloat(GlowShaderIds::get_Instance()->intensity, blurIntensity);
}

void GlowCameraEffect::set_blurDirections(int32_t value)
{
    if (value == blurDirections)
        return;
    blurDirections = value;
    if (QuarnEngine::Application::get_isPlaying() && blurMaterial)
        ApplyBlurKeywords();
}

void GlowCameraEffect::ApplyBlurKeywords()
{
    // At most one of the two keywords is on: 1 turns on the first, 2 the second, and any other
    // value neither.
    SetKeyword(blurMaterial, GlowShaderIds::Text(Names::kStraightDirectionsKeyword), blurDirections == 1);
    SetKeyword(blurMaterial, GlowShaderIds::Text(Names::kAllDirectionsKeyword), blurDirections == 2);
}

void GlowCameraEffect::set_chain(Ref<GlowEffectChain> value)
{
    if (value.Get() == chain.Get())
        return;
    // The old chain is left before the new one is joined, so that two chains do not composite the
    // same effect. A null value only leaves, after which OnRenderImage composites by itself again.
    if (chain)
        chain->Unregister(Ref<GlowCameraEffect>(this));
    chain = value;
    if (chain)
        chain->Register(Ref<GlowCameraEffect>(this));
}

void GlowCameraEffect::OnEnable()
{
    // Must come before the check, which reads the shader array filled here.
    MakeSharedMaterials();
    if (!CheckSupported(true))
    {
        // Nothing is attached at this point; the null tests in OnDisable allow for that.
        set_enabled(false);
        QuarnEngine::Debug::LogError(GlowShaderIds::Text("Glow highlight: this system cannot run the effect; it stays disabled"));
        return;
    }
    Attach();
}

void GlowCameraEffect::Attach()
{
    const Ref<GlowShaderIds> ids = GlowShaderIds::get_Instance();
    blurTarget1 = Target(ids->blurBuffer1);
    blurTarget2 = Target(ids->blurBuffer2);
    // Each effect gets its own copies, so its intensity, keywords and highlight texture do not
    // leak into other cameras' effects.
    blurMaterial = ScriptRuntime::New<Material>(s_Materials->Data()[kBlur]);
    cutMaterial = ScriptRuntime::New<Material>(s_Materials->Data()[kCut]);
    compositeMaterial = ScriptRuntime::New<Material>(s_Materials->Data()[kComposite]);
    // Brings the new material up to date with settings made before it existed.
    ApplyBlurKeywords();
    blurMaterial->SetFloat(ids->intensity, blurIntensity);
    commandBuffer = ScriptRuntime::New<QuarnEngine::Rendering::CommandBuffer>();
    commandBuffer->set_name(GlowShaderIds::Text(kCommandBufferName));
    // The effect must sit on an object with a camera, as the result is used without a test.
    targetCamera = GetComponent<QuarnEngine::Camera>();
    GlowCameras()->Add(targetCamera);
    // The depth flag is added to the mode with a bitwise or, so flags set by others survive.
    targetCamera->set_depthTextureMode(static_cast<QuarnEngine::DepthTextureMode>(
        static_cast<int32_t>(targetCamera->get_depthTextureMode()) | static_cast<int32_t>(QuarnEngine::DepthTextureMode::Depth)));
    // The buffer is still empty here; OnPreRender fills it before each render. OnDisable must name
    // the same camera event to remove it.
    targetCamera->AddCommandBuffer(QuarnEngine::Rendering::CameraEvent::BeforeImageEffectsOpaque, commandBuffer);
    if (chain)
        chain->Register(Ref<GlowCameraEffect>(this));
}

void GlowCameraEffect::OnDisable()
{
    if (targetCamera)
        GlowCameras()->Remove(targetCamera);
    if (commandBuffer)
    {
        // The command buffer is taken off the camera before the reference is dropped, or the
        // camera would go on running its last recording.
        if (static_cast<bool>(targetCamera))
            targetCamera->RemoveCommandBuffer(QuarnEngine::Rendering::CameraEvent::BeforeImageEffectsOpaque, commandBuffer);
        commandBuffer = nullptr;
    }
    if (static_cast<bool>(highlightBuffer) && highlightBuffer->IsCreated())
        highlightBuffer->Release();
    // The null makes OnPreRender build a new buffer if the effect is enabled again.
    highlightBuffer = nullptr;
    if (chain)
        chain->Unregister(Ref<GlowCameraEffect>(this));
}

void GlowCameraEffect::RemakeHighlightBuffer(int32_t width, int32_t height, int32_t samples)
{
    if (static_cast<bool>(highlightBuffer) && highlightBuffer->IsCreated())
        highlightBuffer->Release();
    highlightBuffer = nullptr;
    // OnPreRender compares these with the camera's present values to decide on the next remake.
    cachedWidth = width;
    cachedHeight = height;
    cachedAntiAliasing = samples;
    highlightBuffer = ScriptRuntime::New<QuarnEngine::RenderTexture>(width, height, kHighlightDepthBits);
    // Samples, filter, mip maps and wrapping are set before Create, which allocates the texture
    // accordingly.
    highlightBuffer->set_antiAliasing(samples);
    highlightBuffer->set_filterMode(QuarnEngine::FilterMode::Point);
    highlightBuffer->set_useMipMap(false);
    highlightBuffer->set_wrapMode(QuarnEngine::TextureWrapMode::Clamp);
    if (!highlightBuffer->Create())
        QuarnEngine::Debug::LogError(GlowShaderIds::Text("Glow highlight: the highlight buffer could not be created"));
    // Both the render target identifier and the composite material refer to one particular
    // texture, so they have to be renewed with it.
    highlightBufferTarget = Target(Ref<QuarnEngine::Texture>(highlightBuffer.Get()));
    compositeMaterial->SetTexture(GlowShaderIds::get_Instance()->highlightTexture, highlightBuffer);
}

void GlowCameraEffect::OnPreRender()
{
    const int32_t samples = GetAntiAliasing();
    const int32_t width = targetCamera->get_pixelWidth();
    const int32_t height = targetCamera->get_pixelHeight();
    // The buffer is remade only when the camera's pixel size or the sample count changed, or after
    // OnDisable dropped it; the commands are recorded again every time.
    if (!highlightBuffer || width != cachedWidth || height != cachedHeight || samples != cachedAntiAliasing)
        RemakeHighlightBuffer(width, height, samples);
    RebuildCommandBuffer();
}

void GlowCameraEffect::RebuildCommandBuffer()
{
    const Ref<GlowShaderIds> ids = GlowShaderIds::get_Instance();
    // Without this the previous frame's commands would run again ahead of the new ones.
    commandBuffer->Clear();
    commandBuffer->SetRenderTarget(highlightBufferTarget);
    // Colour and depth are both wiped, so nothing of the last frame's result, which ended up in
    // this same buffer, is left.
    commandBuffer->ClearRenderTarget(true, true, kClearColor, 1.0f);
    GlowHighlight::FillBufferAll(commandBuffer);
    if (highlightBuffer)
    {
        // A 1920 x 1080 buffer at factor 4 is blurred at 480 x 270.
        const int32_t width = highlightBuffer->get_width() / downsampleFactor;
        const int32_t height = highlightBuffer->get_height() / downsampleFactor;
        commandBuffer->GetTemporaryRT(ids->blurBuffer1, width, height, 0);
        commandBuffer->GetTemporaryRT(ids->blurBuffer2, width, height, 0);
    }
    // This copy into the first blur buffer is what does the down-sampling.
    commandBuffer->Blit(highlightBufferTarget, blurTarget1);
    for (int32_t i = 0; i < iterations; ++i)
    {
        // The offset widens with each pass: with 0.65 and 0.25 the first uses 0.65 and the second
        // 0.9.
        commandBuffer->SetGlobalFloat(ids->offset, blurMinSpread + blurSpread * static_cast<float>(i));
        // The two buffers swap roles each time, because a pass cannot read the buffer it writes.
        if (i % 2 == 0)
            commandBuffer->Blit(blurTarget1, blurTarget2, blurMaterial, -1);
        else
            commandBuffer->Blit(blurTarget2, blurTarget1, blurMaterial, -1);
    }
    // An odd number of passes ends in the second buffer: 1 pass ends there, 2 end in the first.
    // With no pass the copy is still in the first.
    const bool inSecond = iterations >= 1 && (iterations - 1) % 2 == 0;
    // The result goes back into the highlight buffer, which is the texture the composite material
    // samples.
    commandBuffer->Blit(inSecond ? blurTarget2 : blurTarget1, highlightBufferTarget, cutMaterial, -1);
    commandBuffer->ReleaseTemporaryRT(ids->blurBuffer1);
    commandBuffer->ReleaseTemporaryRT(ids->blurBuffer2);
}

void GlowCameraEffect::OnRenderImage(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    // With a chain the picture passes through unchanged here, since the chain composites this
    // effect itself; doing both would lay the glow on twice.
    if (chain)
        QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(source.Get()), destination);
    else
        Composite(source, destination);
}

void GlowCameraEffect::Composite(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(source.Get()), destination, compositeMaterial, -1);
}

int32_t GlowCameraEffect::GetAntiAliasing()
{
    // The setting is a choice, not a count: 1 to 4 stand for 1, 2, 4 and 8 samples, and 0 follows
    // the camera and quality settings. An unknown value falls back to 1.
    switch (antiAliasing)
    {
    case 0: {
        const QuarnEngine::RenderingPath path = targetCamera->get_actualRenderingPath();
        if (path == QuarnEngine::RenderingPath::DeferredLighting || path == QuarnEngine::RenderingPath::DeferredShading)
            return 1;
        const int32_t quality = QuarnEngine::QualitySettings::get_antiAliasing();
        // Quality reports 0 for no anti-aliasing, while a render texture counts that as 1 sample.
        return quality == 0 ? 1 : quality;
    }
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    case 4:
        return 8;
    default:
        return 1;
    }
}

bool GlowCameraEffect::CheckSupported(bool verbose)
{
    bool supported = true;
    // A failed check does not stop the ones after it, so a verbose run logs every reason at once.
    const auto check = [&](bool passed, const std::string& message) {
        if (passed)
            return;
        supported = false;
        if (verbose)
            QuarnEngine::Debug::LogError(GlowShaderIds::Text(message.c_str()));
    };
    check(QuarnEngine::SystemInfo::get_supportsImageEffects(), "Glow highlight: image effects are not supported");
    check(QuarnEngine::SystemInfo::HasRenderTextureNative(QuarnEngine::RenderTextureFormat::Rgba8),
          "Glow highlight: the highlight buffer's format is not supported");
    const auto shaderRuns = [](const Ref<QuarnEngine::Shader>& shader) {
        return static_cast<bool>(shader) && shader->get_isSupported();
    };
    check(shaderRuns(GlowHighlight::get_opaqueShader()), "Glow highlight: the opaque highlight shader is not supported");
    check(shaderRuns(GlowHighlight::get_transparentShader()),
          "Glow highlight: the transparent highlight shader is not supported");
    for (int32_t i = 0; i < kEffectShaderCount; ++i)
    {
        // Before MakeSharedMaterials has run there is no array; an empty reference then counts as
        // a missing shader.
        const Ref<QuarnEngine::Shader> shader = s_Shaders ? s_Shaders->Data()[i] : Ref<QuarnEngine::Shader>();
        check(shaderRuns(shader), std::string("Glow highlight: the shader \"") + EffectShaderName(i) +
                                      "\" is missing or not supported");
    }
    return supported;
}

// --- presets ---

void GlowPresetView::Ctor(Ref<System::Collections::Generic::List<GlowPreset>> list)
{
    System::Object::Ctor();
    // The view keeps the list itself, not a copy, so presets added or removed later show through
    // it.
    m_List = list;
}

int32_t GlowPresetView::get_Count()
{
    return m_List->Count();
}

GlowPreset GlowPresetView::get_Item(int32_t index)
{
    return (*m_List)[index];
}

Ref<System::Collections::Generic::List<GlowPreset>> PresetGlowCameraEffect::DefaultPresets()
{
    if (!s_Defaults)
    {
        s_Defaults = ScriptRuntime::New<System::Collections::Generic::List<GlowPreset>>();
        // The numbers are the down-sample factor, iterations, smallest spread, spread added per
        // pass, intensity and directions. This one blurs twice, at offsets 0.65 and 0.9.
        s_Defaults->Add(GlowPreset::Make("Default", 4, 2, 0.65f, 0.25f, 0.3f, 0));
        s_Defaults->Add(GlowPreset::Make("Wide", 4, 4, 0.65f, 0.25f, 0.3f, 0));
        s_Defaults->Add(GlowPreset::Make("Narrow", 4, 2, 0.5f, 0.15f, 0.325f, 0));
        s_Defaults->Add(GlowPreset::Make("Quick", 4, 1, 0.75f, 0.0f, 0.35f, 0));
        s_Defaults->Add(GlowPreset::Make("Soft", 2, 3, 0.5f, 0.5f, 0.28f, 0));
        s_Defaults->Add(GlowPreset::Make("Outline", 1, 1, 1.0f, 0.0f, 1.0f, 2));
        s_Defaults->Add(GlowPreset::Make("Thick outline", 1, 2, 1.0f, 0.0f, 1.0f, 2));
    }
    return s_Defaults;
}

void PresetGlowCameraEffect::Ctor()
{
    GlowCameraEffect::Ctor();
    presetList = ScriptRuntime::New<System::Collections::Generic::List<GlowPreset>>();
    // Each effect gets its own list, so adding or removing presets on one changes neither the
    // defaults nor other effects.
    for (const GlowPreset& preset : *DefaultPresets())
        presetList->Add(preset);
}

Ref<GlowPresetView> PresetGlowCameraEffect::get_presets()
{
    if (!presetView)
        presetView = ScriptRuntime::New<GlowPresetView>(presetList);
    return presetView;
}

int32_t PresetGlowCameraEffect::IndexOf(const Ref<System::String>& name)
{
    // The first match wins. AddPreset looks here before it adds, so it does not create a second
    // entry of the same name.
    for (int32_t i = 0; i < presetList->Count(); ++i)
        if (System::String::Equals((*presetList)[i].name.Get(), name.Get()))
            return i;
    return -1;
}

bool PresetGlowCameraEffect::GetPreset(Ref<System::String> name, ScriptRuntime::Out<GlowPreset> preset)
{
    const int32_t index = IndexOf(name);
    // An unknown name hands out a default-constructed preset along with false.
    preset = index >= 0 ? (*presetList)[index] : GlowPreset{};
    return index >= 0;
}

bool PresetGlowCameraEffect::AddPreset(GlowPreset preset, bool overwrite)
{
    const int32_t index = IndexOf(preset.name);
    if (index < 0)
    {
        presetList->Add(preset);
        return true;
    }
    if (!overwrite)
        return false;
    // The replacement keeps the old entry's place in the list.
    presetList->Set(index, preset);
    return true;
}

bool PresetGlowCameraEffect::RemovePreset(Ref<System::String> name)
{
    const int32_t index = IndexOf(name);
    if (index < 0)
        return false;
    presetList->RemoveAt(index);
    return true;
}

bool PresetGlowCameraEffect::LoadPreset(Ref<System::String> name)
{
    const int32_t index = IndexOf(name);
    if (index < 0)
        return false;
    ApplyPreset((*presetList)[index]);
    return true;
}

void PresetGlowCameraEffect::ApplyPreset(GlowPreset preset)
{
    // Going through the setters carries intensity and directions on to a live blur material. If
    // the factor is refused the old one stays, yet the remaining settings are still applied.
    set_downsampleFactor(preset.downsampleFactor);
    set_iterations(preset.iterations);
    set_blurMinSpread(preset.blurMinSpread);
    set_blurSpread(preset.blurSpread);
    set_blurIntensity(preset.blurIntensity);
    set_blurDirections(preset.blurDirections);
}

void PresetGlowCameraEffect::ClearPresets()
{
    presetList->Clear();
}

// --- the chain ---

void GlowEffectChain::Ctor()
{
    MonoBehaviour::Ctor();
    effects = ScriptRuntime::New<System::Collections::Generic::List<GlowCameraEffect>>();
}

void GlowEffectChain::Register(Ref<GlowCameraEffect> effect)
{
    // Both set_chain and OnEnable register an effect, so a repeat must not add it twice, or its
    // glow would be composited twice.
    if (!effects->Contains(effect))
        effects->Add(effect);
    // The chain switches itself on with its first effect and, in Unregister, off with its last.
    set_enabled(effects->Count() > 0);
}

void GlowEffectChain::Unregister(Ref<GlowCameraEffect> effect)
{
    effects->Remove(effect);
    set_enabled(effects->Count() > 0);
}

void GlowEffectChain::OnRenderImage(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    // The effects run in order of registration, each reading what the one before wrote, with
    // source and destination swapping roles. Source thus serves as scratch space and is
    // overwritten once there are two or more effects.
    bool intoDestination = true;
    for (const Ref<GlowCameraEffect>& effect : *effects)
    {
        if (intoDestination)
            effect->Composite(source, destination);
        else
            effect->Composite(destination, source);
        intoDestination = !intoDestination;
    }
    // After an even number of effects the newest picture is in source and still has to be copied:
    // two effects end there, one ends in destination. With none this is a plain copy.
    if (intoDestination)
        QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(source.Get()), destination);
}
} // namespace OstrevanPlugins

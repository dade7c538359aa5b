/*
 * Gives image effects their shared groundwork: choosing a camera from the UI state, checking
 * graphics support, making materials and copying between textures. SelectCamera matches the state
 * against cameraChoices and leaves the outcome in targetCamera and renderHook for the derived
 * effect. The support checks and MakeMaterial report through isSupported and the enabled state, so
 * a derived VerifyResources runs CheckSupport before it asks for a material. Blit is the common
 * route for copies, with or without a material.
 */
#include "Game/Screens/ImageEffects/ImageEffectBase.h"

#include "Game/Screens/CameraFrameCapture.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include <string>

namespace Brenvik
{
namespace
{
using QuarnEngine::Camera;
using QuarnEngine::Material;
using QuarnEngine::RenderTexture;
using QuarnEngine::Shader;

Ref<System::String> Text(const std::string& text) { return System::String::FromUtf8(text.c_str()); }
// Null becomes empty text here, so callers that must tell the two apart need a test of their own.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : std::string(); }
std::string Describe(const Ref<QuarnEngine::Object>& object) { return object ? Utf8(object->get_name()) : "null"; }

constexpr int32_t kComputeShaderLevel = 50;
} // namespace

void ImageEffectBase::Ctor()
{
    cameraChoices = ScriptRuntime::New<System::Collections::Generic::List<EffectCameraChoice>>();
    // The rows start with a tag and no camera; SelectCamera looks the camera up when a row is
    // first chosen.
    for (const char* state : kDefaultStates)
    {
        Ref<EffectCameraChoice> row = ScriptRuntime::New<EffectCameraChoice>();
        row->stateValue = Text(state);
        row->cameraTag = Text(kDefaultTag);
        cameraChoices->Add(row);
    }
    cameraTag = Text(kDefaultTag);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ImageEffectBase::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<UiStateModel>(this, stateModel));
}

void ImageEffectBase::Start()
{
    // Until this is set, SelectCamera leaves out its resource check, so an effect enabled before
    // Start is first verified here.
    started = true;
    VerifyResources();
}

// Goes through the cameras the engine finds and returns the first with the tag, or none.
// SelectCamera stores the answer in its row to avoid repeating this search.
Ref<Camera> ImageEffectBase::FindTaggedCamera(Ref<System::String> tag)
{
    Ref<System::Array<QuarnEngine::Object>> cameras =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<Camera>());
    for (int32_t i = 0; cameras && i < cameras->Length(); ++i)
    {
        Ref<Camera> camera = ScriptRuntime::Cast<Camera>((*cameras)[i].Get());
        if (camera && camera->get_gameObject()->CompareTag(tag))
            return camera;
    }
    return Ref<Camera>();
}

void ImageEffectBase::SelectCamera()
{
    if (started)
        VerifyResources();
    // Back to the default first, so a state without a row does not keep the tag of the row chosen
    // before; the tag also serves CheckSupport and the error text.
    cameraTag = Text(kDefaultTag);
    Ref<System::String> state = stateModel ? stateModel->GetValue(Text(kStateKey)) : Ref<System::String>();
    Ref<EffectCameraChoice> row;
    for (int32_t i = 0; cameraChoices && i < cameraChoices->Count(); ++i)
    {
        Ref<EffectCameraChoice> candidate = (*cameraChoices)[i];
        // The first match wins. The second comparison separates a null state from an empty one,
        // which Utf8 makes equal: a row with an empty stateValue does not match when there is no
        // state model.
        if (candidate && Utf8(candidate->stateValue) == Utf8(state) && (candidate->stateValue != nullptr) == (state != nullptr))
        {
            row = candidate;
            break;
        }
    }
    Ref<Camera> camera;
    if (row)
    {
        cameraTag = row->cameraTag;
        // A camera set in the row takes precedence over the tag. A failed search leaves the row
        // empty, so the next selection searches again.
        if (!row->camera)
            row->camera = FindTaggedCamera(cameraTag);
        camera = row->camera;
    }
    else
        camera = Camera::get_main();
    targetCamera = camera;
    if (!targetCamera)
    {
        QuarnEngine::Debug::LogError(Text(kNoCameraText + Utf8(cameraTag)), get_gameObject());
        return;
    }
    // None when the camera has no capture component; BlurEffect then registers no listener.
    renderHook = targetCamera->GetComponent<CameraFrameCapture>();
}

bool ImageEffectBase::CheckSupport(bool needDepth)
{
    using QuarnEngine::RenderTextureFormat;
    using QuarnEngine::SystemInfo;
    // Starts each check afresh, so an earlier failure does not stick in isSupported. The enabled
    // state is not restored here.
    isSupported = true;
    supportHDRTextures = SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RgbaHalfFloat);
    supportDX11 = SystemInfo::get_graphicsShaderLevel() >= kComputeShaderLevel && SystemInfo::get_supportsComputeShaders();
    if (!needDepth)
        return true;
    if (SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::DepthBuffer))
    {
        // The depth bit is added to the camera's present mode, so modes requested by others stay
        // on. The camera comes from cameraTag, not from targetCamera.
        if (Ref<Camera> camera = FindTaggedCamera(cameraTag))
            camera->set_depthTextureMode(static_cast<QuarnEngine::DepthTextureMode>(
                static_cast<int32_t>(camera->get_depthTextureMode()) | kDepthTextureBit));
        return true;
    }
    MarkUnsupported();
    return false;
}

bool ImageEffectBase::CheckSupportWithHdr(bool needDepth, bool needHdr)
{
    // Must run before the HDR test, since it is what fills supportHDRTextures.
    if (!CheckSupport(needDepth))
        return false;
    if (needHdr && !supportHDRTextures)
    {
        MarkUnsupported();
        return false;
    }
    return true;
}

void ImageEffectBase::MarkUnsupported()
{
    set_enabled(false);
    isSupported = false;
}

void ImageEffectBase::ReportDisabled()
{
    QuarnEngine::Debug::LogWarning(Text(kDisabledText + Utf8(ToString())));
}

// Answers false on each path, whatever the shader; what differs is that an unsupported one also
// disables the effect and clears isSupported.
bool ImageEffectBase::CheckLegacyShader(Ref<Shader> shader)
{
    QuarnEngine::Debug::Log(Text(kLegacyShaderText[0] + Describe(shader) + kLegacyShaderText[1] + Utf8(ToString()) +
                                 kLegacyShaderText[2]));
    if (shader && !shader->get_isSupported())
    {
        set_enabled(false);
        isSupported = false;
    }
    return false;
}

// Returns the given material if it already uses this shader, a new one if it does not, and none if
// the shader is missing or unsupported. With strict, failure also disables the effect. A missing
// shader leaves isSupported as it was, so callers must test the returned material as well.
Ref<Material> ImageEffectBase::MakeMaterial(Ref<Shader> shader, Ref<Material> material, bool strict)
{
    if (!shader)
    {
        QuarnEngine::Debug::Log(Text(kNoShaderText + Utf8(get_name())));
        if (strict)
            set_enabled(false);
        return Ref<Material>();
    }
    const bool supported = shader->get_isSupported();
    // Effects may verify on each frame, as BlurEffect does; reuse keeps that from making a new
    // material every time.
    if (supported && material && material->get_shader().Get() == shader.Get())
        return material;
    if (!supported)
    {
        if (strict)
        {
            MarkUnsupported();
            QuarnEngine::Debug::Log(Text(kUnsupportedShaderText[0] + Describe(shader) + kUnsupportedShaderText[1] +
                                         Utf8(ToString()) + kUnsupportedShaderText[2]));
        }
        return Ref<Material>();
    }
    // The caller holds the new material and has to destroy it, as BlurEffect does in OnDisable.
    Ref<Material> made = ScriptRuntime::New<Material>(shader);
    if (made)
        made->set_hideFlags(QuarnEngine::HideFlags::DontSave);
    return made;
}

Ref<Material> ImageEffectBase::EnsureMaterial(Ref<Shader> shader, Ref<Material> material)
{
    return MakeMaterial(shader, material, true);
}

Ref<Material> ImageEffectBase::CreateMaterialFor(Ref<Shader> shader, Ref<Material> material)
{
    return MakeMaterial(shader, material, false);
}

void ImageEffectBase::Blit(Ref<RenderTexture> source, Ref<RenderTexture> destination, Ref<Material> material,
                           int32_t pass)
{
    // Without a material the pass number is ignored and the texture is copied plainly.
    if (material)
        QuarnEngine::Graphics::Blit(source, destination, material, pass);
    else
        QuarnEngine::Graphics::Blit(source, destination);
    // Told after the copy has been issued; -1 stands for a plain copy, even if the caller passed
    // another number.
    if (blitObserver != nullptr)
        blitObserver(source.Get(), destination.Get(), material ? pass : -1);
}

// Both arguments must be present, as they are used without a test. The destination remains the
// active render target afterwards.
void ImageEffectBase::DrawBorder(Ref<RenderTexture> destination, Ref<Material> material)
{
    using QuarnEngine::GL;
    RenderTexture::set_active(destination);
    // In the unit square a 100 by 50 target has texels of 0.01 by 0.02, so the left edge covers x
    // from 0 to 0.01.
    const float texelX = 1.0f / static_cast<float>(destination->get_width());
    const float texelY = 1.0f / static_cast<float>(destination->get_height());
    // Left, right, bottom, top: each edge a quad one texel across, in the orthographic 0..1 square; the
    // bottom and top stop short of the corners, so every edge texel is drawn once a pass.
    const float edges[4][4] = {{0.0f, 0.0f, texelX, 1.0f},
                               {1.0f - texelX, 0.0f, 1.0f, 1.0f},
                               {texelX, 0.0f, 1.0f - texelX, texelY},
                               {texelX, 1.0f - texelY, 1.0f - texelX, 1.0f}};
    // LoadOrtho replaces the current matrices; the push here and the pop at the end give the
    // caller's back.
    GL::PushMatrix();
    GL::LoadOrtho();
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        // The pass has to be set before Begin, as it decides how the vertices that follow are
        // drawn.
        material->SetPass(pass);
        GL::Begin(GL::QUADS);
        for (const auto& edge : edges)
        {
            // Corners go bottom left, bottom right, top right, top left, and each edge spans the
            // full 0 to 1 texture range however thin it is. GL takes the texture coordinate before
            // the vertex it belongs to.
            GL::TexCoord2(0.0f, 0.0f);
            GL::Vertex3(edge[0], edge[1], 0.0f);
            GL::TexCoord2(1.0f, 0.0f);
            GL::Vertex3(edge[2], edge[1], 0.0f);
            GL::TexCoord2(1.0f, 1.0f);
            GL::Vertex3(edge[2], edge[3], 0.0f);
            GL::TexCoord2(0.0f, 1.0f);
            GL::Vertex3(edge[0], edge[3], 0.0f);
        }
        GL::End();
    }
    GL::PopMatrix();
}
} // namespace Brenvik

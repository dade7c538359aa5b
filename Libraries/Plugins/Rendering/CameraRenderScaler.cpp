/*
 * Renders the game camera into a texture of scaled screen size and has a second camera bring it to
 * the screen. OnEnable builds the output camera, its blit component and the texture; LateUpdate
 * then copies the source camera and the current settings to them each frame. OnPreRender fits the
 * texture to the screen or to a pending capture, and in an ordinary frame opens the viewport to
 * the whole texture until OnPostRender restores it. The public setters and capture requests only
 * change fields, which the next frame picks up.
 */
#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"

#include "Libraries/Plugins/Rendering/ScaledCameraBlit.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace OstrevanPlugins
{
namespace CameraRenderScalerCpp
{
using QuarnEngine::Screen;
using ScriptRuntime::Ref;

// The culling mask of every layer.
constexpr int32_t kAllLayers = -1;

// Truncates toward zero: 1081 pixels at 0.5 give 540.5 and so 540. OnEnable, OnPreRender and
// ResizeToScreen must all size through this function, or the size check in OnPreRender would
// differ every frame and recreate the texture each time.
int32_t Scaled(int32_t pixels, float scale)
{
    return static_cast<int32_t>(scale * static_cast<float>(pixels));
}

std::string FloatText(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, "");
}
} // namespace CameraRenderScalerCpp

using namespace CameraRenderScalerCpp;
using QuarnEngine::Camera;
using QuarnEngine::CameraClearFlags;
using QuarnEngine::RenderTexture;

void CameraRenderScaler::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    presetHigh = ScriptRuntime::New<RenderScalePreset>(true, 1, 1.5f, 0.8f, 0.5f);
    presetUltra = ScriptRuntime::New<RenderScalePreset>(true, 2, 2.0f, 0.725f, 0.95f);
    presetLow = ScriptRuntime::New<RenderScalePreset>(true, 0, 0.5f, 0.0f, 0.0f);
    capture = ScriptRuntime::New<ScreenCaptureSettings>();
}

void CameraRenderScaler::OnEnable()
{
    sourceCamera = GetComponent<Camera>();
    // The output object is built once and kept across disabling, so a later enable only turns the
    // blit back on. The texture, in contrast, is made anew on each enable.
    if (!outputObject)
    {
        outputObject = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kOutputObjectName));
        const Ref<QuarnEngine::Transform> holder = outputObject->get_transform();
        holder->SetParent(get_transform(), true);
        holder->set_position(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
        holder->set_rotation(QuarnEngine::Quaternion{0.0f, 0.0f, 0.0f, 0.0f});
        outputObject->set_hideFlags(
            static_cast<QuarnEngine::HideFlags>(static_cast<int32_t>(QuarnEngine::HideFlags::HideInHierarchy) |
                                                static_cast<int32_t>(QuarnEngine::HideFlags::HideInInspector)));
        outputCamera = outputObject->AddComponent<Camera>();
        blit = outputObject->AddComponent<ScaledCameraBlit>();
        blit->sourceCamera = sourceCamera;
        blit->outputCamera = outputCamera;
        blit->set_enabled(true);
        // The copy overwrites the output camera's own settings, so the empty culling mask and the
        // clear flags have to follow it.
        outputCamera->CopyFrom(sourceCamera);
        outputCamera->set_cullingMask(0);
        outputCamera->set_clearFlags(CameraClearFlags::Nothing);
    }
    else
    {
        blit->set_enabled(true);
    }
    // Attached after the output camera copied the source, so that the output camera does not take
    // this texture as its own target.
    const Ref<RenderTexture> texture = ScriptRuntime::New<RenderTexture>(
        Scaled(Screen::get_width(), renderScale), Scaled(Screen::get_height(), renderScale), kDepthBits);
    sourceCamera->set_targetTexture(texture);
    texture->Create();
}

void CameraRenderScaler::LateUpdate()
{
    outputCamera->set_enabled(sourceCamera->get_enabled());
    // A null target makes the output camera draw to the screen. The mask and clear flags come
    // after the copy because it brings in the source's.
    CopyCamera(outputCamera, sourceCamera, nullptr);
    outputCamera->set_cullingMask(outputCullsAll ? kAllLayers : 0);
    outputCamera->set_clearFlags(CameraClearFlags::SolidColor);
    // Pushed every frame, so the setters need not know the blit, and a value changed directly on
    // this component also takes effect.
    blit->renderScale = renderScale;
    blit->sharpness = sharpness;
    blit->useShader = useShader;
    blit->sampleDistance = sampleDistance;
    blit->SetFilterType(filterType);
}

void CameraRenderScaler::OnPreRender()
{
    const QuarnEngine::Rect viewport = sourceCamera->get_rect();
    // Worked out from the screen and the original viewport, before the viewport is opened to the
    // full texture below; the picture would otherwise be stretched. A viewport of half width on
    // 1920 by 1080 gives 960 / 1080, about 0.89.
    sourceCamera->set_aspect(viewport.m_Width * static_cast<float>(Screen::get_width()) /
                             (viewport.m_Height * static_cast<float>(Screen::get_height())));
    // In a capture frame the texture takes the capture's size, and ResizeForCapture replaces the
    // aspect set above. Once the request is cleared, the size check below brings the texture back
    // to screen size.
    if (capture->requested)
    {
        ResizeForCapture(static_cast<float>(capture->factor));
        return;
    }
    // A texture that is gone no longer matches either; its resize fails and falls back.
    const Ref<RenderTexture> texture = sourceCamera->get_targetTexture();
    // Notices both a changed window and a changed scale. On a 1920 by 1080 screen, going from
    // scale 1.5 to 2 finds 2880 by 1620 where 3840 by 2160 is wanted, and resizes.
    if (!texture || texture->get_width() != Scaled(Screen::get_width(), renderScale) ||
        texture->get_height() != Scaled(Screen::get_height(), renderScale))
        ResizeToScreen(renderScale);
    savedViewport = viewport;
    sourceCamera->set_rect(QuarnEngine::Rect{0.0f, 0.0f, 1.0f, 1.0f});
}

void CameraRenderScaler::OnPostRender()
{
    // Has to be back before the next LateUpdate, which copies the source camera, viewport
    // included, to the output camera that places the picture on the screen.
    sourceCamera->set_rect(savedViewport);
}

void CameraRenderScaler::OnDisable()
{
    blit->set_enabled(false);
    // Released after it left the camera: releasing a camera's target takes it off with an error.
    const Ref<RenderTexture> texture = sourceCamera->get_targetTexture();
    sourceCamera->set_targetTexture(nullptr);
    texture->Release();
}

// Shared by both resizes. It handles no failure itself: exceptions pass to the caller, which
// decides whether to fall back or only log.
void CameraRenderScaler::ResizeTarget(int32_t width, int32_t height)
{
    // The texture leaves the camera while it is released and resized: releasing a camera's target
    // would take it off the camera with an error.
    const Ref<RenderTexture> texture = sourceCamera->get_targetTexture();
    if (!texture)
        ScriptRuntime::ThrowNullReference();
    sourceCamera->set_targetTexture(nullptr);
    texture->Release();
    // The dimensions can be changed only while the texture is released, hence Release before and
    // Create after.
    texture->set_width(width);
    texture->set_height(height);
    texture->Create();
    sourceCamera->set_targetTexture(texture);
}

// On failure, logs a fixed message and the exception, then returns to native settings. Mode, scale
// source and scale are reset together so they agree, and later frames compare against scale 1.
void CameraRenderScaler::ResizeToScreen(float scale)
{
    try
    {
        ResizeTarget(Scaled(Screen::get_width(), scale), Scaled(Screen::get_height(), scale));
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kResizeError)));
        QuarnEngine::Debug::LogError(Ref<System::Object>(error.GetRef().Get()));
        scaleSource = static_cast<int32_t>(ScaleSource::QualityMode);
        renderScale = 1.0f;
        qualityMode = static_cast<int32_t>(QualityMode::Native);
        useShader = false;
    }
}

// The factor multiplies both sides and leaves the aspect alone: 1920 by 1080 with factor 2 gives a
// 3840 by 2160 texture of aspect 1.78. A failure is only logged; the render scale and quality mode
// stay as chosen.
void CameraRenderScaler::ResizeForCapture(float factor)
{
    try
    {
        sourceCamera->set_aspect(capture->size.x / capture->size.y);
        ResizeTarget(static_cast<int32_t>(capture->size.x * factor), static_cast<int32_t>(capture->size.y * factor));
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(error.Get()->GetMessage().Get()));
    }
}

// Copies the preset's values into the live fields, so editing a preset afterwards has no effect
// until the mode is set again. Native changes only the scale and the shader switch and leaves the
// other filter values as they were.
void CameraRenderScaler::SetQualityMode(int32_t mode)
{
    scaleSource = static_cast<int32_t>(ScaleSource::QualityMode);
    qualityMode = mode;
    Ref<RenderScalePreset> preset;
    switch (static_cast<QualityMode>(mode))
    {
    case QualityMode::Native:
        renderScale = 1.0f;
        useShader = false;
        return;
    case QualityMode::Low:
        preset = presetLow;
        break;
    case QualityMode::High:
        preset = presetHigh;
        break;
    case QualityMode::Ultra:
        preset = presetUltra;
        break;
    default:
        // An unknown mode is still recorded in qualityMode, but scale and filter keep their
        // previous values.
        return;
    }
    renderScale = preset->scale;
    useShader = preset->useShader;
    filterType = preset->filterType;
    sharpness = preset->sharpness;
    sampleDistance = preset->sampleDistance;
}

// Clears the type as well as the switch, the same state that SetFilterType reaches with type 0.
void CameraRenderScaler::SetFilterOff()
{
    useShader = false;
    filterType = 0;
    sharpness = 0.0f;
    sampleDistance = 0.0f;
}

void CameraRenderScaler::SetScalePercent(int32_t percent)
{
    scaleSource = static_cast<int32_t>(ScaleSource::Percent);
    // Converted before dividing, so 75 gives 0.75 where integer division would give 0.
    renderScale = static_cast<float>(percent) / 100.0f;
    SetFilterOff();
}

void CameraRenderScaler::SetScale(float scale)
{
    scaleSource = static_cast<int32_t>(ScaleSource::Value);
    renderScale = scale;
    SetFilterOff();
}

void CameraRenderScaler::SetScalePercentFiltered(int32_t percent, int32_t type, float sharpness_, float distance)
{
    // The scale goes first because setting it turns the filter off; in the reverse order the
    // filter just chosen would be lost.
    SetScalePercent(percent);
    SetFilter(type, sharpness_, distance);
}

void CameraRenderScaler::SetScaleFiltered(float scale, int32_t type, float sharpness_, float distance)
{
    SetScale(scale);
    SetFilter(type, sharpness_, distance);
}

// Turns the shader on for any type, 0 included, unlike SetFilterType. Values out of range are
// pulled to the nearest limit: sharpness 1.4 becomes 1 and distance 0.2 becomes 0.5.
void CameraRenderScaler::SetFilter(int32_t type, float sharpness_, float distance)
{
    useShader = true;
    filterType = type;
    sharpness = QuarnEngine::Mathf::Clamp(sharpness_, 0.0f, 1.0f);
    sampleDistance = QuarnEngine::Mathf::Clamp(distance, kMinSampleDistance, kMaxSampleDistance);
}

// Type 0 means no filter and zeroes the values; any other type gets the fixed sharpness and
// distance instead of the caller's.
void CameraRenderScaler::SetFilterType(int32_t type)
{
    useShader = type != 0;
    filterType = type;
    sharpness = useShader ? kTypeSharpness : 0.0f;
    sampleDistance = useShader ? kTypeSampleDistance : 0.0f;
}

// Only records the request; OnPreRender acts on it when the camera next renders. There is a single
// record, so a second request made before then replaces the first.
void CameraRenderScaler::RequestCapture(Ref<System::String> folder, int32_t factor, int32_t width, int32_t height)
{
    capture->requested = true;
    capture->size = QuarnEngine::Vector2{static_cast<float>(width), static_cast<float>(height)};
    capture->factor = factor;
    capture->folder = folder;
    capture->useShader = false;
}

void CameraRenderScaler::RequestFilteredCapture(Ref<System::String> folder, int32_t factor, int32_t width,
                                                int32_t height, float quality)
{
    // Comes first because the plain request switches the shader off; set earlier, the flag below
    // would be overwritten.
    RequestCapture(folder, factor, width, height);
    capture->useShader = true;
    capture->quality = QuarnEngine::Mathf::Clamp01(quality);
}

// The products are not truncated as the texture's size is: a width of 1081 at 0.5 reads 540.5,
// while the texture is 540 wide.
Ref<System::String> CameraRenderScaler::ResolutionText()
{
    return System::String::FromUtf8(FloatText(static_cast<float>(Screen::get_width()) * renderScale) +
                                    kResolutionSeparator +
                                    FloatText(static_cast<float>(Screen::get_height()) * renderScale));
}

// The mouse position is in screen pixels, whereas the source camera's pixels are the texture's. At
// scale 2 on a 1920 wide screen, a mouse at the centre, 960, would be only a quarter of the way
// across 3840.
QuarnEngine::Ray CameraRenderScaler::ScreenPointToRay()
{
    return outputCamera->ScreenPointToRay(QuarnEngine::Input::get_mousePosition());
}

// The target is set after the copy, so the caller's choice replaces whatever target came with the
// source.
void CameraRenderScaler::CopyCamera(Ref<Camera> destination, Ref<Camera> source, Ref<RenderTexture> target)
{
    destination->CopyFrom(source);
    destination->set_targetTexture(target);
}
} // namespace OstrevanPlugins

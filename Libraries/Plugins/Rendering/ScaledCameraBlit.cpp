/*
 * Draws the source camera's texture to the output and, on request, saves it as a picture. Start
 * finds the owner and builds the four materials, so it has to run before any image is drawn.
 * OnRenderImage serves a pending capture first and then still draws the frame, with DrawMaterial
 * choosing between the selected filter and the copy. WriteCapture uses a material and target of
 * its own, so a capture leaves the on-screen filter's values alone.
 */
#include "Libraries/Plugins/Rendering/ScaledCameraBlit.h"

#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "Libraries/Plugins/Rendering/ScaledBlitShaders.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/ImageConversion.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanPlugins
{
namespace ScaledCameraBlitCpp
{
using ScriptRuntime::Ref;
namespace BlitNames = ScaledBlitShaders;

// Every pass of the material.
constexpr int32_t kAllPasses = -1;

// Shared by the screen and capture paths. The sample distance is left out because only
// OnRenderImage sets it.
void SetSizeAndSharpness(const Ref<QuarnEngine::Material>& material, float width, float height, float sharpness)
{
    material->SetFloat(System::String::FromUtf8(BlitNames::kWidthProperty), width);
    material->SetFloat(System::String::FromUtf8(BlitNames::kHeightProperty), height);
    material->SetFloat(System::String::FromUtf8(BlitNames::kSharpnessProperty), sharpness);
}
} // namespace ScaledCameraBlitCpp

using namespace ScaledCameraBlitCpp;
using QuarnEngine::Material;
using QuarnEngine::RenderTexture;
using QuarnEngine::Shader;

// Numbers count from 1 but the name table from 0, so number 3 reads entry 2. The number is not
// checked here: callers must pass 1 to 4. The result is kept in the caller's slot, and a slot that
// is still empty is looked up again on the next call.
Ref<Shader> ScaledCameraBlit::CachedShader(Ref<Shader>& cache, int32_t number)
{
    if (!cache)
        cache = Shader::Find(System::String::FromUtf8(BlitNames::kShaderNames[static_cast<size_t>(number - 1)]));
    return cache;
}

Ref<Shader> ScaledCameraBlit::get_Shader1()
{
    return CachedShader(shader1, 1);
}

Ref<Shader> ScaledCameraBlit::get_Shader2()
{
    return CachedShader(shader2, 2);
}

Ref<Shader> ScaledCameraBlit::get_Shader3()
{
    return CachedShader(shader3, 3);
}

Ref<Shader> ScaledCameraBlit::get_Shader4()
{
    return CachedShader(shader4, 4);
}

// Returns null for another number, and for 1 to 4 until Start has made the materials.
Ref<Material> ScaledCameraBlit::MaterialNumber(int32_t number) const
{
    switch (number)
    {
    case 1:
        return material1;
    case 2:
        return material2;
    case 3:
        return material3;
    case 4:
        return material4;
    default:
        return nullptr;
    }
}

void ScaledCameraBlit::Start()
{
    // The owner is looked up on the source camera, not on this component's own object, so
    // sourceCamera must be set before Start runs.
    owner = sourceCamera->GetComponent<CameraRenderScaler>();
    material1 = ScriptRuntime::New<Material>(get_Shader1());
    material2 = ScriptRuntime::New<Material>(get_Shader2());
    material3 = ScriptRuntime::New<Material>(get_Shader3());
    material4 = ScriptRuntime::New<Material>(get_Shader4());
    // This replaces an earlier selection, so a filter type has to be set after Start to last.
    selected = material2;
}

void ScaledCameraBlit::SetFilterType(int32_t type)
{
    switch (type)
    {
    case 0:
        selected = material3;
        break;
    case 1:
        selected = material1;
        break;
    case 2:
        selected = material2;
        break;
    default:
        break;
    }
}

// The date and time numbers are joined without padding: hour 14, minute 5, second 9 and
// millisecond 37 give "145937". A null prefix counts as empty, so the name then begins with the
// separator.
Ref<System::String> ScaledCameraBlit::CaptureFileName(Ref<ScreenCaptureSettings> settings)
{
    const System::DateTime now = System::DateTime::get_Now();
    const std::string date =
        std::to_string(now.get_Year()) + std::to_string(now.get_Month()) + std::to_string(now.get_Day());
    const std::string time = std::to_string(now.get_Hour()) + std::to_string(now.get_Minute()) +
                             std::to_string(now.get_Second()) + std::to_string(now.get_Millisecond());
    const std::string prefix = settings->prefix ? settings->prefix->ToUtf8() : std::string();
    return System::String::FromUtf8(prefix + kCaptureSeparator + date + kCaptureSeparator + time + kCaptureSeparator +
                                    ScriptRuntime::FormatSingleToUtf8(settings->size.y, "") + kCaptureExtension);
}

void ScaledCameraBlit::WriteCapture()
{
    const Ref<ScreenCaptureSettings> capture = owner->capture;
    // The casts drop any fraction, so a height of 1080.5 gives 1080 rows.
    const int32_t width = static_cast<int32_t>(capture->size.x);
    const int32_t height = static_cast<int32_t>(capture->size.y);
    // A separate material is made because material2 may be the filter in use on screen, and the
    // capture's size and sharpness must not overwrite its values.
    const Ref<Material> material = ScriptRuntime::New<Material>(get_Shader2());
    const Ref<RenderTexture> target = ScriptRuntime::New<RenderTexture>(width, height, CameraRenderScaler::kDepthBits);
    const Ref<QuarnEngine::Texture> image(sourceCamera->get_targetTexture().Get());
    if (capture->useShader)
    {
        // The stored quality is the capture filter's sharpness; its sample distance stays the fresh
        // material's 0, so the taps meet at the pixel's centre.
        SetSizeAndSharpness(material, static_cast<float>(width), static_cast<float>(height), capture->quality);
        QuarnEngine::Graphics::Blit(image, target, material, kAllPasses);
    }
    else
    {
        QuarnEngine::Graphics::Blit(image, target);
    }
    QuarnEngine::Object::DestroyImmediate(material);
    // The active target is read, which is the capture texture.
    RenderTexture::set_active(target);
    // RGB24 has no alpha channel, so transparency in the image does not reach the file.
    const Ref<QuarnEngine::Texture2D> pixels = ScriptRuntime::New<QuarnEngine::Texture2D>(
        target->get_width(), target->get_height(), QuarnEngine::TextureFormat::RGB24, false);
    pixels->ReadPixels(QuarnEngine::Rect{0.0f, 0.0f, static_cast<float>(target->get_width()),
                                         static_cast<float>(target->get_height())},
                       0, 0);
    // Folder and name are joined with nothing between them, so the folder needs its closing slash:
    // "Captures/" gives "Captures/capture_...". Without the slash, its last part would become the
    // start of the file name.
    const Ref<System::String> path = System::String::Concat(capture->folder.Get(), CaptureFileName(capture).Get());
    // A failed capture is dropped with one error naming the file (the atomic write reports its own
    // failures so), and the request ends: it must not fail again every frame.
    Ref<System::Array<uint8_t>> encoded;
    try
    {
        const Ref<System::String> directory = System::IO::Path::GetDirectoryName(capture->folder);
        if (directory && !directory->ToUtf8().empty())
            System::IO::Directory::CreateDirectory(directory);
        encoded = QuarnEngine::ImageConversion::EncodeToPNG(pixels);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        QuarnEngine::Debug::LogError(
            Ref<System::Object>(System::String::FromUtf8(std::string(kCaptureWriteError) + path->ToUtf8()).Get()));
    }
    // Still null if creating the folder or encoding failed. That error is already logged, so the
    // write is skipped.
    if (encoded)
    {
        try
        {
            System::IO::File::WriteAllBytes(path, encoded);
        }
        catch (const ScriptRuntime::ManagedException&)
        {
            // Already reported by the atomic write, with the file's name.
        }
    }
    // The active target is cleared before the release, so that no released texture stays active.
    RenderTexture::set_active(nullptr);
    target->Release();
    QuarnEngine::Object::DestroyImmediate(pixels);
    capture->requested = false;
}

// The comparison is exact, so a scale of 0.99 still goes through the filter.
Ref<Material> ScaledCameraBlit::DrawMaterial() const
{
    return useShader && renderScale != 1.0f ? selected : material4;
}

// The source argument is left unnamed because the image is read from the source camera's target
// texture instead.
void ScaledCameraBlit::OnRenderImage(Ref<RenderTexture>, Ref<RenderTexture> destination)
{
    if (owner->capture->requested)
        WriteCapture();
    const Ref<Material> material = DrawMaterial();
    // SetFilterType picks only among materials 1 to 3, so once Start has run a match means a
    // filter was chosen. The plain copy reads none of these values.
    if (material == selected)
    {
        // Sent on each filtered frame, so a resized screen or changed sharpness takes effect at
        // the next image.
        SetSizeAndSharpness(selected, static_cast<float>(QuarnEngine::Screen::get_width()),
                            static_cast<float>(QuarnEngine::Screen::get_height()), sharpness);
        selected->SetFloat(System::String::FromUtf8(BlitNames::kSampleDistanceProperty), sampleDistance);
    }
    QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(sourceCamera->get_targetTexture().Get()), destination,
                                material, kAllPasses);
}
} // namespace OstrevanPlugins

/*
 * Measures a level's visible extent and renders it to a PNG file. RenderThumbnailForLevel builds
 * the path and hands over to RenderThumbnail, which takes the bounds from TryGetLevelBounds,
 * widens them by the margin, gets the picture size from PixelSize, renders with a temporary camera
 * and writes the encoded result. The camera, render texture and pixel texture belong to one
 * Temporaries object, so leaving the function by a return or an exception destroys them.
 */
#include "Game/LevelData/LevelThumbnail.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/ImageConversion.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/Path.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace Brenvik
{
namespace
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;

// Pixels per unit is five: the size times 40, rounded up, then divided by 8.
constexpr float kEighthsPerUnit = 40.0f;
constexpr int32_t kEighths = 8;
constexpr int32_t kDepthBits = 24;

// Walks from the object up to the top of the scene, not just to the level root, so a root placed
// below an excluded object has no counted renderers at all. Names must match exactly, including
// case: "Canvas" is excluded, "Canvas (1)" is not.
bool IsExcluded(Ref<Transform> transform)
{
    for (; !transform.IsNull(); transform = transform->get_parent())
    {
        const std::string name = transform->get_name()->ToUtf8();
        if (std::find(LevelThumbnail::ExcludedNames.begin(), LevelThumbnail::ExcludedNames.end(), name) !=
            LevelThumbnail::ExcludedNames.end())
            return true;
    }
    return false;
}

void LogWriteFailure(const Ref<System::String>& path, const ScriptRuntime::ManagedException& error)
{
    const std::string line = "Level thumbnail: \"" + path->ToUtf8() + "\" could not be written: " +
                             error.Get()->GetMessage()->ToUtf8();
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(line)));
}

// The temporaries of one thumbnail, released whatever happens after they were made.
struct Temporaries
{
    Ref<GameObject> cameraObject;
    Ref<QuarnEngine::RenderTexture> target;
    Ref<QuarnEngine::Texture2D> pixels;

    // The camera goes first, so it no longer refers to the render texture when that is released.
    // Each member is tested because an exception may come before all three are made.
    ~Temporaries()
    {
        if (!cameraObject.IsNull())
            QuarnEngine::Object::DestroyImmediate(cameraObject);
        if (!target.IsNull())
        {
            target->Release();
            QuarnEngine::Object::DestroyImmediate(target);
        }
        if (!pixels.IsNull())
            QuarnEngine::Object::DestroyImmediate(pixels);
    }
};
} // namespace

// The four results are written even when the answer is false, and may then be infinite, so callers
// must test the return value before using them.
bool LevelThumbnail::TryGetLevelBounds(Ref<GameObject> root, ScriptRuntime::Out<float> minX, ScriptRuntime::Out<float> maxX,
                                       ScriptRuntime::Out<float> minY, ScriptRuntime::Out<float> maxY)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starting from inverted infinities lets the first counted renderer set all four edges.
    // Renderers spanning x 0 to 4 and 6 to 10 give 0 to 10, the gap included.
    float lowX = kInfinity;
    float lowY = kInfinity;
    float highX = -kInfinity;
    float highY = -kInfinity;
    Ref<System::Array<QuarnEngine::Renderer>> renderers = root->GetComponentsInChildren<QuarnEngine::Renderer>(false);
    for (int32_t i = 0; i < renderers->Length(); ++i)
    {
        Ref<QuarnEngine::Renderer> renderer = (*renderers)[i];
        if (!renderer->GetComponent<QuarnEngine::ParticleSystem>().IsNull() || IsExcluded(renderer->get_transform()))
            continue;
        const QuarnEngine::Bounds bounds = renderer->get_bounds();
        lowX = std::min(lowX, bounds.get_min().x);
        lowY = std::min(lowY, bounds.get_min().y);
        highX = std::max(highX, bounds.get_max().x);
        highY = std::max(highY, bounds.get_max().y);
    }
    minX = lowX;
    maxX = highX;
    minY = lowY;
    maxY = highY;
    // An edge is still infinite when no renderer was counted; a renderer with unbounded bounds
    // ends here too.
    if (std::isinf(lowX) || std::isinf(lowY) || std::isinf(highX) || std::isinf(highY))
        return false;
    return highX > lowX && highY > lowY;
}

// The height must not be zero, since the aspect divides by it. RenderThumbnail meets this because
// the margins add two units to an extent already above zero.
void LevelThumbnail::PixelSize(float width, float height, ScriptRuntime::Out<int32_t> pixelWidth,
                               ScriptRuntime::Out<int32_t> pixelHeight)
{
    const float aspect = width / height;
    // The integer division drops the remainder: 12.5 units give 500 eighths and 62 pixels, not
    // 62.5.
    int32_t w = static_cast<int32_t>(std::ceil(width * kEighthsPerUnit)) / kEighths;
    int32_t h = static_cast<int32_t>(std::ceil(height * kEighthsPerUnit)) / kEighths;
    if (w > kLargestSide)
    {
        w = kLargestSide;
        h = static_cast<int32_t>(static_cast<float>(kLargestSide) / aspect);
    }
    else if (h > kLargestSide)
    {
        h = kLargestSide;
        w = static_cast<int32_t>(static_cast<float>(kLargestSide) * aspect);
    }
    pixelWidth = w;
    pixelHeight = h;
}

void LevelThumbnail::RenderThumbnail(Ref<System::String> path, Ref<GameObject> root)
{
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    if (!TryGetLevelBounds(root, ScriptRuntime::Out(minX), ScriptRuntime::Out(maxX), ScriptRuntime::Out(minY),
                           ScriptRuntime::Out(maxY)))
    {
        QuarnEngine::Debug::LogWarning(Ref<System::Object>(System::String::FromUtf8(kNoExtent)));
        return;
    }
    // The margin is added on both sides, so an extent of 10 by 6 units becomes 12 by 8, which
    // PixelSize turns into 60 by 40 pixels.
    minX -= kMargin;
    minY -= kMargin;
    maxX += kMargin;
    maxY += kMargin;
    const float width = maxX - minX;
    const float height = maxY - minY;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    PixelSize(width, height, ScriptRuntime::Out(pixelWidth), ScriptRuntime::Out(pixelHeight));

    // Declared before the first temporary is made, so its destructor covers every exit from here
    // on.
    Temporaries made;
    made.target = ScriptRuntime::New<QuarnEngine::RenderTexture>(pixelWidth, pixelHeight, kDepthBits);
    made.cameraObject = ScriptRuntime::New<GameObject>(System::String::FromUtf8(kCameraName));
    // Centred on the area in x and y. The new object is not rotated, so the camera looks along
    // positive z, and from z -100 the clip planes at 10 and 690 show depths from -90 to 590.
    made.cameraObject->get_transform()->set_position(
        QuarnEngine::Vector3{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, kCameraZ});
    Ref<QuarnEngine::Camera> camera = made.cameraObject->AddComponent<QuarnEngine::Camera>();
    camera->set_targetTexture(made.target);
    camera->set_orthographic(true);
    // The orthographic size is half the visible height: 4 for an area 8 units high.
    camera->set_orthographicSize(height * 0.5f);
    // Set from the area in units, because the pixel sizes are cut to whole numbers and their ratio
    // can differ slightly.
    camera->set_aspect(width / height);
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    camera->set_nearClipPlane(kNearPlane);
    camera->set_farClipPlane(kFarPlane);
    camera->Render();
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::Nothing);

    // ReadPixels reads from the active render texture, so the target must be active before the
    // read and is deactivated before it is destroyed.
    QuarnEngine::RenderTexture::set_active(made.target);
    made.pixels = ScriptRuntime::New<QuarnEngine::Texture2D>(pixelWidth, pixelHeight, QuarnEngine::TextureFormat::RGB24, false);
    // A device that keeps no pixels (the null device) cannot read its target back: the picture is then
    // the camera's black background, not a refused read.
    if (QuarnEngine::SystemInfo::IsFormatSupported(QuarnEngine::Experimental::Rendering::GraphicsFormat::R8G8B8_UNorm,
                                                   QuarnEngine::Experimental::Rendering::FormatUsage::ReadPixels))
        made.pixels->ReadPixels(QuarnEngine::Rect{0.0f, 0.0f, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)}, 0, 0);
    else
        made.pixels->SetPixels32(System::Array<QuarnEngine::Color32>::New(pixelWidth * pixelHeight));
    QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());
    camera->set_targetTexture(Ref<QuarnEngine::RenderTexture>());

    // Encoding works on the texture's own pixel data, so it needs neither the camera nor the
    // render target any more. A null result ends the call without a file or a log line.
    Ref<System::Array<uint8_t>> png = QuarnEngine::ImageConversion::EncodeToPNG(made.pixels);
    if (png.IsNull())
        return;
    try
    {
        Ref<System::String> folder = System::IO::Path::GetDirectoryName(path);
        // A bare file name has an empty folder part and a root path a null one; neither leaves a
        // folder to create.
        if (!folder.IsNull() && folder->GetLength() > 0)
            System::IO::Directory::CreateDirectory(folder);
        System::IO::File::WriteAllBytes(path, png);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        // Only failures tied to the path or the disk are logged and swallowed; anything else is
        // thrown on. Access refusal is listed separately because it does not derive from
        // IOException.
        if (!error.Is<System::IO::IOException>() && !error.Is<System::UnauthorizedAccessException>() &&
            !error.Is<System::ArgumentException>())
            throw;
        LogWriteFailure(path, error);
    }
}

// A level named Canyon gives LevelThumbnails/Canyon.png below the current directory. The name is
// inserted unchanged, so a slash in it leads to a subfolder, which RenderThumbnail creates.
void LevelThumbnail::RenderThumbnailForLevel(Ref<System::String> levelName, Ref<GameObject> root)
{
    const std::string relative = std::string(kPathPrefix) + levelName->ToUtf8() + kPathSuffix;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(relative, failed);
    // When the absolute form cannot be worked out, the relative path is used, so the picture is
    // still attempted.
    RenderThumbnail(System::String::FromUtf8(failed ? relative : absolute.string()), root);
}
} // namespace Brenvik

/*
 * Draws the skybox material into one square target six times, once per cube face, and turns each
 * readback into floats in the caller's buffer. The entry function owns the frame, the temporary
 * texture and the state it puts back, while the inner functions may return false at any point and
 * leave that clean-up to it. One target and one pair of scratch buffers serve all faces, so a face
 * has to be drawn, read and converted before the next begins. The GI side reaches this code
 * through a registered function pointer.
 */
#include "Runtime/GIRendering/GISkyboxRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CubeFaceViews.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

const char* const kGISkyboxTransformWarning =
    "Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.";

namespace
{
constexpr int32_t kHalfFloatGraphicsFormat = 48;  // four 16-bit floats
constexpr int32_t kHalfFloatRenderTextureFormat = 2;
constexpr int32_t kDefaultRenderTextureFormat = 0; // four 8-bit channels
constexpr int32_t kLinearColorSpace = 1;
constexpr float kFieldOfView = 90.0f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 10.0f;
constexpr uint32_t kChannels = 4;
// A six-pass skybox draws one pass a face: the passes run +Z, -Z, +X, -X, +Y, -Y.
constexpr int32_t kPassOfFace[kEnvironmentFaces] = {2, 3, 4, 5, 0, 1};

// The flag travels with the texture because it decides the readback format, the bytes per texel
// and whether the float buffer is needed.
struct FaceTarget
{
    RenderTexture* texture = nullptr;
    bool halfFloat = false;
};

// Tries half floats first, which keep sky values above 1, then four 8-bit channels. The texture is
// null only when both attempts fail.
FaceTarget GetFaceTarget(int32_t size)
{
    FaceTarget target;
    if (GetGraphicsCaps().IsFormatSupported(kHalfFloatGraphicsFormat, kFormatUsageRender, kFormatNoFallback))
    {
        target.texture =
            GetTemporaryRenderTexture(size, size, 1, kRTDepthNone,
                                      GetGraphicsFormatOfRenderTextureFormatTable(kHalfFloatRenderTextureFormat, false),
                                      0, 1, 0);
        // Stays false when the allocation failed, so the 8-bit texture taken next is not read back
        // as half floats.
        target.halfFloat = target.texture != nullptr;
    }
    if (target.texture == nullptr)
        target.texture = GetTemporaryRenderTexture(
            size, size, 1, kRTDepthNone,
            GetGraphicsFormatOfRenderTextureFormatTable(kDefaultRenderTextureFormat,
                                                        GetActiveColorSpace() == kLinearColorSpace),
            0, 1, 0);
    return target;
}

// The direction towards the sun sky shaders read; false when the sun's transform is not ready.
bool SetSunVectors(const RenderSettings& settings, GfxDevice& device)
{
    // Without a sun this value is used as it stands. With one it is the light's local backward
    // axis, so an unrotated sun also gives (0, 0, -1).
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (Light* sun = settings.GetStoredSun())
    {
        Transform* transform = sun->GetGameObjectPtr() != nullptr ? sun->GetGameObject().QueryTransform() : nullptr;
        if (transform == nullptr || !transform->HasHierarchy())
            return false;
        direction = transform->TransformDirection(direction);
    }
    // A w of 0 marks a direction rather than a position.
    device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    device.SetBuiltinParamVector(kShaderVecLightColor0Forward, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    return true;
}

// A shader whose active subshader has exactly the cube's face count in passes is drawn one pass
// per face: face 0 (+X) takes pass 2, face 4 (+Z) takes pass 0. Any other pass count, or no
// shader, draws the sphere.
void DrawFace(Material& material, int32_t face)
{
    const ShaderLabShader* form = material.GetShader() != nullptr ? material.GetShader()->GetShaderLabShader() : nullptr;
    if (form != nullptr && form->GetActiveSubShader().GetPassCount() == kSkyboxCubeFaceCount)
        DrawSkyboxFace(material, kPassOfFace[face]);
    else
        DrawSkyboxSphere(material);
}

// One face read back as A, R, G, B floats or bytes, its rows top first.
bool ReadFace(GfxDevice& device, const FaceTarget& target, int32_t size, dynamic_array<uint8_t>& read,
              dynamic_array<float>& floats, EnvironmentFaceImage& image)
{
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    const int32_t texelBytes = target.halfFloat ? 8 : 4;
    // The row pitch has no padding: 64 texels take 512 bytes as half floats and 256 as 8-bit
    // channels.
    ImageReference reference{target.halfFloat ? kTexFormatRGBAHalf : kTexFormatARGB32, size, size, size * texelBytes,
                             read.data()};
    if (!device.ReadPixels(reference, 0, 0, size, size, 0, 0))
        return false;
    // Render targets whose first row is the bottom one read back upside down.
    if (GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords)
        FlipImageY(reference);
    if (!target.halfFloat)
    {
        // The image only points into the scratch buffer, so it holds good until the next face is
        // read.
        image = EnvironmentFaceImage{EnvironmentFaceImage::Format::ARGB8, read.data()};
        return true;
    }
    const uint16_t* halves = reinterpret_cast<const uint16_t*>(read.data());
    for (size_t i = 0; i < texels; ++i)
    {
        // Alpha moves from last to first. For texel 2, the half at index 11 goes to float 8, and
        // those at 8, 9 and 10 go to floats 9, 10 and 11.
        floats[i * kChannels] = HalfToFloat(halves[i * kChannels + 3]);
        for (uint32_t c = 0; c < 3; ++c)
            floats[i * kChannels + 1 + c] = HalfToFloat(halves[i * kChannels + c]);
    }
    image = EnvironmentFaceImage{EnvironmentFaceImage::Format::ARGBFloat, floats.data()};
    return true;
}

// Faces converted before a failure remain in the output, so its contents count only when this
// returns true.
bool RenderFaces(const RenderSettings& settings, GfxDevice& device, const FaceTarget& target, int32_t size,
                 float* output)
{
    Material* material = settings.GetSkyboxMaterial();
    if (material == nullptr)
        return false;
    RenderTexture::SetActive(target.texture);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    projection.SetPerspective(kFieldOfView, 1.0f, kNearPlane, kFarPlane);
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(Matrix4x4f::Identity);
    QUARN_WARN_RETURN_IF(!SetSunVectors(settings, device), false, kGISkyboxTransformWarning);
    // True only for a linear project drawing into a target that is not sRGB, as with the
    // half-float one. In gamma space it is false for either format.
    const bool linearValues =
        !IsSRGBFormat(target.texture->GetGraphicsFormat()) && GetActiveColorSpace() == kLinearColorSpace;
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    // Sized for the larger case of 8 bytes a texel; an 8-bit target fills the first half.
    dynamic_array<uint8_t> read(texels * 8, kMemTempAlloc);
    dynamic_array<float> floats(target.halfFloat ? texels * kChannels : 0, kMemTempAlloc);
    for (int32_t face = 0; face < static_cast<int32_t>(kEnvironmentFaces); ++face)
    {
        device.SetViewMatrix(GetCubeFaceWorldToView(face, Vector3f(0.0f, 0.0f, 0.0f)));
        // The target still holds the previous face, so colour and depth are cleared before each
        // draw.
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        DrawFace(*material, face);
        EnvironmentFaceImage image;
        if (!ReadFace(device, target, size, read, floats, image))
            return false;
        ConvertSkyboxFace(output, size, settings.GetAmbientIntensity(), face, image, linearValues);
    }
    return true;
}
} // namespace

bool RenderGISkybox(const RenderSettings& settings, int32_t size, float* output)
{
    if (output == nullptr || size <= 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Ends the frame only if it was begun here; a caller already inside a frame keeps it open.
    // Each return below has to call this first.
    const auto endFrame = [&] {
        if (beganFrame)
            device.EndFrame();
    };
    if (!device.IsValidState())
    {
        endFrame();
        return false;
    }
    const FaceTarget target = GetFaceTarget(size);
    if (target.texture == nullptr)
    {
        endFrame();
        return false;
    }
    RenderTexture* const savedActive = RenderTexture::GetActive();
    const bool savedBackface = device.GetUserBackfaceFlag();
    bool rendered = false;
    {
        // The inner scope makes the saved matrices end their life before the remaining state is
        // put back and the frame ends.
        SavedDeviceMatrices savedMatrices(device);
        rendered = RenderFaces(settings, device, target, size, output);
    }
    device.SetUserBackfaceMode(savedBackface);
    // The earlier target becomes active again before the temporary one is released, so the
    // released texture is not left as the active target.
    RenderTexture::SetActive(savedActive);
    ReleaseTemporaryRenderTexture(target.texture);
    endFrame();
    return rendered;
}

void RegisterGISkyboxRenderer()
{
    SetGISkyboxRenderer(&RenderGISkybox);
}

void UnregisterGISkyboxRenderer()
{
    // Clears the slot only while it still holds this function, so a renderer registered later by
    // someone else stays in place.
    if (GetGISkyboxRenderer() == &RenderGISkybox)
        SetGISkyboxRenderer(nullptr);
}

/*
 * Sets up the scene state that deferred render tests on a GLES device need and offers helpers to
 * read and compare what was drawn. The fixture's set-up runs on top of the forward-loop fixture:
 * it recomputes the render path capabilities, installs its own render, quality and graphics
 * settings as managers, and builds the light volume meshes and a diffuse material. A test then
 * makes lights and a camera, clears the back buffer and renders. Pixels come back through a
 * temporary read framebuffer, and two images are compared only where the reference is locally
 * flat. Tear-down puts back the saved capabilities and graphics settings before the base fixture's
 * own.
 */
#include "Runtime/Camera/RenderLoops/Tests/DeferredGLESTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstdlib>

namespace DeferredGLESTestSupport
{
// Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Clamping
// first keeps the result within 0 to 255.
int Byte(float value)
{
    return static_cast<int>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Builds the shortest rotation taking +Z onto a unit direction. The cross product has length
// sin(angle) and w is 1 + cos(angle), which normalises to the half-angle form without
// trigonometry. For (1, 0, 0) the parts are (0, 1, 0) and 1, giving (0, 0.707, 0, 0.707), a
// quarter turn about Y. The direction must not be -Z, where all four parts are zero.
Quaternionf FacingAlong(const Vector3f& direction)
{
    const Vector3f z(0.0f, 0.0f, 1.0f);
    const Vector3f axis = Cross(z, direction);
    const float w = 1.0f + Dot(z, direction);
    return Normalize(Quaternionf(axis.x, axis.y, axis.z, w));
}

namespace DeferredGLESTestSupportCpp
{
// Writes width * height RGBA pixels to `out`, so the caller's buffer needs four elements of the
// given type for each. Rows run upwards from GL's bottom-left origin. Returns false and leaves
// `out` untouched when the texture cannot form a complete framebuffer.
bool ReadColour(const RenderTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height, GLenum type,
                void* out)
{
    const auto name = static_cast<GLuint>(
        reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture.GetTextureID())));
    // The device's own read binding is kept and put back below, so the readback does not change
    // which framebuffer later reads use.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        glReadPixels(x, y, width, height, GL_RGBA, type, out);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}
} // namespace DeferredGLESTestSupportCpp

// Byte readback suits normalised colour formats; GLES pairs GL_RGBA with GL_UNSIGNED_BYTE for
// those.
bool ReadRenderTexture(const RenderTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint8_t* rgba)
{
    return DeferredGLESTestSupportCpp::ReadColour(texture, x, y, width, height, GL_UNSIGNED_BYTE, rgba);
}

// Float readback is for floating-point targets, whose values may lie outside 0 to 1.
bool ReadRenderTexture(const RenderTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       float* rgba)
{
    return DeferredGLESTestSupportCpp::ReadColour(texture, x, y, width, height, GL_FLOAT, rgba);
}

// Counts, over flat areas of the reference, the pixels compared, those differing by more than
// `tolerance` in a colour channel, and those whose red in the reference is at most `darkAt`. Alpha
// is ignored. With a tolerance of 2, 100 against 102 matches and 100 against 103 differs.
EdgeFreeComparison CompareAwayFromEdges(const BackBufferImage& reference, const BackBufferImage& other,
                                        int32_t tolerance, int32_t darkAt)
{
    const int32_t w = reference.width, h = reference.height;
    auto at = [&](const BackBufferImage& image, int32_t x, int32_t y, int32_t c) {
        return static_cast<int>(image.pixels[(static_cast<size_t>(y) * w + x) * 4 + c]);
    };
    EdgeFreeComparison result;
    // The lambda indexes both images with the reference's width, so a size mismatch returns the
    // default result before a pixel is read.
    if (other.width != w || other.height != h)
        return result;
    // The two-pixel margin keeps the 5 by 5 neighbourhood inside the image; an image under five
    // pixels wide or high compares nothing.
    for (int32_t y = 2; y < h - 2; ++y)
        for (int32_t x = 2; x < w - 2; ++x)
        {
            bool edge = false;
            // A pixel is an edge when a neighbour differs by more than 8 in a colour channel:
            // around a centre of 100, 108 is still flat and 109 is not. Only the reference decides
            // this.
            for (int32_t dy = -2; dy <= 2 && !edge; ++dy)
                for (int32_t dx = -2; dx <= 2 && !edge; ++dx)
                    for (int32_t c = 0; c < 3 && !edge; ++c)
                        edge = std::abs(at(reference, x + dx, y + dy, c) - at(reference, x, y, c)) > 8;
            if (edge)
                continue;
            ++result.compared;
            bool differs = false;
            for (int32_t c = 0; c < 3; ++c)
                differs = differs || std::abs(at(reference, x, y, c) - at(other, x, y, c)) > tolerance;
            result.differing += differs ? 1 : 0;
            result.dark += at(reference, x, y, 0) <= darkAt ? 1 : 0;
        }
    return result;
}

void DeferredGLESTest::SetUp()
{
    ForwardLoopGLESTest::SetUp();
    // A fatal assertion returns only from the function it is in, so the base set-up's failure has
    // to be checked here.
    if (HasFatalFailure())
        return;
    UseShaderPassContext();
    GraphicsCaps& caps = GetGraphicsCaps();
    // Saved before the recomputation below so that tear-down can restore both flags.
    m_SavedShadingSupport = caps.m_SupportsDeferredShading;
    m_SavedLightingSupport = caps.m_SupportsDeferredLighting;
    caps.UpdateRenderPathSupport(0);
    ASSERT_TRUE(caps.m_SupportsDeferredShading) << "the GLES device on Mesa draws four targets";
    ASSERT_TRUE(caps.m_SupportsDeferredLighting);

    m_Settings = Object::Produce<RenderSettings>();
    m_Settings->Reset();
    m_Made.push_back(m_Settings->GetInstanceID());
    SetManagerInContext(kRenderSettingsSlot, m_Settings);
    const ColorRGBAf ambient(kAmbient, kAmbient, kAmbient, 1.0f);
    m_Settings->SetAmbientMode(AmbientMode::kFlat);
    m_Settings->SetAmbientColors(ambient, ambient, ambient);
    m_Settings->UpdateAmbientProbe();
    m_Quality = Object::Produce<QualitySettings>();
    m_Quality->Reset();
    m_Made.push_back(m_Quality->GetInstanceID());
    SetManagerInContext(kQualitySettingsSlot, m_Quality);
    CreateBuiltinTextures();
    m_Settings->ApplySettings();

    m_Graphics = Object::Produce<GraphicsSettings>();
    m_Graphics->Reset();
    m_Made.push_back(m_Graphics->GetInstanceID());
    // Read before the slot is overwritten, because tear-down reinstalls this manager.
    m_PreviousGraphics = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, m_Graphics);
    m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredShading).m_Shader.instanceID =
        LoadBuiltin("Internal-DeferredShading.shader").GetInstanceID();
    m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderLegacyDeferredLighting).m_Shader.instanceID =
        LoadBuiltin("Internal-PrePassLighting.shader").GetInstanceID();
    m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredReflections).m_Mode = 0;

    for (int32_t kind = 0; kind < static_cast<int32_t>(LightVolumeMesh::Count); ++kind)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        BuildLightVolumeMesh(static_cast<LightVolumeMesh>(kind), *mesh);
        m_Made.push_back(mesh->GetInstanceID());
        // The accessor yields the slot itself, so this assignment registers the mesh for its kind.
        LightVolumeMeshID(static_cast<LightVolumeMesh>(kind)) = mesh->GetInstanceID();
    }
    // The camera stack copies the deferred paths' intermediate target into the back buffer with it.
    LoadBuiltin("Internal-Blit.shader");
    m_Diffuse = &MakeMaterial(LoadBuiltin("Normal-Diffuse.shader"), kAlbedo);
    m_Diffuse->SetTexture(FastPropertyName::ToID("_MainTex"), GetWhiteTexture()->GetInstanceID());
}

void DeferredGLESTest::TearDown()
{
    ReleaseDeferredShadingMaterials();
    ReleasePrePassLightingMaterial();
    // The graphics settings are created after the capability assertions, so null here means set-up
    // stopped before replacing that manager.
    if (m_Graphics != nullptr)
    {
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        ResetBuiltinTextures();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_SupportsDeferredShading = m_SavedShadingSupport;
        caps.m_SupportsDeferredLighting = m_SavedLightingSupport;
    }
    ForwardLoopGLESTest::TearDown();
}

Light& DeferredGLESTest::MakeLight(LightType type, const Vector3f& position, const Vector3f& forward,
                                   const ColorRGBAf& color, float intensity, float range)
{
    GameObject& object = CreateActiveGameObjectWithComponents("light", kLightObjectComponents);
    // The qualified name picks the base fixture's list of object pointers; this fixture's own list
    // holds instance IDs.
    CameraTest::m_Made.push_back(&object);
    object.QueryTransform()->SetPositionAndRotation(position, FacingAlong(forward));
    Light& light = *object.QueryComponent<Light>();
    light.SetType(type);
    light.SetColor(color);
    light.SetIntensity(intensity);
    light.SetRange(range);
    light.SetRenderMode(LightRenderMode::kImportant);
    // Runs after the setters so that the light manager sees the final values.
    GetLightManagerPtr()->EnsureLightUpToDate(light);
    return light;
}

Camera& DeferredGLESTest::MakePerspectiveCamera(bool hdr)
{
    Camera& camera = MakeOrthoCamera("deferred");
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    camera.SetAllowHDR(hdr);
    return camera;
}

void DeferredGLESTest::ClearBackBuffer()
{
    RenderTexture::SetActive(nullptr);
    // Only colour is cleared; the depth and stencil arguments have no effect without their flags.
    // Pixels still magenta after a render were not drawn.
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
}
} // namespace DeferredGLESTestSupport

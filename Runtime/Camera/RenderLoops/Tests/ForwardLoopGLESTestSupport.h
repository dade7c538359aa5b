#pragma once
// The GLES picture tests' fixture: the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe) as the graphics device, the render loop installed, and a scene of coloured quads in
// world space drawn by the camera's render through the driver and the forward loop. The device's
// render-job answer is the test's, so one frame can be drawn with several job counts; the quads
// can bring a batch callback (one draw for a run) or draw one by one.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct BuiltinShaderSource;
class Material;
class Shader;
class Texture2D;
class RenderNodeQueue;

// A quad of the scene: its corners in world space at depth z, and its vertex colour (0xRRGGBBAA),
// which the material colour multiplies.
struct QuadShape
{
    float left, bottom, right, top, z;
    uint32_t rgba = 0xFFFFFFFFu;
};

// The GLES device with the render-job count and the least items per job the test sets; it counts
// the jobs it ran and the texture copies it made, records its profiling sections
// ("begin:<marker>", "end:<marker>") and the quads each ExecuteRenderJobs call drew, and refuses
// render surfaces of the width the test names, as a device out of memory would.
class JobCountGLESDevice : public GfxDeviceGLES
{
public:
    JobCountGLESDevice() : GfxDeviceGLES(kMemGfxDevice) {}
    int32_t GetRenderJobCount(int32_t) const override { return jobCount; }
    int32_t GetMinItemsPerRenderJob() const override
    {
        return minItemsPerJob > 0 ? minItemsPerJob : GfxDeviceGLES::GetMinItemsPerRenderJob();
    }
    void ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                           JobFence& fence) override;
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) override
    {
        return surface->width != refuseSurfacesOfWidth && GfxDeviceGLES::CreateRenderColorSurface(surface, flags);
    }
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override
    {
        return surface->width != refuseSurfacesOfWidth && GfxDeviceGLES::CreateRenderDepthSurface(surface, depthFormat);
    }
    void CopyTexture(TextureID source, TextureID destination) override
    {
        ++textureCopies;
        GfxDeviceGLES::CopyTexture(source, destination);
    }
    void BeginGpuProfileSample(const ProfilerMarker* marker) override;
    void EndGpuProfileSample(const ProfilerMarker* marker) override;
    int32_t jobCount = 1;
    int32_t minItemsPerJob = 0; // 0: the device's own answer
    int32_t jobsRun = 0;
    int32_t textureCopies = 0;
    int32_t refuseSurfacesOfWidth = -1;
    std::vector<std::string> gpuSections;
    std::vector<std::vector<const QuadShape*>> quadsPerJobRun;
};

// How the quads of the scene reached the device during a frame.
struct QuadDrawCounts
{
    int32_t singleDraws = 0;
    int32_t batchedRuns = 0;
    int32_t batchedQuads = 0;
    std::vector<const QuadShape*> drawOrder; // every quad as it was drawn
};
QuadDrawCounts& GetQuadDrawCounts();
// Draws the quad at once with whatever pass the device has, in world space.
void DrawQuadNow(const QuadShape& shape);

class QuadRenderer : public TestRenderer
{
public:
    QuadRenderer(const QuadShape& shape, bool batchable) : m_Shape(shape), m_Batchable(batchable) {}
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    QuadShape m_Shape;
    bool m_Batchable;
    // Non-zero: the quad uses a proxy volume, that game object's in the frame's table (found as a
    // renderer's is).
    int32_t m_ProxyVolumeGameObject = 0;
};

// Two 0xRRGGBBAA pixels agree within tolerance (of 255) in every channel; alpha only when asked.
inline bool PixelsWithin(uint32_t a, uint32_t b, int tolerance = 2, bool compareAlpha = true)
{
    for (int shift = compareAlpha ? 0 : 8; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The back buffer read back: RGBA8, top row first.
struct BackBufferImage
{
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const BackBufferImage& other) const = default;
};

// The faces of MakeSixSidedSky in its pass order (+Z, -Z, +X, -X, +Y, -Y), 0xRRGGBBAA: each channel
// full or empty, so a face reads the same in either colour space.
inline constexpr uint32_t kSixSidedSkyColors[6] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu,
                                                   0xFFFF00FFu, 0xFF00FFFFu, 0x00FFFFFFu};

class ForwardLoopGLESTest : public CameraRenderTest
{
protected:
    ForwardLoopGLESTest() = default;
    // A fixture of a higher level than the player's (compute buffers and indirect draws come with
    // ES 3.1) names it; the same Mesa context serves every level.
    explicit ForwardLoopGLESTest(GLContextLevel level) : m_RequestedLevel(level) {}
    void SetUp() override;
    void TearDown() override;

    // The vertex-colour unlit shader with a depth test, written and read back as the data builder
    // does; transparent: in the transparent queue, blended, without depth writes.
    Shader& LoadUnlit(bool transparent);
    // A built-in shader of the data builder's table, by its resource name, written and read back.
    Shader& LoadBuiltin(const char* resourceName);
    Material& MakeMaterial(Shader& shader, const ColorRGBAf& color);
    // A 4 x 4 texture of one colour (0xRRGGBBAA), uploaded.
    Texture2D& MakeSolidTexture(uint32_t rgba);
    // The built-in six-sided sky, a solid texture of kSixSidedSkyColors a pass, with the passes the
    // edit leaves.
    Material& MakeSixSidedSky(void (*editPasses)(BuiltinShaderSource&) = nullptr);
    // A quad drawn with the material; batchable: it brings the batch callback.
    QuadRenderer& AddQuad(Material& material, const QuadShape& shape, bool batchable = false);
    // An orthographic camera of size 1 clearing to opaque black, without HDR or MSAA.
    Camera& MakeOrthoCamera(const char* name);
    BackBufferImage ReadBack();
    // The back buffer's pixel at the fraction of its width and height (from the bottom left), as
    // 0xRRGGBBAA.
    uint32_t Pixel(float fx, float fy);
    // The same pixel of an image read back before: a test checking many pixels of one frame reads it
    // back once (each read back copies the whole buffer).
    static uint32_t PixelOf(const BackBufferImage& back, float fx, float fy);
    // The pixel at a world point of an orthographic camera of size 1 at the origin.
    uint32_t WorldPixel(float worldX, float worldY);

    Shader& LoadShader(const BuiltinShaderSource& source, void (*edit)(Shader& written));
    // The shared pass context the engine's graphics start-up makes, made for the test when no other
    // fixture made it; TearDown destroys it last, after the fixture's objects.
    void UseShaderPassContext();

    std::vector<std::unique_ptr<QuadRenderer>> m_Quads;
    std::vector<int32_t> m_Made;
    bool m_MadePassContext = false;
    PlayerGLESDevice m_PlayerDevice;
    JobCountGLESDevice* m_GLES = nullptr;
    Vector2f m_BackBufferSize;
    CameraScreenSizeSource m_ScreenSource = nullptr;
    RenderLoopPhases m_SavedPhases;
    GLContextLevel m_RequestedLevel = kGfxLevelNone; // none: the level the player's API choice gives
};

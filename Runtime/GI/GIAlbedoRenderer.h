#pragma once
// The albedo and emission of a GI system rendered into CPU buffers: every object of the system drawn
// with its material's meta pass at its lightmap position (the meta renderer, which lives above the
// renderers and registers here), read back, then dilated and halved by the GI texture operations.
// Main thread (it drives the graphics device).
#include "Runtime/Graphics/AsyncGPUReadback.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

// One object of a system: a mesh renderer or a terrain, its lightmap scale-offset in the system's
// texture and, for a terrain, its texture scale-offset.
struct GIRenderEntry
{
    int32_t instanceID = 0;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f terrainST{1.0f, 1.0f, 0.0f, 0.0f};
};

// Render flags of the meta pass.
enum GIRenderFlags : int32_t
{
    kGIRenderAlbedo = 1,
    kGIRenderRealtimeEmission = 2,
    kGIRenderBakedEmission = 4,
    kGIRenderFirstUVChannel = 8,
};

enum class GIRenderMode : int32_t
{
    Albedo = 0,
    Emission = 1,
};

class RenderTexture;

// One system's asynchronous render: the temporary render texture of its last render (released once
// the readbacks are done) and the readback requests of albedo and, with emission, of emission, each
// initialised by the caller with room for the whole texture.
struct GIReadbackRecord
{
    RenderTexture* texture = nullptr;
    AsyncGPUReadbackBuffer albedo;
    AsyncGPUReadbackBuffer emission;
    bool withEmission = false;
};

// Releases the record's readbacks (waiting for a pending copy) and its render texture.
void ReleaseReadbackRecord(GIReadbackRecord& record);

// What draws the meta passes. RenderMetaToImage renders width x height texels into pixels (4 bytes a
// texel for albedo, read back A, R, G, B and swizzled to R, G, B, A when asked; 8 bytes of half RGBA
// for emission) and reports whether the read succeeded.
class IGIMetaRenderer
{
public:
    virtual ~IGIMetaRenderer() = default;
    virtual bool RenderMetaToImage(GIRenderMode mode, const GIRenderEntry* entries, size_t entryCount, int32_t flags,
                                   void* pixels, int32_t width, int32_t height, bool swizzle) = 0;
    // Whether RequestReadback can be used: the device reads targets back asynchronously.
    virtual bool SupportsAsyncReadback() const { return false; }
    // Renders width x height texels and requests the readback of the whole texture into the record's
    // request of the mode (albedo as R, G, B, A bytes, emission as half-float R, G, B, A); true when
    // the readback took the request.
    virtual bool RequestReadback(GIRenderMode, const GIRenderEntry*, size_t, int32_t, GIReadbackRecord&, int32_t,
                                 int32_t)
    {
        return false;
    }
};

// The error of an albedo render without a usable graphics device (none, or the null device).
extern const char* const
    kGINoGraphicsDeviceMessage; // "Error: Global Illumination requires a graphics device to render albedo."
// Whether a usable graphics device exists to render albedo with.
bool HasGIGraphicsDevice();

// The registered meta renderer, or null; tests put their own in place.
void SetGIMetaRenderer(IGIMetaRenderer* renderer);
IGIMetaRenderer* GetGIMetaRenderer();

// Renders the albedo at width x height and reduces it into output ((width >> halvings) x (height >>
// halvings) RGBA8 texels) with the given dilation passes, chart values optional; without dilate the
// rendered bytes are copied as they are (output then holds width x height texels). False, with the
// output untouched, without a usable graphics device ("Error: Global Illumination requires a graphics
// device to render albedo."), without a meta renderer or when the render fails.
bool RenderAlbedoToBuffer(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                          uint8_t* output, int32_t halvings, int32_t dilationPasses, int32_t flags, bool dilate,
                          const uint32_t* chartValues);
// The same for the emission in half-float RGBA; flags must hold realtime or baked emission.
bool RenderEmissionToBuffer(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                            uint16_t* output, int32_t halvings, int32_t dilationPasses, int32_t flags, bool dilate,
                            const uint32_t* chartValues);
// The reduction alone, for an image already read back.
void PostProcessAlbedoImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* output, int32_t halvings,
                            int32_t dilationPasses, bool dilate, const uint32_t* chartValues);
void PostProcessEmissionImage(const uint16_t* image, int32_t width, int32_t height, uint16_t* output, int32_t halvings,
                              int32_t dilationPasses, bool dilate, const uint32_t* chartValues);

#pragma once
// Dynamic resolution: one width and one height scale factor and the render surfaces that follow
// them. The device resizes registered surfaces and its back buffer when the factors are not 1; the
// player keeps them at 1 unless ResizeBuffers changes them. Also the texture size rules uploads use:
// how many top mips to skip so a texture fits the device's maximum size, and the bytes those mips
// take; and the upload format fallback.
//
// Threads: the thread that creates and releases render surfaces (the main thread).
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct RenderSurfaceBase;
class GfxDevice;

class ScalableBufferManager
{
public:
    static constexpr int32_t kBackBufferRecordCount = 3;

    // Factors 1; the first back-buffer record goes to the main-thread device when there is one.
    ScalableBufferManager();

    // Joins the set; resized at once when the factors are not 1.
    void RegisterSurface(RenderSurfaceBase* surface);
    // Leaves the set (restored to scale 1 first when asked and scaled); false when it was not in it.
    bool UnregisterSurface(RenderSurfaceBase* surface, bool restore);
    // New factors for every registered surface and the back buffer (our setter: nothing in the
    // player calls it, so the factors stay 1 there). Factors are clamped to (0, 1].
    void ResizeBuffers(float widthScale, float heightScale);

    float GetWidthScaleFactor() const { return m_WidthScale; }
    float GetHeightScaleFactor() const { return m_HeightScale; }
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }
    bool IsRegistered(const RenderSurfaceBase* surface) const;

private:
    void SendBackBufferScale();
    bool IsScaled() const { return m_WidthScale != 1.0f || m_HeightScale != 1.0f; }

    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    dynamic_array<RenderSurfaceBase*> m_Surfaces; // sorted by address
    struct BackBufferRecord
    {
        float widthScale = 1.0f;
        float heightScale = 1.0f;
        int32_t syncInterval = 0;
    };
    BackBufferRecord m_BackBufferRecords[kBackBufferRecordCount];
    int32_t m_NextBackBufferRecord = 0;
};

// The process's manager, made on first use.
ScalableBufferManager& GetScalableBufferManager();
// The device layer's calls: through the service hooks where a host or test set them, else the
// manager.
void RegisterScalableSurface(RenderSurfaceBase* surface);
void UnregisterScalableSurface(RenderSurfaceBase* surface);
void GetDynamicResolutionScale(float& widthScale, float& heightScale);

// The top mips to skip: the requested skip lowered while that mip is under 8 pixels on a side (one
// fewer when keepOneLess), then raised until the first kept mip fits the maximum texture size.
int32_t ComputeMipsToSkip(int32_t requestedSkip, int32_t mipCount, int32_t width, int32_t height, bool keepOneLess);
// Adds the bytes of the skipped mips of the graphics format to byteTotal and halves width and
// height per skipped mip; true when what is left fits the maximum texture size.
bool ComputeSkippedMipsSize(int32_t requestedSkip, int32_t format, int32_t mipCount, uint64_t& byteTotal,
                            int32_t& width, int32_t& height, int32_t& skipped, bool keepOneLess);
// The graphics format a texture of the format is uploaded in where the device lacks it.
int32_t GetUploadFormatFallback(int32_t format);

#pragma once
// The recording device with the surface bookkeeping a real device has: live surfaces counted, the
// bound targets remembered (GetActive and the release warnings read them), immediate-mode draws
// recorded; and a count of captured log messages.
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <set>
#include <vector>

class SurfaceDevice : public RecordingGfxDevice
{
public:
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t format) override
    {
        surface->colorSurface = 1;
        colorFormats.push_back(format);
        return Track(surface);
    }
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override
    {
        surface->colorSurface = 0;
        return Track(surface);
    }
    void DestroyRenderSurface(RenderSurfaceBase* surface) override
    {
        live.erase(surface);
        if (m_Active.color[0] == surface || m_Active.depth == surface)
            ++destroyedWhileBound;
    }
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        m_Active = setup;
        RecordingGfxDevice::SetRenderTargetsImpl(setup);
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override
    {
        if (index < 0 || static_cast<uint32_t>(index) >= m_Active.colorCount)
            return RenderSurfaceHandle();
        return RenderSurfaceHandle(m_Active.color[index]);
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_Active.depth); }
    int32_t GetActiveRenderTargetCount() const override { return static_cast<int32_t>(m_Active.colorCount); }

    // Immediate-mode drawing, recorded: one entry per ImmediateEnd with the vertices and colour
    // given since ImmediateBegin, and the view and projection matrices it was drawn with.
    struct ImmediateDraw
    {
        GfxPrimitiveType type = GfxPrimitiveType::Triangles;
        std::vector<Vector3f> vertices;
        ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
        Matrix4x4f view;
        Matrix4x4f projection;
    };
    void ImmediateBegin(GfxPrimitiveType type, uint32_t) override
    {
        m_Pending = ImmediateDraw();
        m_Pending.type = type;
    }
    void ImmediateVertex(float x, float y, float z) override { m_Pending.vertices.push_back(Vector3f(x, y, z)); }
    void ImmediateColor(float r, float g, float b, float a) override { m_Pending.color = ColorRGBAf(r, g, b, a); }
    void ImmediateEnd() override
    {
        m_Pending.view = GetViewMatrix();
        m_Pending.projection = GetProjectionMatrix();
        immediateDraws.push_back(m_Pending);
    }
    std::vector<ImmediateDraw> immediateDraws;

    std::set<RenderSurfaceBase*> live;
    std::vector<uint32_t> colorFormats;
    int32_t destroyedWhileBound = 0;
    bool failDepth = false;

private:
    bool Track(RenderSurfaceBase* surface)
    {
        live.insert(surface);
        return !(failDepth && surface->colorSurface == 0);
    }
    RenderTargetSetup m_Active;
    ImmediateDraw m_Pending;
};


// Entries of the capture whose message contains the text.
inline size_t CountLogEntriesContaining(const LogCapture& capture, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find(text) != core::string::npos)
            ++count;
    return count;
}

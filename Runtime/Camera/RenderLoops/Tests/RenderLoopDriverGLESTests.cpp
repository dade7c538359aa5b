// The driver's frame on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): two
// overlapping opaque quads and a blended quad over both, the blended one first in the scene. The
// driver draws the opaque list before the transparent one, so the blended quad lies over both. Each
// phase of the frame opens its CPU marker and a device profiling section of the same name.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

TEST_F(ForwardLoopGLESTest, TheDriverDrawsTheTransparentQuadLastBlendedOverBothOpaqueQuads)
{
    MakeOrthoCamera("Ortho");
    Shader& opaque = LoadUnlit(false);
    Shader& transparent = LoadUnlit(true);
    // Without depth writes, a blended quad drawn before the opaque ones would be painted over.
    const QuadRenderer& blue = AddQuad(MakeMaterial(transparent, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f)),
                                       QuadShape{-0.4f, -0.2f, 0.4f, 0.2f, 4.0f});
    AddQuad(MakeMaterial(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-0.6f, -0.5f, 0.2f, 0.5f, 5.0f});
    AddQuad(MakeMaterial(opaque, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{-0.2f, -0.5f, 0.6f, 0.5f, 6.0f});
    RenderFrame();

    const std::vector<const QuadShape*>& order = GetQuadDrawCounts().drawOrder;
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), &blue.m_Shape) << "the transparent quad is drawn last";
    struct Case
    {
        const char* where;
        float x, y;
        uint32_t expected; // 0xRRGGBB
    };
    const Case cases[] = {
        {"red alone", -0.5f, 0.4f, 0xFF0000},
        {"red over green where they overlap", 0.0f, 0.4f, 0xFF0000},
        {"green alone", 0.5f, 0.4f, 0x00FF00},
        {"blue over red", -0.3f, 0.0f, 0x800080},
        {"blue over the overlap: over red", 0.0f, 0.0f, 0x800080},
        {"blue over green", 0.3f, 0.0f, 0x008080},
        {"the clear colour", 0.8f, 0.0f, 0x000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        const uint32_t pixel = WorldPixel(c.x, c.y) >> 8;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << std::hex << pixel;
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("driver frame", __FILE__, __LINE__));
}

namespace
{
struct PhaseEvents
{
    std::vector<std::string> events;
};
void RecordPhaseEvent(const ProfilerMarker* marker, uint16_t eventType, uint16_t, const void*, void* userData)
{
    static_cast<PhaseEvents*>(userData)->events.push_back(
        std::string(eventType == kProfilerMarkerBegin ? "begin:" : "end:") + marker->m_Name);
}
} // namespace

TEST_F(ForwardLoopGLESTest, EveryRenderPhaseOpensAGpuSectionOfItsMarkersName)
{
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(manager, nullptr);
    const char* const phases[] = {"Render.OpaqueGeometry", "RenderForwardOpaque.Render", "Render.MotionVectors",
                                  "Render.TransparentGeometry", "RenderForwardAlpha.Render"};
    // The records outlive their registration: a marker's walk may still read them.
    static PhaseEvents s_Cpu;
    static ProfilerMarkerCallbackRecord s_Records[std::size(phases)];
    s_Cpu.events.clear();
    MakeOrthoCamera("Ortho");
    AddQuad(MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f});
    RenderFrame(); // the markers exist once the loop has run
    for (size_t i = 0; i < std::size(phases); ++i)
    {
        ProfilerMarker* marker = manager->FindMarker(phases[i]);
        ASSERT_NE(marker, nullptr) << phases[i];
        s_Records[i] = ProfilerMarkerCallbackRecord{&RecordPhaseEvent, &s_Cpu, nullptr};
        manager->RegisterMarkerEventCallback(marker, &s_Records[i]);
    }
    m_GLES->gpuSections.clear();
    RenderFrame();
    for (size_t i = 0; i < std::size(phases); ++i)
        manager->UnregisterMarkerEventCallback(manager->FindMarker(phases[i]), &s_Records[i]);

    const std::vector<std::string> expected = {
        "begin:Render.OpaqueGeometry",      "begin:RenderForwardOpaque.Render", "end:RenderForwardOpaque.Render",
        "end:Render.OpaqueGeometry",        "begin:Render.MotionVectors",       "end:Render.MotionVectors",
        "begin:Render.TransparentGeometry", "begin:RenderForwardAlpha.Render",  "end:RenderForwardAlpha.Render",
        "end:Render.TransparentGeometry"};
    EXPECT_EQ(s_Cpu.events, expected);
    std::vector<std::string> gpu;
    for (const std::string& section : m_GLES->gpuSections)
        if (std::find(expected.begin(), expected.end(), section) != expected.end())
            gpu.push_back(section);
    EXPECT_EQ(gpu, expected) << "every phase's profiling section on the device, in the CPU marker's order";
}

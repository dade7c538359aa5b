#pragma once
// The profiler markers the render loops and the shadow drawing open around their phases, shared so
// that each name is one marker (category 8). Made once, with the camera class's statics at start-up.
//
// Threads: made on the main thread; read anywhere afterwards.
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstdint>

constexpr uint16_t kRenderLoopMarkerCategory = 8;

struct RenderLoopMarkers
{
    // "RenderLoop.Prepare", "RenderLoop.Sort", "RenderLoop.Draw", "RenderLoopNewBatcher.Draw",
    // "RenderLoop.ScheduleDraw", "StdRender.ApplyShader", "SRPBRender.ApplyShader".
    ProfilerMarker prepare;
    ProfilerMarker sort;
    ProfilerMarker draw;
    ProfilerMarker newBatcherDraw;
    ProfilerMarker scheduleDraw;
    ProfilerMarker standardApplyShader;
    ProfilerMarker pipelineBatcherApplyShader;
    // "Shadows.Sort", "Shadows.SplitAndSortCasters", "Shadows.ExtractCasters", "Shadows.Draw",
    // "ShadowLoopNewBatcher.Draw", "Shadows.PrepareDrawShadows", "Shadows.ExecuteDrawShadows",
    // "Shadows.ScheduleRenderJobs", "Shadows.ExtractShaderPassContext", "StdShadow.ApplyShader",
    // "SRPBShadow.ApplyShader".
    ProfilerMarker shadowSort;
    ProfilerMarker shadowSplitAndSortCasters;
    ProfilerMarker shadowExtractCasters;
    ProfilerMarker shadowDraw;
    ProfilerMarker shadowNewBatcherDraw;
    ProfilerMarker shadowPrepareDraw;
    ProfilerMarker shadowExecuteDraw;
    ProfilerMarker shadowScheduleRenderJobs;
    ProfilerMarker shadowExtractPassContext;
    ProfilerMarker standardShadowApplyShader;
    ProfilerMarker pipelineBatcherShadowApplyShader;
};

// The markers, made on the first call.
const RenderLoopMarkers& GetRenderLoopMarkers();

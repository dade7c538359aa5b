#pragma once
// What the 2D physics module's script side registers at program load, for a tilemap feature that has
// no other code in this system: the tilemap renderer's profiler markers, its shader property names
// and the six orientations a tile can take. Registering them is all that happens. Main thread.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Physics2DBindings
{
constexpr int kTilemapMarkerCount = 7;
constexpr int kTilemapPropertyNameCount = 3;
constexpr int kTileOrientationCount = 6;

// The markers "TilemapRenderer.CameraBoundsJob" .. "TilemapRenderer.ScheduleIndividual", created once.
const ProfilerMarker* GetTilemapMarkers();
// "_MainTex", "_MainTex_TexelSize", "_MaskInteraction": queued at load, ids from the registry's start-up.
const FastPropertyName* GetTilemapPropertyNames();
// Identity first, then the five turns that bring another axis of the tile to the front.
const Matrix4x4f* GetTileOrientations();
} // namespace Physics2DBindings
